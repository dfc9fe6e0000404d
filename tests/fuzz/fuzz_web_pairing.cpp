// The web CDU's own reading of request parts: the pairing cookies in a Cookie header, the code
// in a query, where a request stands with pairing, the single-use codes, the listening address
// of the command line, and the key comparison. Whatever is found must be a part of the text it
// was found in, a key must equal itself and nothing shorter, a request is paired only when a
// cookie of its name holds the key, and a code pairs at most once.
//
// Input: the text up to the first NUL is the Cookie header, the text after it the query (and
// the command-line address).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cdu/web/web_address.h"
#include "cdu/web/web_pairing.h"

namespace {

// A value found must lie inside the text it was read from.
void mustLieIn(std::string_view found, std::string_view text) {
    if (found.data() < text.data() || found.data() + found.size() > text.data() + text.size()) {
        std::abort();
    }
}

const std::string kName = "tavisk_pair_3002";
const std::string kKey = "3f1c9a0b5e7d42c8a1f06b9e2d4c7a15";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view all(input);
    const std::string_view header = all.substr(0, nul);
    const std::string_view query =
        nul == std::string::npos ? std::string_view() : all.substr(nul + 1);

    const std::vector<std::string_view> values = cdu::cookieValues(header, kName);
    bool holdsKey = false;
    for (std::string_view value : values) {
        mustLieIn(value, header);
        if (!cdu::sameKey(value, value) ||
            (!value.empty() && cdu::sameKey(value, value.substr(1)))) {
            std::abort();
        }
        holdsKey = holdsKey || value == kKey;
    }
    if (auto first = cdu::cookieValue(header, kName)) {
        if (values.empty() || first->data() != values.front().data()) {
            std::abort();
        }
    }
    const cdu::Pairing pairing = cdu::pairingOf(false, {header}, kName, kKey);
    if ((pairing == cdu::Pairing::Paired) != holdsKey ||
        (pairing == cdu::Pairing::Unpaired) != values.empty() ||
        cdu::pairingOf(true, {header}, kName, kKey) != cdu::Pairing::Local) {
        std::abort();
    }
    if (auto code = cdu::queryValue(query, "pair")) {
        mustLieIn(*code, query);
        // A code that was never made pairs nothing; one that was made pairs once.
        cdu::PairingCodes codes;
        const auto now = cdu::PairingCodes::Clock::now();
        auto made = codes.make(cdu::PairingCodes::Kind::Page, now);
        if (codes.use(*code, now) && (!made || *code != *made)) {
            std::abort();
        }
        if (made && codes.use(*made, now) && codes.use(*made, now)) {
            std::abort();
        }
    }
    cdu::WebAddress address;
    if (cdu::parseWebAddress(query, address)) {
        cdu::isLoopbackHost(address.host);
    }
    cdu::isLoopbackHost(header);
    cdu::isPairKey(header);
    return 0;
}
