#include "FileInternal.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {
// Handles are small numbers (never 0 or INVALID_HANDLE_VALUE) mapped to the
// objects behind them, so a stale or foreign value is recognised instead of
// being dereferenced.
std::mutex g_mutex;
std::unordered_map<std::uintptr_t, std::shared_ptr<kq::HandleObject>> g_handles;
std::uintptr_t g_next = 0x100;
} // namespace

namespace kq {
HANDLE RegisterHandle(std::shared_ptr<HandleObject> object) {
    if (!object) return INVALID_HANDLE_VALUE;
    std::lock_guard lock(g_mutex);
    std::uintptr_t id = g_next;
    g_next += 4;
    g_handles.emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<HandleObject> LookupHandle(HANDLE handle) {
    std::lock_guard lock(g_mutex);
    auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == g_handles.end() ? nullptr : it->second;
}
} // namespace kq

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<kq::HandleObject> object;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == g_handles.end()) return kq::detail::Fail(ERROR_INVALID_HANDLE);
        object = std::move(it->second);
        g_handles.erase(it);
    }
    object.reset(); // the object's destructor releases what it holds
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
