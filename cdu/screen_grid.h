// The CDU screen as the unit draws it: 14 rows of 24 character cells, each with its colour.
// Row 0 is the title, rows 1-12 the six label/data pairs, row 13 the scratchpad.
#pragma once

#include <string>

#include "cdu/page_view.h"

namespace cdu {

constexpr int kGridColumns = 24;
constexpr int kGridRows = 14;
// A row whose two sides would overlap in 24 cells gets more, narrower cells, up to this many.
constexpr int kMaxRowColumns = 32;

struct GridCell {
    std::string glyph;   // one character as UTF-8; empty where no text reaches
    std::string colour;  // "#RRGGBB"
    bool inverse = false;
};

struct ScreenGrid {
    ScreenGrid();
    GridCell cells[kGridRows][kMaxRowColumns];
    int columns[kGridRows];      // cells in each row: kGridColumns, more for a condensed row
    bool small[kGridRows] = {};  // label rows use the small font
};

// Lays a page out: left texts from the left edge, right texts up to the right edge, Boeing
// centre texts and the title centred; Airbus scroll marks or the Boeing page number at the
// right of the title row. Where the two sides of a row would overlap and differ, the row gets
// just enough cells (up to kMaxRowColumns) to hold both whole with a blank between them, so
// nothing is lost: the browser draws it condensed into the screen's width. A text wider than
// the screen is cut at the edge it starts from; beyond kMaxRowColumns, or where texts still
// meet, the right one keeps its cells, then the left one, then the centre one (the title row:
// the marks, then the title). Leading and trailing blanks take no cell.
ScreenGrid layoutScreen(const PageView& page, Look look);

// The grid as JSON for the browser: {"rows":[{"small":b,"runs":[{"x":n,"text":s,
// "colour":s,"inverse":b}, ...]}, ...]}, a run being neighbouring cells of one style; a
// condensed row adds "columns":n after its runs.
std::string gridJson(const ScreenGrid& grid);

}  // namespace cdu
