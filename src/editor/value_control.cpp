#include <cmath>

#include "editor/control.h"

ValueControl::ValueControl(const Rect& r, ControlListener* controlListener, int32_t controlTag, uint32_t stepCount)
    : Control(r), steps(stepCount), tag(controlTag), listener(controlListener) {}

void ValueControl::draw(const DrawContext&) { dirty = false; }

void ValueControl::setValue(float v) {
    if (steps > 1) {
        double last = static_cast<double>(steps - 1);
        v = static_cast<float>(std::trunc(last * v + 0.5) / last);
    }
    previousValue = value;
    value = v;
    if (value != previousValue) dirty = true;
}
