// The web CDU's own reading of request parts: the pairing key in a Cookie header and in a query,
// the listening address of the command line, and the key comparison. Whatever is found must be
// a part of the text it was found in, and a key must equal itself and nothing shorter.
//
// Input: the text up to the first NUL is the Cookie header, the text after it the query (and
// the command-line address).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cdu/web/web_address.h"
#include "cdu/web/web_pairing.h"

namespace {

// A value found must lie inside the text it was read from.
void mustLieIn(std::string_view found, std::string_view text) {
    if (found.data() < text.data() || found.data() + found.size() > text.data() + text.size()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view all(input);
    const std::string_view header = all.substr(0, nul);
    const std::string_view query =
        nul == std::string::npos ? std::string_view() : all.substr(nul + 1);

    if (auto value = cdu::cookieValue(header, cdu::kPairCookie)) {
        mustLieIn(*value, header);
        if (!cdu::sameKey(*value, *value) ||
            (!value->empty() && cdu::sameKey(*value, value->substr(1)))) {
            std::abort();
        }
    }
    if (auto value = cdu::queryValue(query, "pair")) {
        mustLieIn(*value, query);
    }
    cdu::WebAddress address;
    if (cdu::parseWebAddress(query, address)) {
        cdu::isLoopbackHost(address.host);
    }
    cdu::isLoopbackHost(header);
    return 0;
}
