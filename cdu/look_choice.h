// Which look tavisk-cdu serves. --look forces one; without it the look is that of the gauge's
// pages, taken anew from each gauge that connects, so an aircraft with the other gauge switches
// the keys. A gauge of the other look than the forced one is told apart and named, and gets no
// keys: its pages cannot be read as this look's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cdu/page_view.h"

namespace cdu {

class LookChoice {
  public:
    explicit LookChoice(std::optional<Look> forced = std::nullopt);

    // A message of the connected gauge: a page tells its look. True when what is served
    // changed (the keys' look or the gauge's).
    bool page(std::string_view message);
    // The gauge's connection ended: its look is unknown until the next gauge's first page. The
    // keys stay those of the last gauge.
    bool gaugeGone();

    // The look whose keys are shown and sent: the forced one, else the last gauge's.
    std::optional<Look> keys() const { return keys_; }
    // The connected gauge's look, known from its first page.
    std::optional<Look> gauge() const { return gauge_; }
    bool forced() const { return forced_; }
    // The gauge has the other look than the one forced.
    bool mismatch() const { return gauge_ && keys_ && *gauge_ != *keys_; }
    // A gauge of the served look has shown its first page: keys can go to it.
    bool ready() const { return gauge_ && !mismatch(); }
    // What a mismatch is, in the pilot's words; empty without one.
    std::string mismatchText() const;

  private:
    bool forced_;
    std::optional<Look> keys_;
    std::optional<Look> gauge_;
};

// "The aircraft has the Airbus gauge; tavisk-cdu was started for Boeing".
std::string mismatchText(Look gauge, Look served);

}  // namespace cdu
