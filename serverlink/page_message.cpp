/*
 * Flattens the screen of either FMC look into one colon-separated text for the phone link. Both
 * builders run a Writer over the caller's buffer: the shared head goes first, then the scratchpad
 * row and the screen lines in the order each look needs. Separators are written even around empty
 * fields, so a field is found by its position. The closing call to finish terminates the text,
 * swaps the degree byte and gives the length.
 */
#include "serverlink/page_message.h"

#include <cstdint>
#include <cstring>

#include "airbus/airbus_fmc.h"
#include "boeing/boeing_fmc.h"
#include "serverlink/socket_manager.h"
#include "textutil/bounded.h"

namespace serverlink {

namespace {

// Appends to a fixed buffer; whatever does not fit is dropped, never written past the end.
class Writer {
  public:
    Writer(char* out, std::size_t size) : out(out), size(size) {}

    void put(const char* s, std::size_t n) {
        // One byte is held back for the NUL: size 10 with 7 written leaves room for 2. A size of 0
        // would wrap here, so both builders return before making a Writer for it.
        std::size_t room = size - 1 - length;
        if (n > room) {
            n = room;
        }
        std::memcpy(out + length, s, n);
        length += n;
    }
    void text(const char* s, std::size_t max) {
        if (s != nullptr) {
            put(s, strnlen(s, max));
        }
    }
    void ch(char c) { put(&c, 1); }
    // "#RRGGBB" of a 0x00BBGGRR colour, red first.
    void colour(uint32_t c) {
        static const char kHex[] = "0123456789ABCDEF";
        char t[7] = {'#'};
        for (int i = 0; i < 3; ++i) {
            // The lowest byte is red, so 0x0000A5FF gives FF, A5, 00 and the text "#FFA500". The
            // array has no NUL, hence the put with an explicit size.
            unsigned byte = (c >> (8 * i)) & 0xFFu;
            t[1 + 2 * i] = kHex[byte >> 4];
            t[2 + 2 * i] = kHex[byte & 0xFu];
        }
        put(t, sizeof t);
    }
    void number(uint32_t v) {
        char t[10];
        std::size_t n = 0;
        // Digits come out lowest first and are written back to front below. Testing after the
        // first pass makes 0 print as "0"; ten places hold the largest value, 4294967295.
        do {
            t[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0) {
            ch(t[--n]);
        }
    }
    // Terminates the text and applies the character rule: the degree sign reaches the phone as '@'.
    std::size_t finish() {
        out[length] = '\0';
        for (std::size_t i = 0; i < length; ++i) {
            if (static_cast<unsigned char>(out[i]) == 0xB0) {
                out[i] = 0x40;
            }
        }
        return length;
    }

  private:
    char* out;
    std::size_t size;
    std::size_t length = 0;
};

// "PAGE:", the title and its ':', the start of both looks' messages.
void pageHead(Writer& w, fmc::FMC& fmc) {
    w.put("PAGE:", 5);
    w.text(fmc.getTitle(), limits::kTitle);
    w.ch(':');
}

// The scratchpad row: message, else "DELETE" in delete mode, else the scratchpad.
void scratchpadRow(Writer& w, fmc::FMC& fmc) {
    char row[52];
    const char* message = fmc.getMessage();
    if (message != nullptr && message[0] != '\0') {
        textutil::copyText(row, message);
    } else if (fmc.isDeleteMode()) {
        textutil::copyText(row, "DELETE");
    } else {
        textutil::copyText(row, fmc.getScratchpad());
    }
    w.text(row, limits::kScratchRow);
}

}  // namespace

std::size_t buildAirbusPage(airbus::AirbusFMC& fmc, char* out, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    Writer w(out, size);
    pageHead(w, fmc);
    scratchpadRow(w, fmc);
    // Each scroll mark is an optional letter, but its colon is not: with neither flag set, two
    // empty fields follow the scratchpad row.
    w.ch(':');
    if (fmc.drawnMoreBelow) {
        w.ch('U');
    }
    w.ch(':');
    if (fmc.drawnMoreAbove) {
        w.ch('D');
    }
    for (int i = 0; i < static_cast<int>(fmc::kLineCount); ++i) {
        w.ch(':');
        w.colour(fmc.getDataLineColour(i));
        w.ch('!');
        w.text(fmc.getDataLine(i).text, limits::kLineText);
    }
    for (int i = 0; i < static_cast<int>(fmc::kLineCount); ++i) {
        w.ch(':');
        w.colour(fmc.getLabelLineColour(i));
        w.ch('!');
        w.text(fmc.getLabelLine(i).text, limits::kLineText);
    }
    return w.finish();
}

std::size_t buildBoeingPage(boeing::BoeingFMC& fmc, char* out, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    Writer w(out, size);
    pageHead(w, fmc);
    // The drawn index counts from zero: index 0 of 3 pages reads "1/3".
    w.number(fmc.drawnPageIndex + 1);
    w.ch('/');
    w.number(fmc.drawnPageCount);
    w.ch(':');
    scratchpadRow(w, fmc);
    for (int i = 0; i < static_cast<int>(fmc::kLineCount); ++i) {
        w.ch(':');
        // This look sends no colours; a leading '!' on the first data line is its one mark.
        if (i == 0 && fmc.firstLineMarked) {
            w.ch('!');
        }
        w.text(fmc.getDataLine(i).text, limits::kLineText);
    }
    for (int i = 0; i < static_cast<int>(fmc::kLineCount); ++i) {
        w.ch(':');
        w.text(fmc.getLabelLine(i).text, limits::kLineText);
    }
    for (int i = 0; i < static_cast<int>(fmc::kCentreLineCount); ++i) {
        w.ch(':');
        w.text(fmc.getCentreLine(i).text, limits::kLineText);
    }
    return w.finish();
}

}  // namespace serverlink
