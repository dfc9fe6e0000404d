// Entries typed into the scratchpad: numbers and fields. Whatever the pilot types is outside
// input: a value is taken only when it is finite and fits the type it goes into.
#pragma once

#include <cstdint>

namespace fmc {

// The start of text as a decimal number, read the way "%lf" reads it (blanks, a sign, digits, a
// point, an exponent; what follows is ignored). False when no number starts the text or the
// value is not finite ("INF", "NAN", "1E999").
bool readDecimal(const char* text, double& value);

// The start of text as an integer, read the way "%d" reads it. False when no number starts the
// text or the value is beyond the 32-bit range.
bool readInteger(const char* text, int32_t& value);

// The leading integer of text, cut to the 32-bit range; -1 when no number starts the text.
int32_t leadingInteger(const char* text);

// A scratchpad field split at the entry separator; empty fields are skipped.
struct EntryFields {
    char a[50];
    char b[50];
    char c[50];
    int count;  // fields present, at most 3 used
};
EntryFields splitEntry(const char* text, const char* separator);

// Reads one half of a latitude / longitude entry: hemisphere letter, whole degrees, optionally a
// space and decimal minutes ("N47 27.6"). False on a format error.
bool readDegreesMinutes(const char* field, long long& degrees, double& minutes);

}  // namespace fmc
