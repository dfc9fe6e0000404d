/*
 * Keeps the connected gauge's look apart from the keys' look: page() sets both unless the look is
 * forced, gaugeGone() clears only the gauge's.
 */
#include "cdu/look_choice.h"

namespace cdu {

LookChoice::LookChoice(std::optional<Look> forced) : forced_(forced.has_value()), keys_(forced) {}

bool LookChoice::page(std::string_view message) {
    const std::optional<Look> look = pageLook(message);
    // With a forced look keys_ is left out of the test: it never follows the gauge, so a
    // mismatched gauge would otherwise report a change on every page.
    if (!look || (gauge_ == look && (forced_ || keys_ == look))) {
        return false;
    }
    gauge_ = look;
    if (!forced_) {
        keys_ = look;
    }
    return true;
}

bool LookChoice::gaugeGone() {
    const bool known = gauge_.has_value();
    gauge_.reset();
    return known;
}

std::string LookChoice::mismatchText() const {
    return mismatch() ? cdu::mismatchText(*gauge_, *keys_) : std::string();
}

std::string mismatchText(Look gauge, Look served) {
    return std::string("The aircraft has the ") + lookTitle(gauge) +
           " gauge; tavisk-cdu was started for " + lookTitle(served);
}

}  // namespace cdu
