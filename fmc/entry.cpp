#include "fmc/entry.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace fmc {

bool readDecimal(const char* text, double& value) {
    if (text == nullptr) {
        return false;
    }
    char* end = nullptr;
    double read = std::strtod(text, &end);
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
    errno = 0;
    long long read = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || read < INT32_MIN || read > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(read);
    return true;
}

}  // namespace fmc
