#include "editor/page_switcher.h"

PageSwitcher::PageSwitcher(const Rect& r, ControlListener* switcherListener) : ValueControl(r, switcherListener, 0, 1) {
    children = new Control* [1] {};
    childCapacity = 1;
}

PageSwitcher::~PageSwitcher() { releasePages(); }

void PageSwitcher::releasePages() {
    children[0] = nullptr;
    childCount = 0;
    for (int32_t i = 0; i < pageCount; ++i) pages[i]->release();
    delete[] pages;
    pages = nullptr;
    pageCount = 0;
}

void PageSwitcher::setPageCount(int32_t n) {
    releasePages();
    if (n <= 0) return;
    pages = new Panel*[n];
    pageCount = n;
    for (int32_t i = 0; i < n; ++i) {
        Panel* p = new Panel({0, 0, rect.width(), rect.height()}, "Window", listener);
        p->parent = this;
        p->dirty = true;
        p->backgroundColour = 0x404040;
        p->fixed = true;
        p->titleOn = false;
        pages[i] = p;
    }
    current = 0;
    showCurrent();
}

void PageSwitcher::selectPage(int32_t n) {
    if (n < 0 || n >= pageCount) return;
    current = n;
    showCurrent();
}

// Pages are made at the origin and only the current one moves with the switcher, so a page is
// brought to where the switcher is whenever it is shown.
void PageSwitcher::showCurrent() {
    Panel* p = pages[current];
    p->moveBy(rect.left - p->rect.left, rect.top - p->rect.top);
    children[0] = p;
    childCount = 1;
    dirty = true;
}

void PageSwitcher::draw(const DrawContext& context) {
    dirty = false;
    if (pageCount > 0) pages[current]->draw(context);
}

bool PageSwitcher::mouseDown(const DrawContext& context, Point point) {
    if (pageCount <= 0) return false;
    if (pages[current]->mouseDown(context, point)) return true;
    // A click can be over before its press is handled; then its release tells which button it was.
    Point released;
    int32_t step = 0;
    if (pollButtons(context) & kRightButton) step = 1;
    else if (pollButtons(context) & kLeftButton) step = -1;
    else if (takeRelease(context, kRightButton, released)) step = 1;
    else if (takeRelease(context, kLeftButton, released)) step = -1;
    else return false;
    current = (current + step + pageCount) % pageCount;
    showCurrent();
    return true;
}
