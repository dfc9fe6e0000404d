// Numbers typed into the scratchpad. Whatever the pilot types is outside input: a value is
// taken only when it is finite and fits the type it goes into.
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

}  // namespace fmc
