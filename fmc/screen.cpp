/*
 * Puts bounded text, formatted text and colours into the lines and title of a CDU screen, and
 * prints decimal numbers cheaply for pages that redraw constantly. The line writers return
 * themselves so that calls can be chained, and they skip their work when they hold no line. Both
 * formatting calls share one helper.
 */
#include "fmc/screen.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "textutil/bounded.h"

namespace fmc {

namespace {
void formatInto(char* dst, std::size_t size, const char* pattern, va_list args) {
    // After a failed format the buffer's content is unreliable, so it becomes an empty string;
    // size must be at least 1.
    if (std::vsnprintf(dst, size, pattern, args) < 0) {
        dst[0] = '\0';
    }
}
}  // namespace

const char* fixedText(char* out, std::size_t size, double value, int decimals) {
    static constexpr long long kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (size == 0) {
        return out;
    }
    if (decimals < 0 || decimals > 6) {
        decimals = decimals < 0 ? 0 : 6;
    }
    const long long scale = kScale[decimals];
    // 12.34 with one decimal gives 123.4, clear of a tie, and prints as 12.3; 0.25 gives 2.5, a
    // tie, and goes to the format.
    const double scaled = value * static_cast<double>(scale);
    // Below 1e12 the product is within 2^-12 of the exact value: only a value that close to a
    // tie could round otherwise than the format rounds the exact one. NaN fails the test.
    if (!std::signbit(value) && scaled < 1.0e12 &&
        std::fabs(scaled - std::floor(scaled) - 0.5) > 1.0e-3) {
        const auto units = static_cast<long long>(std::nearbyint(scaled));
        if (decimals == 0) {
            std::snprintf(out, size, "%lld", units);
        } else {
            // The remainder is padded with zeros: 105 at scale 100 prints as 1.05, not 1.5.
            std::snprintf(out, size, "%lld.%0*lld", units / scale, decimals, units % scale);
        }
        return out;
    }
    if (std::snprintf(out, size, "%.*f", decimals, value) < 0) {
        out[0] = '\0';
    }
    return out;
}

LineWriter& LineWriter::text(const char* value) {
    if (line != nullptr) {
        textutil::copyText(line->text, value);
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
    textutil::copyText(titleText, titleSize, value);
}

void Screen::titleFormat(const char* pattern, ...) {
    // The helper may write a terminator even on failure, which a title of size 0 has no room for.
    if (titleSize == 0) {
        return;
    }
    va_list args;
    va_start(args, pattern);
    formatInto(titleText, titleSize, pattern, args);
    va_end(args);
}

}  // namespace fmc
