// The exported functions: a small table of open writers behind 16-bit
// handles.
#include "Sheetcvt.h"

#include "BiffSheetWriter.h"
#include "SheetWriter.h"
#include "TextSheetWriter.h"
#include "Wk1SheetWriter.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>

namespace sheetcvt {

std::unique_ptr<SheetWriter> CreateSheetWriter(int type) {
    switch (type) {
    case SHEETCVT_TEXT:
        return std::make_unique<TextSheetWriter>();
    case SHEETCVT_LOTUS:
    case SHEETCVT_LOTUS_J:
        return std::make_unique<Wk1SheetWriter>();
    case SHEETCVT_EXCEL:
        return std::make_unique<BiffSheetWriter>();
    default:
        return nullptr;
    }
}

namespace {
constexpr int kMaxHandles = 255;
// Opening and closing take the mutex; a write only loads the slot, so the
// per-cell path takes no lock. A handle is used by one thread at a time and
// is not written to while it is being closed.
std::mutex g_mutex;
std::array<std::atomic<SheetWriter*>, kMaxHandles + 1> g_writers{}; // slot 0 unused

// Writers still open when the process ends are freed with the library.
struct WriterTableCleanup {
    ~WriterTableCleanup() {
        for (auto& slot : g_writers)
            delete slot.exchange(nullptr);
    }
} g_cleanup;

SheetWriter* Find(int32_t handle) {
    if (handle < 1 || handle > kMaxHandles) return nullptr;
    return g_writers[static_cast<size_t>(handle)].load(std::memory_order_acquire);
}
} // namespace
} // namespace sheetcvt

using namespace sheetcvt;

int16_t FCvtOpen(const char* path, int32_t type) {
    if (!path || !*path) return -1;
    try {
        auto writer = CreateSheetWriter(type);
        if (!writer) return -1;
        std::lock_guard lock(g_mutex);
        for (int h = 1; h <= kMaxHandles; ++h) {
            auto& slot = g_writers[static_cast<size_t>(h)];
            if (slot.load(std::memory_order_relaxed)) continue;
            if (!writer->Open(path)) return -1;
            slot.store(writer.release(), std::memory_order_release);
            return static_cast<int16_t>(h);
        }
    } catch (const std::bad_alloc&) {
    }
    return -1;
}

int32_t FCvtInit(int32_t handle, int32_t, int32_t, int32_t rowCount, int32_t columnCount) {
    SheetWriter* w = Find(handle);
    return w ? w->Init(rowCount, columnCount) : SHEETCVT_E_HANDLE;
}

int32_t FCvtWriteString(int32_t handle, int32_t row, int32_t column, const char* text) {
    SheetWriter* w = Find(handle);
    return w ? w->WriteString(row, column, text) : SHEETCVT_E_HANDLE;
}

int32_t FCvtWriteDouble(int32_t handle, int32_t row, int32_t column, double value,
                        int32_t decimals) {
    SheetWriter* w = Find(handle);
    return w ? w->WriteNumber(row, column, value, {false, decimals}) : SHEETCVT_E_HANDLE;
}

int32_t FCvtWriteExp(int32_t handle, int32_t row, int32_t column, double value, int32_t digits) {
    SheetWriter* w = Find(handle);
    return w ? w->WriteNumber(row, column, value, {true, digits}) : SHEETCVT_E_HANDLE;
}

int32_t FCvtWriteCells(int32_t handle, int32_t row, int32_t column, int32_t rowCount,
                       int32_t columnCount, const SheetcvtCell* cells) {
    SheetWriter* w = Find(handle);
    return w ? w->WriteCells(row, column, rowCount, columnCount, cells) : SHEETCVT_E_HANDLE;
}

int32_t FCvtClose(int32_t handle) {
    std::unique_ptr<SheetWriter> writer;
    {
        std::lock_guard lock(g_mutex);
        if (handle < 1 || handle > kMaxHandles) return SHEETCVT_E_HANDLE;
        writer.reset(g_writers[static_cast<size_t>(handle)].exchange(nullptr));
    }
    if (!writer) return SHEETCVT_E_HANDLE;
    return writer->Close();
}
