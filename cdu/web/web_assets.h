// The web CDU's page and its assets, compiled into the program from cdu/web/page/, and the
// pairing page's from cdu/web/pair/ with the QR code generator of Debian's node-qrcode-generator.
#pragma once

#include <cstddef>
#include <string_view>

namespace cdu {

struct WebAsset {
    const char* path;  // "/" for the page, "/cdu.js" ...
    const char* contentType;
    const unsigned char* data;
    std::size_t size;
    bool localOnly;  // the pairing page's: served to this computer's own browser alone

    std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

// The asset served at a path, or null.
const WebAsset* findWebAsset(std::string_view path);

}  // namespace cdu
