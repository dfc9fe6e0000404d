// INIT/REF INDEX, IDENT and POS INIT: single pages with fixed prompts.
#include "boeing/boeing_fmc.h"
#include "nav/geo.h"

namespace boeing {

using fmc::left;
using fmc::right;

void BoeingFMC::renderInitRefIndex() {
    fmc::Screen s = screen();
    s.title("INIT/REF INDEX");
    s.data(left(1)).text("<IDENT");
    s.data(left(2)).text("<POS");
    s.data(left(3)).text("<PERF");
    s.data(left(4)).text("<TAKEOFF");
    s.data(left(5)).text("<APPROACH");
    s.data(right(1)).text("NAV DATA>");
}

// Rows and sides must agree with the prompts drawn by renderInitRefIndex(): NAV DATA stands on the
// right, so it is 1R that opens the DATA index.
void BoeingFMC::initRefIndexPageKey(int key) {
    switch (key) {
        case fmc::k1L:
            showPage(kIdentPage);
            break;
        case fmc::k2L:
            showPage(kPosInitPage);
            break;
        case fmc::k3L:
            showPage(kPerfInitPage);
            break;
        case fmc::k1R:
            showPage(kDataIndexPage);
            break;
        default:
            break;
    }
}

// The texts are fixed and depend on neither plan nor position, so every drawing gives the same
// lines.
void BoeingFMC::renderIdent() {
    fmc::Screen s = screen();
    s.title("IDENT");
    s.label(left(1)).text("MODEL");
    s.data(left(1)).text("BOEING");
    s.label(left(2)).text("NAV DATA");
    s.data(left(2)).text("P3D GPS");
}

void BoeingFMC::identPageKey(int key) {
    if (key == fmc::k6L) {
        showPage(kInitRefIndexPage);
    } else if (key == fmc::k6R) {
        showPage(kPosInitPage);
    }
}

void BoeingFMC::renderPosInit() {
    fmc::Screen s = screen();
    s.title("POS INIT");
    // Zeroed first, so the texts are made from defined values even if presentPosition() writes
    // nothing.
    nav::Position position{};
    nav::presentPosition(&position);
    // The latitude is placed in both rows before the longitude text is asked for; keep this order,
    // which holds even if the two functions hand back the same buffer.
    const char* latitude = nav::latitudePageText(position.latitude);
    s.data(left(1)).text(latitude);
    s.data(left(5)).text(latitude);
    const char* longitude = nav::longitudePageText(position.longitude);
    s.data(right(1)).text(longitude);
    s.data(right(5)).text(longitude);
    s.label(right(1)).text("LAST POS");
    s.label(right(5)).text("SET IRS POS");
    dashes(s, 6);
    s.data(left(6)).text("<INDEX");
    s.data(right(6)).text("ROUTE>");
}

void BoeingFMC::indexOrRouteKey(int key) {
    if (key == fmc::k6L) {
        showPage(kInitRefIndexPage);
    } else if (key == fmc::k6R) {
        showPage(kRoutePage);
    }
}

}  // namespace boeing
