// Replacement global allocation functions for the allocation tests and the tick benchmark: they
// count allocations while counting is on, and can make a chosen nothrow allocation fail.
// They replace the program's own, so exactly one source file of a program includes this header,
// and that program holds nothing that must not see them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace testsupport {

// Allocations of every form made while counting is on.
inline std::atomic<bool> counting{false};
inline std::atomic<uint64_t> allocations{0};

// Count nothrow allocations down; the one that brings its count to zero fails.
inline int failArrayAllocation = 0;
inline int failObjectAllocation = 0;

inline bool failNow(int& countdown) {
    return countdown > 0 && --countdown == 0;
}

inline void* allocate(std::size_t size) noexcept {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return std::malloc(size == 0 ? 1 : size);
}

// Out of line, so the optimiser does not pair an inlined new's malloc with a delete's free and
// warn (-Wmismatched-new-delete) about what is a matched pair here.
[[gnu::noinline]] inline void release(void* p) noexcept {
    std::free(p);
}

}  // namespace testsupport

void* operator new(std::size_t size) {
    void* p = testsupport::allocate(size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (testsupport::failNow(testsupport::failObjectAllocation)) {
        return nullptr;
    }
    return testsupport::allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (testsupport::failNow(testsupport::failArrayAllocation)) {
        return nullptr;
    }
    return testsupport::allocate(size);
}
void operator delete(void* p) noexcept {
    testsupport::release(p);
}
void operator delete[](void* p) noexcept {
    testsupport::release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    testsupport::release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    testsupport::release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    testsupport::release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    testsupport::release(p);
}
