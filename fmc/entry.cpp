/*
 * Turns typed text into numbers and fields, using strtod and strtoll and adding the checks they
 * leave to the caller. readDecimal and readInteger write their result only on success, so a
 * caller's preset value survives a failure. readDegreesMinutes gives no such promise: its outputs
 * may already be changed when it returns false. Nothing is kept between calls.
 */
#include "fmc/entry.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "nav/convert.h"

namespace fmc {

bool readDecimal(const char* text, double& value) {
    if (text == nullptr) {
        return false;
    }
    char* end = nullptr;
    double read = std::strtod(text, &end);
    // An overflow comes back from strtod as infinity, so this test catches it without errno.
    if (end == text || !std::isfinite(read)) {
        return false;
    }
    value = read;
    return true;
}

bool readInteger(const char* text, int32_t& value) {
    if (text == nullptr) {
        return false;
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it; an old ERANGE would reject a good
    // number.
    errno = 0;
    long long read = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || read < INT32_MIN || read > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(read);
    return true;
}

// Unlike readInteger it needs a non-null text, and a typed "-1" looks the same as no number.
int32_t leadingInteger(const char* text) {
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (end == text) {
        return -1;
    }
    return nav::truncateToInt(static_cast<double>(value));
}

// "250//FL100" split at "/" gives a = "250", b = "FL100" and count 2. "/250" also lands in a, so a
// field's position is not kept.
EntryFields splitEntry(const char* text, const char* separator) {
    EntryFields fields{};
    char* slots[3] = {fields.a, fields.b, fields.c};
    size_t separatorLength = separator != nullptr ? std::strlen(separator) : 0;
    const char* cursor = text != nullptr ? text : "";
    while (*cursor != '\0' && fields.count < 3) {
        const char* end = separatorLength > 0 ? std::strstr(cursor, separator) : nullptr;
        size_t length = end != nullptr ? static_cast<size_t>(end - cursor) : std::strlen(cursor);
        if (length > 0) {
            // Longer fields are cut to 49 characters plus the terminator.
            size_t n = length < sizeof fields.a - 1 ? length : sizeof fields.a - 1;
            std::memcpy(slots[fields.count], cursor, n);
            slots[fields.count][n] = '\0';
            fields.count += 1;
        }
        if (end == nullptr) {
            break;
        }
        cursor = end + separatorLength;
    }
    return fields;
}

// The hemisphere letter is skipped unchecked. "N47 27.6" gives 47 and 27.6; "N47" gives 47 and 0.
bool readDegreesMinutes(const char* field, long long& degrees, double& minutes) {
    // Parts separated by spaces: "N47" and "27.6".
    const char* cursor = field + 1;  // after the hemisphere letter
    const char* space = std::strchr(cursor, ' ');
    char first[50];
    size_t length = space != nullptr ? static_cast<size_t>(space - cursor) : std::strlen(cursor);
    if (length >= sizeof first) {
        return false;
    }
    std::memcpy(first, cursor, length);
    first[length] = '\0';
    char* end = nullptr;
    errno = 0;
    degrees = std::strtoll(first, &end, 10);
    if (end == first || degrees < 0) {
        return false;
    }
    if (errno == ERANGE) {
        degrees = LLONG_MAX;  // far beyond any coordinate: reported as out of range
    }
    minutes = 0.0;
    if (space == nullptr) {
        return true;
    }
    while (*space == ' ') {
        ++space;
    }
    if (*space == '\0') {
        return true;
    }
    minutes = std::strtod(space, &end);
    // "INF" and "NAN" read as numbers, but are none.
    return end != space && std::isfinite(minutes);
}

}  // namespace fmc
