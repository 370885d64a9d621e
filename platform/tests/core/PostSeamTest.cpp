#include "platform/PostSeam.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Without the window layer nothing receives a post; a registered backend
// gets every post as it was made, until the previous one is put back.
TEST(PostSeam, PostsReachTheRegisteredBackendOnly) {
    const kq::PostMessageHandler before = kq::SetPostMessageBackend({});
    EXPECT_FALSE(kq::PostThroughBackend(HWND(7), 0x720, 0, 50));

    struct Post {
        HWND hwnd;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Post> posts;
    EXPECT_FALSE(kq::SetPostMessageBackend([&](HWND h, UINT m, WPARAM w, LPARAM l) {
        posts.push_back({h, m, w, l});
        return TRUE;
    }));
    EXPECT_TRUE(kq::PostThroughBackend(HWND(7), 0x720, 0, 50));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].hwnd, HWND(7));
    EXPECT_EQ(posts[0].msg, 0x720u);
    EXPECT_EQ(posts[0].lParam, 50);

    EXPECT_TRUE(kq::SetPostMessageBackend(before));
}

} // namespace
