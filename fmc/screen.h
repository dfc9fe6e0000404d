// Drawing on the CDU screen: colours, row and side addressing, key numbers, and a writer that puts
// bounded texts, formatted texts and colours into the screen lines of both looks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fmc/screen_line.h"

namespace fmc {

// Colours, 0x00BBGGRR (red in the low byte).
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kGreen = 0x0000FF00;
constexpr uint32_t kCyan = 0x00FFFF00;
constexpr uint32_t kAmber = 0x001496FF;
constexpr uint32_t kLightGreen = 0x006EFF6E;

// Rows 1-6 have a left and a right half; the halves are numbered like the line-select keys.
constexpr int kRows = static_cast<int>(kLineCount / 2);
// Rows a list fills; row 6 holds the page's fixed item.
constexpr int kListRows = kRows - 1;

// Screen index (and key number) of the left / right half of row 1-6.
constexpr int left(int row) {
    return row - 1;
}
constexpr int right(int row) {
    return row - 1 + kRows;
}
// Row 1-6 of a screen index or key number, and whether it is a right half.
constexpr int rowOf(int index) {
    return index % kRows + 1;
}
constexpr bool isRight(int index) {
    return index >= kRows;
}

// Key numbers of the line-select keys.
enum LineKey : int {
    k1L = left(1),
    k2L = left(2),
    k3L = left(3),
    k4L = left(4),
    k5L = left(5),
    k6L = left(6),
    k1R = right(1),
    k2R = right(2),
    k3R = right(3),
    k4R = right(4),
    k5R = right(5),
    k6R = right(6),
};

// value as "%.*f" prints it with decimals places (0-6), in out. Pages redraw every tick: a value
// that is not negative and not huge is printed through integers, much cheaper than formatting
// the double, and only where that cannot round otherwise than the format; the rest goes through
// the format.
const char* fixedText(char* out, std::size_t size, double value, int decimals);
template <std::size_t N>
const char* fixedText(char (&out)[N], double value, int decimals) {
    return fixedText(out, N, value, decimals);
}

// One screen line being written: texts are cut to the line, never written past it. A writer of
// no line (an index off the screen) writes nothing.
class LineWriter {
  public:
    explicit LineWriter(ScreenLine* line) : line(line) {}

    LineWriter& text(const char* value);
    LineWriter& format(const char* pattern, ...) __attribute__((format(printf, 2, 3)));
    LineWriter& colour(uint32_t value);

  private:
    ScreenLine* line;
};

// The lines of one FMC screen. The Boeing look adds its centre column.
class Screen {
  public:
    Screen(char* title, std::size_t titleSize, ScreenLine* data, ScreenLine* labels,
           ScreenLine* centre)
        : titleText(title),
          titleSize(titleSize),
          dataLines(data),
          labelLines(labels),
          centreLines(centre) {}

    void title(const char* value);
    void titleFormat(const char* pattern, ...) __attribute__((format(printf, 2, 3)));

    // By screen index 0-11 (left(row), right(row)).
    LineWriter data(int index) { return LineWriter(at(dataLines, index, kLineCount)); }
    LineWriter label(int index) { return LineWriter(at(labelLines, index, kLineCount)); }
    // By row 1-6; only a screen with a centre column has one.
    LineWriter centre(int row) { return LineWriter(at(centreLines, row - 1, kCentreLineCount)); }

  private:
    static ScreenLine* at(ScreenLine* lines, int index, uint32_t count) {
        return lines != nullptr && index >= 0 && static_cast<uint32_t>(index) < count
                   ? lines + index
                   : nullptr;
    }

    char* titleText;
    std::size_t titleSize;
    ScreenLine* dataLines;
    ScreenLine* labelLines;
    ScreenLine* centreLines;
};

}  // namespace fmc
