// A megabyte of plain text makes no heap allocation inside SetEmulatorData
// once the scrollback is full (its lines are reused).
#include "fixture.h"

#include <atomic>
#include <cstddef>

// These are glibc's own allocator entry points. The replacements below have to forward to them,
// because calling malloc from inside malloc would recurse without end.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

namespace {
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
// Runs inside the allocator, so it must not allocate itself. The flag keeps the test's own setup
// out of the count.
void Count() {
    if (g_counting) ++g_allocations;
}
} // namespace

extern "C" void* malloc(size_t n) {
    Count();
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    Count();
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    Count();
    return __libc_realloc(p, n);
}

namespace {

using AllocTest = TerminalTest;

// Adds whole 80-byte lines until the size is reached, so the result can overshoot: 1 << 20 bytes
// become 13108 lines, or 1048640 bytes.
std::string PlainText(size_t bytes) {
    std::string s;
    const std::string line = std::string(78, 'x') + "\r\n";
    while (s.size() < bytes)
        s += line;
    return s;
}

TEST_F(AllocTest, PlainTextMakesNoAllocationOnceTheScrollbackIsFull) {
    Feed(PlainText(200000)); // fills the scrollback
    ASSERT_EQ(es->scrollbackCount, es->scrollbackCapacity - 1);
    // Built before counting starts, since growing this string allocates too.
    std::string block = PlainText(1 << 20);
    g_allocations = 0;
    g_counting = true;
    SetEmulatorData(ctx, reinterpret_cast<unsigned char*>(block.data()), int(block.size()));
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

TEST_F(AllocTest, AllocationsWhileFillingAreScrollbackLinesOnly) {
    std::string block = PlainText(1 << 20);
    g_allocations = 0;
    g_counting = true;
    SetEmulatorData(ctx, reinterpret_cast<unsigned char*>(block.data()), int(block.size()));
    g_counting = false;
    // An upper bound and not an exact count: filling may cost one allocation per scrollback line
    // at most.
    EXPECT_LE(g_allocations.load(), es->scrollbackCapacity);
}

} // namespace
