/*
 * Keeps one process-wide handler for posted messages; PostThroughBackend copies it under the lock
 * but calls it after the lock is released, so a handler may itself post or replace the backend
 * without deadlock.
 */
#include "platform/PostSeam.h"

#include <mutex>
#include <utility>

namespace kq {
namespace {
std::mutex g_backendMutex;
PostMessageHandler g_backend;
} // namespace

PostMessageHandler SetPostMessageBackend(PostMessageHandler backend) {
    std::lock_guard<std::mutex> lock(g_backendMutex);
    return std::exchange(g_backend, std::move(backend));
}

BOOL PostThroughBackend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    PostMessageHandler backend;
    {
        std::lock_guard<std::mutex> lock(g_backendMutex);
        backend = g_backend;
    }
    return backend ? backend(hwnd, msg, wParam, lParam) : FALSE;
}
} // namespace kq
