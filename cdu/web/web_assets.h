// The web CDU's page and its assets, compiled into the program from cdu/web/.
#pragma once

#include <cstddef>
#include <string_view>

namespace cdu {

struct WebAsset {
    const char* path;  // "/" for the page, "/cdu.js" ...
    const char* contentType;
    const unsigned char* data;
    std::size_t size;

    std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

// The asset served at a path, or null.
const WebAsset* findWebAsset(std::string_view path);

}  // namespace cdu
