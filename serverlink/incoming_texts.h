// Cuts the bytes from the server into its NUL-terminated texts. TCP delivers bytes, not texts:
// a receive can end inside a text, so the bytes after the last NUL are held and joined with the
// next receive. The owner decides when a held part has waited long enough and hands it over
// whole with release().
#pragma once

#include <cstddef>
#include <cstring>

namespace serverlink {

// MaxText: the longest text handed over; more bytes without a NUL start a new text.
template <std::size_t MaxText>
class IncomingTexts {
  public:
    // Adds received bytes; handle(text) gets every text they complete, in order. Empty texts
    // carry nothing and are skipped. True when bytes are held now that all came with this call:
    // a new held part began, for the owner to time from now.
    template <typename Handle>
    bool add(const char* bytes, std::size_t length, Handle&& handle) {
        restarted = heldLength == 0;
        while (length > 0) {
            const void* nul = std::memchr(bytes, '\0', length);
            std::size_t take = nul != nullptr
                                   ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes)
                                   : length;
            bytes += take;
            length -= take;
            append(bytes - take, take, handle);
            if (nul != nullptr) {
                emit(handle);
                ++bytes;
                --length;
            }
        }
        return holding() && restarted;
    }

    // Bytes after the last NUL wait for the rest of their text.
    bool holding() const { return heldLength > 0; }

    // Drops the held bytes: their rest will never come (the connection is gone).
    void clear() { heldLength = 0; }

    // Hands the held bytes over as one text.
    template <typename Handle>
    void release(Handle&& handle) {
        emit(handle);
    }

    // Forgets the held bytes: what completes them was lost, and joining them with later bytes
    // would make a text nobody sent.
    void discard() { heldLength = 0; }

  private:
    template <typename Handle>
    void append(const char* bytes, std::size_t length, Handle& handle) {
        while (length > 0) {
            if (heldLength == MaxText) {
                emit(handle);
            }
            std::size_t n = MaxText - heldLength < length ? MaxText - heldLength : length;
            std::memcpy(held + heldLength, bytes, n);
            heldLength += n;
            bytes += n;
            length -= n;
        }
    }

    template <typename Handle>
    void emit(Handle& handle) {
        if (heldLength == 0) {
            return;
        }
        held[heldLength] = '\0';
        heldLength = 0;
        restarted = true;
        handle(static_cast<const char*>(held));
    }

    char held[MaxText + 1] = {};
    std::size_t heldLength = 0;
    bool restarted = false;  // add: the held part was emptied during the call
};

}  // namespace serverlink
