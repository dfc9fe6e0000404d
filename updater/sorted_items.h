// Items of a sorted drop-down list: sorted ignoring case, exact search ignoring case.
#pragma once

#include <string>
#include <vector>

namespace updater {

class SortedItems {
  public:
    // Inserts after any item that compares equal; returns the index.
    int add(const std::string& item);
    int findExact(const std::string& item) const;
    void clear() { items_.clear(); }
    int size() const { return static_cast<int>(items_.size()); }
    const std::string& at(int index) const { return items_.at(static_cast<size_t>(index)); }
    const std::vector<std::string>& items() const { return items_; }

  private:
    std::vector<std::string> items_;
};

}  // namespace updater
