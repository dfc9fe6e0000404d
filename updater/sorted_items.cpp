/*
 * Holds strings in order ignoring case, for a drop-down list's rows. An index from add or
 * findExact holds until the next change, since an item inserted earlier shifts the later ones.
 */
#include "updater/sorted_items.h"

#include <algorithm>

#include "platform/profile.h"

namespace updater {

namespace {

// Folds ASCII letters only, whatever the locale; bytes above 127 are ordered by their unsigned
// value.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
    });
}

}  // namespace

int SortedItems::add(const std::string& item) {
    auto it = std::upper_bound(items_.begin(), items_.end(), item, lessIgnoringCase);
    it = items_.insert(it, item);
    return static_cast<int>(it - items_.begin());
}

int SortedItems::findExact(const std::string& item) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (platform::equalsIgnoreCase(items_[i], item)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace updater
