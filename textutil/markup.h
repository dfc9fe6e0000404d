// Text placed in markup (HTML pages, XML files): the characters that would end or open markup
// as their entities.
#pragma once

#include <string>
#include <string_view>

namespace textutil {

// Appends text to out with & < > " as entities, and ' too when asked (XML attributes may be
// quoted with it).
inline void appendMarkupEscaped(std::string& out, std::string_view text, bool apostrophe) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += apostrophe ? "&apos;" : "'";
                break;
            default:
                out += c;
                break;
        }
    }
}

}  // namespace textutil
