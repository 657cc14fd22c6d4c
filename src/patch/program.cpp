#include "patch/program.h"

#include <new>

#include "util/text_format.h"

void Program::setName(const char* text) { copyTextN(name_, text, kMaxNameLength); }

uint8_t& Program::value(uint32_t index) { return values_ && index < count_ ? values_[index] : fallback_; }

uint8_t Program::value(uint32_t index) const { return values_ && index < count_ ? values_[index] : fallback_; }

void Program::allocate(uint32_t count) {
    values_.reset(new (std::nothrow) uint8_t[count]);
    count_ = values_ ? count : 0;
}
