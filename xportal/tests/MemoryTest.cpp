// Memory that runs out anywhere in a conversion: the library answers its
// memory result (or the result of the step that failed) and leaves no output,
// whichever allocation failed and on whichever thread.
#include "ConversionFixture.h"

#include "Xportal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

namespace {
// Allocations left before the failing one; negative: none fails.
std::atomic<long> g_allocationsLeft{-1};
} // namespace

// Every plain form of new and delete is replaced, so that all of them meet
// in malloc and free (also under the address sanitizer).
void* operator new(std::size_t size) {
    if (g_allocationsLeft.load(std::memory_order_relaxed) >= 0 &&
        g_allocationsLeft.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

using namespace xptest;

TEST(XportalMemory, AFailedAllocationIsAResultAndLeavesNoOutput) {
    Folder folder;
    const std::string input = Save(folder, "small.kqd", SmallFile());
    const std::string output = folder.File("out.txt");
    bool sawMemory = false;
    for (long failing = 0;; failing += failing < 200 ? 1 : failing / 20) {
        SCOPED_TRACE(failing);
        g_allocationsLeft = failing;
        const int result = DllConvertKQFile(input.c_str(), output.c_str(), XPORTAL_TEXT, 1, -1, -1,
                                            0, 99999, 1, 0, 0, 10, 1, 0, 0, "");
        const bool failed = g_allocationsLeft.exchange(-1) < 0;
        if (!failed) {
            EXPECT_EQ(result, XPORTAL_OK);
            break;
        }
        if (result == XPORTAL_OK) {
            // The failure was absorbed (a buffer that can be done without).
            std::filesystem::remove(output);
            continue;
        }
        sawMemory |= result == XPORTAL_E_MEMORY;
        size_t left = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.File("")))
            if (entry.path().filename() != "small.kqd") {
                ++left;
                ADD_FAILURE() << entry.path().filename();
            }
        EXPECT_EQ(left, 0u) << "result " << result;
    }
    EXPECT_TRUE(sawMemory);
}
