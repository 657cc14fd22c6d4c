#pragma once

#include "editor/control.h"
#include "editor/panel.h"

// Shows one of its pages; a click on a page's free background flips to the previous page (left
// button) or the next one (right button).
class PageSwitcher : public ValueControl {
public:
    PageSwitcher(const Rect& rect, ControlListener* listener);

    void setPageCount(int32_t n);
    Panel* page(int32_t n) const { return pages[n]; }
    void selectPage(int32_t n);
    void draw(const DrawContext& context) override;
    bool mouseDown(const DrawContext& context, Point point) override;

    int32_t current = 0;
    int32_t pageCount = 0;
    // Owned; the children array holds the current page without a reference of its own.
    Panel** pages = nullptr;

protected:
    ~PageSwitcher() override;

private:
    void releasePages();
    void showCurrent();
};
