// INIT/REF INDEX, IDENT and POS INIT: single pages with fixed prompts.
#include "boeing/boeing_fmc.h"
#include "fmc/text.h"
#include "nav/geo.h"

namespace boeing {

namespace {
constexpr int k1L = 0, k2L = 1, k3L = 2, k4L = 3, k5L = 4, k6L = 5;
constexpr int k1R = 6, k5R = 10, k6R = 11;
}  // namespace

void BoeingFMC::renderInitRefIndex() {
    pageIndex = 0;
    pageCount = 1;
    fmc::copyText(title, "INIT/REF INDEX");
    fmc::copyText(dataLines[k1L].text, "<IDENT");
    fmc::copyText(dataLines[k2L].text, "<POS");
    fmc::copyText(dataLines[k3L].text, "<PERF");
    fmc::copyText(dataLines[k4L].text, "<TAKEOFF");
    fmc::copyText(dataLines[k5L].text, "<APPROACH");
    fmc::copyText(dataLines[k1R].text, "NAV DATA>");
}

void BoeingFMC::renderIdent() {
    pageIndex = 0;
    pageCount = 1;
    fmc::copyText(title, "IDENT");
    fmc::copyText(labelLines[k1L].text, "MODEL");
    fmc::copyText(dataLines[k1L].text, "BOEING");
    fmc::copyText(labelLines[k2L].text, "NAV DATA");
    fmc::copyText(dataLines[k2L].text, "P3D GPS");
}

void BoeingFMC::renderPosInit() {
    pageIndex = 0;
    pageCount = 1;
    fmc::copyText(title, "POS INIT");
    nav::Position position{};
    nav::presentPosition(&position);
    fmc::copyText(dataLines[k1L].text, nav::latitudePageText(position.latitude));
    fmc::copyText(dataLines[k1R].text, nav::longitudePageText(position.longitude));
    fmc::copyText(labelLines[k1R].text, "LAST POS");
    fmc::copyText(labelLines[k5R].text, "SET IRS POS");
    fmc::copyText(dataLines[k5L].text, dataLines[k1L].text);
    fmc::copyText(dataLines[k5R].text, dataLines[k1R].text);
    fmc::copyText(labelLines[k6L].text, "------------------------------");
    fmc::copyText(labelLines[k6R].text, "------------------------------");
    fmc::copyText(dataLines[k6L].text, "<INDEX");
    fmc::copyText(dataLines[k6R].text, "ROUTE>");
}

}  // namespace boeing
