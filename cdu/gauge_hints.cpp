/*
 * Defines the messages about a missing or silent gauge; the header must be included, as its extern
 * declarations make these constants visible to other files.
 */
#include "cdu/gauge_hints.h"

namespace cdu {

const char* const kStartHint =
    "tavisk-cdu: no gauge has connected yet. Check that the simulator runs with an aircraft\n"
    "  loaded whose panel has the gauge (TaviskMobile!AirbusZADOveriz or BoeingZADOveriz, as the\n"
    "  panel updater adds it). If tavisk-cdu was started again during a flight, the gauge finds\n"
    "  it by itself only with the DWORD value Reconnect=1 under\n"
    "  HKEY_CURRENT_USER\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0 (on Linux in the registry file);\n"
    "  without it, load the aircraft again. See \"When tavisk-cdu restarts\" in the README.";

// GaugeHints::due hands this out once kGaugeReturnWait has passed without a new connection.
const char* const kGoneHint =
    "tavisk-cdu: the gauge closed its connection and has not come back: the simulator has\n"
    "  ended, or the aircraft with the gauge was unloaded. The gauge connects again when an\n"
    "  aircraft that has it is loaded; tavisk-cdu goes on waiting for it.";

// The 15 s is PageWatch's kAskAfter plus kAnswerWithin, 10 + 5: change them together.
const char* const kSilentNote =
    "SIMULATOR NOT ANSWERING: no page from the gauge for 15 s, the screen may be stale";

const char* const kBackNote = "the gauge answers again";

}  // namespace cdu
