// A look's page table: for each page identifier its drawing, its line-select keys, the list the
// scroll keys move and whether it has sub-pages. Drawing, key dispatch and scrolling read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace fmc {

// The first-row field of a list, whichever integer type the FMC keeps it in; a negative value
// reads as 0.
class ListTop {
  public:
    ListTop() = default;
    explicit ListTop(uint32_t& field) : unsignedField(&field) {}
    explicit ListTop(int32_t& field) : signedField(&field) {}

    bool present() const { return unsignedField != nullptr || signedField != nullptr; }
    uint32_t get() const {
        if (unsignedField != nullptr) {
            return *unsignedField;
        }
        return signedField != nullptr && *signedField > 0 ? static_cast<uint32_t>(*signedField)
                                                          : 0u;
    }
    void set(uint32_t value) {
        if (unsignedField != nullptr) {
            *unsignedField = value;
        } else if (signedField != nullptr) {
            *signedField = static_cast<int32_t>(value);
        }
    }

  private:
    uint32_t* unsignedField = nullptr;
    int32_t* signedField = nullptr;
};

// A list that the scroll keys move: it moves forward while top + span < length and back while
// top > bottom. A list without a first-row field does not move.
struct ScrollList {
    ListTop top;
    uint32_t length = 0;
    uint32_t bottom = 0;
    uint32_t span = 0;

    bool moreBelow() const { return top.present() && uint64_t{top.get()} + span < length; }
    bool moreAbove() const { return top.present() && top.get() > bottom; }
};

template <class Look>
struct PageRow {
    void (Look::*render)() = nullptr;      // draws the page, title included, on a cleared screen
    void (Look::*key)(int key) = nullptr;  // line-select keys 0-11
    ScrollList (Look::*list)() = nullptr;  // the list UP / DOWN move
    bool subPages = false;                 // keeps its page number across drawings
};

// Rows by page identifier 0 .. N-1; any other identifier is a blank page without keys.
template <class Look, std::size_t N>
class PageTable {
  public:
    // A line-select key on the page; a key beyond the look's lines, or a page without keys,
    // does nothing.
    void press(Look& look, int32_t page, int key) const {
        const PageRow<Look>* row = find(page);
        if (row != nullptr && row->key != nullptr && key >= 0 &&
            key < static_cast<int>(look.lineCount)) {
            (look.*row->key)(key);
        }
    }

    constexpr PageRow<Look>& operator[](int32_t page) {
        return rows[static_cast<std::size_t>(page)];
    }
    constexpr const PageRow<Look>* find(int32_t page) const {
        return page >= 0 && static_cast<std::size_t>(page) < N
                   ? &rows[static_cast<std::size_t>(page)]
                   : nullptr;
    }

  private:
    std::array<PageRow<Look>, N> rows{};
};

}  // namespace fmc
