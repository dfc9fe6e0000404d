// The approach ILS as both looks set it: typed frequency and course, their lines on a page, and
// the runway choices that set it with the runway named variables.
#include "fmc/entry.h"
#include "fmc/fmc.h"
#include "nav/convert.h"
#include "textutil/bounded.h"

namespace fmc {

namespace {
constexpr const char* kOutOfRange = "ENTRY OUT OF RANGE";
}  // namespace

bool FMC::enterIlsFrequency(const char* entry) {
    // Unreadable text counts as 0, and a value that is not finite is no frequency.
    double mhz = 0.0;
    if (!readDecimal(entry, mhz) || !(mhz >= 108.0 && mhz < 118.0)) {
        setMessage(kOutOfRange);
        return false;
    }
    ilsFrequency = static_cast<float>(mhz);
    clearScratchpad();
    return true;
}

bool FMC::enterIlsCourse(const char* entry) {
    // Unreadable text counts as -1; beyond the 32-bit range it is out of range too.
    int32_t course = -1;
    if (!readInteger(entry, course) || course < 0) {
        setMessage(kOutOfRange);
        return false;
    }
    ilsCourse = nav::courseWithin360(course);
    clearScratchpad();
    return true;
}

void FMC::drawIls(Screen& s, int frequencyIndex, int courseIndex) {
    if (ilsFrequency > 0.0f) {
        s.data(frequencyIndex).format("%.3f", static_cast<double>(ilsFrequency));
    } else {
        s.data(frequencyIndex).text("---.---");
    }
    if (ilsCourse >= 0) {
        s.data(courseIndex).format("%d", ilsCourse);
    } else {
        s.data(courseIndex).text("---");
    }
}

void FMC::chooseDepartureRunway(const nav::RunwayInfo& runway) {
    textutil::copyText(departureRunway, runway.designation);
    setDepartureRunway(runway);
}

void FMC::chooseArrivalRunway(const nav::RunwayInfo& runway) {
    textutil::copyText(arrivalRunway, runway.designation);
    // No landing aid, or a value that is no frequency: no ILS.
    const double aid = runway.aidFrequency;
    ilsFrequency = aid > 0.0 && aid < 1000.0 ? static_cast<float>(aid) : 0.0f;
    // A magnetic heading below 0 (a runway near north with easterly variation) is a course
    // within the circle all the same.
    ilsCourse = nav::courseWithin360(runway.heading);
    setArrivalRunway(runway);
}

}  // namespace fmc
