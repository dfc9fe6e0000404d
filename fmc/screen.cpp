#include "fmc/screen.h"

#include <cstdarg>
#include <cstdio>

#include "fmc/text.h"

namespace fmc {

namespace {
void formatInto(char* dst, std::size_t size, const char* pattern, va_list args) {
    if (std::vsnprintf(dst, size, pattern, args) < 0) {
        dst[0] = '\0';
    }
}
}  // namespace

LineWriter& LineWriter::text(const char* value) {
    if (line != nullptr) {
        copyText(line->text, value);
    }
    return *this;
}

LineWriter& LineWriter::format(const char* pattern, ...) {
    if (line != nullptr) {
        va_list args;
        va_start(args, pattern);
        formatInto(line->text, sizeof line->text, pattern, args);
        va_end(args);
    }
    return *this;
}

LineWriter& LineWriter::colour(uint32_t value) {
    if (line != nullptr) {
        line->colour = value;
    }
    return *this;
}

void Screen::title(const char* value) {
    copyText(titleText, titleSize, value);
}

void Screen::titleFormat(const char* pattern, ...) {
    if (titleSize == 0) {
        return;
    }
    va_list args;
    va_start(args, pattern);
    formatInto(titleText, titleSize, pattern, args);
    va_end(args);
}

}  // namespace fmc
