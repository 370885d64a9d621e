// The clipboard over QClipboard, and movable memory blocks.
#include "WindowInternal.h"

#include "platform/Clipboard.h"
#include "platform/GdiImage.h"
#include "platform/GdiObjects.h"
#include "platform/Loop.h"
#include "platform/Text.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace {

// The handle callers hold is the address of this object itself, not of its bytes, so they must go
// through GlobalLock to reach the memory.
struct Block {
    std::vector<BYTE> bytes;
    int locks = 0;
};

// Guards the set of live blocks, not the bytes or lock counts inside them.
std::mutex g_blocksMutex;
std::set<Block*> g_blocks;

// Looks the address up before anyone dereferences it, so a freed or foreign handle gives nullptr
// instead of a read of dead memory.
Block* BlockOf(HGLOBAL handle) {
    auto* b = static_cast<Block*>(handle);
    std::lock_guard lock(g_blocksMutex);
    return g_blocks.count(b) ? b : nullptr;
}

// Stays in force until FailClipboardStep names another step; None lets the calls through.
kq::ClipboardStep g_failing = kq::ClipboardStep::None;
bool g_open = false;
HWND g_openOwner = 0;
// What the program put on the clipboard during this opening, and what
// GetClipboardData handed out (freed when the clipboard empties or closes).
std::vector<HANDLE> g_ownedText;
std::vector<HBITMAP> g_ownedBitmaps;

bool Fails(kq::ClipboardStep step) {
    return g_failing == step;
}

// A text block the caller has already freed is out of g_blocks, so GlobalFree just hands it back.
// Clearing the lists keeps a later close from freeing the same handles again.
void FreeHandedOut() {
    for (HANDLE h : g_ownedText)
        GlobalFree(h);
    for (HBITMAP b : g_ownedBitmaps)
        DeleteObject(b);
    g_ownedText.clear();
    g_ownedBitmaps.clear();
}

QClipboard* Board() {
    // QGuiApplication must exist before its clipboard is asked for.
    kq::StartGui();
    return QGuiApplication::clipboard();
}

// The clipboard's current data with one more format added.
QMimeData* CopyWith(const QMimeData* old) {
    // A fresh object is needed because the clipboard owns the old one and deletes it when
    // replaced. Carrying over text and image lets a program set both in one opening; other formats
    // are dropped.
    auto* data = new QMimeData;
    if (old) {
        if (old->hasText()) data->setText(old->text());
        if (old->hasImage()) data->setImageData(old->imageData());
    }
    return data;
}

} // namespace

void kq::FailClipboardStep(ClipboardStep step) {
    g_failing = step;
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (Fails(kq::ClipboardStep::Alloc)) return nullptr;
    auto* block = new (std::nothrow) Block;
    if (!block) return nullptr;
    try {
        block->bytes.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        delete block;
        return nullptr;
    }
    (void)flags; // blocks are always zero-filled
    std::lock_guard lock(g_blocksMutex);
    g_blocks.insert(block);
    return block;
}

LPVOID GlobalLock(HGLOBAL handle) {
    Block* b = BlockOf(handle);
    if (!b) return nullptr;
    ++b->locks;
    // An empty vector may have a null data(), which would look like a failed lock, so a zero-byte
    // block returns its own address. The caller may use no bytes there.
    return b->bytes.empty() ? static_cast<LPVOID>(b) : b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    Block* b = BlockOf(handle);
    if (!b || b->locks == 0) return FALSE;
    // TRUE means still locked: after two locks, the first unlock gives TRUE and the second FALSE.
    return --b->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    auto* b = static_cast<Block*>(handle);
    {
        std::lock_guard lock(g_blocksMutex);
        // Leaving the set decides who deletes, so a second free of the same handle fails and
        // returns it. Null means success.
        if (!g_blocks.erase(b)) return handle;
    }
    delete b;
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle) {
    Block* b = BlockOf(handle);
    return b ? b->bytes.size() : 0;
}

BOOL OpenClipboard(HWND owner) {
    // Openings do not nest: a second one fails even for the same owner.
    if (Fails(kq::ClipboardStep::Open) || g_open) return FALSE;
    g_open = true;
    g_openOwner = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!g_open) return FALSE;
    g_open = false;
    g_openOwner = 0;
    FreeHandedOut();
    return TRUE;
}

HWND GetOpenClipboardWindow() {
    return g_openOwner;
}

BOOL EmptyClipboard() {
    if (!g_open || Fails(kq::ClipboardStep::Empty)) return FALSE;
    FreeHandedOut();
    Board()->clear();
    Board()->setMimeData(new QMimeData);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    // A null handle is refused, so there is no delayed rendering.
    if (!g_open || Fails(kq::ClipboardStep::SetData) || !data) return nullptr;
    QClipboard* board = Board();
    QMimeData* mime = CopyWith(board->mimeData());
    switch (format) {
    case CF_TEXT: {
        Block* b = BlockOf(data);
        if (!b) {
            delete mime;
            return nullptr;
        }
        // Stops at the first zero byte or at the end of the block, so text without a terminator is
        // still read within bounds.
        size_t length = strnlen(reinterpret_cast<const char*>(b->bytes.data()), b->bytes.size());
        std::string text(reinterpret_cast<const char*>(b->bytes.data()), length);
        mime->setText(QString::fromStdString(kq::ToUtf8(text)));
        board->setMimeData(mime);
        // Success takes the handle over: the text now lives in the mime data, and the returned
        // value only signals success. On failure the caller still owns the block.
        GlobalFree(data);
        return data;
    }
    case CF_BITMAP: {
        QImage* image = kq::BitmapImage(static_cast<HBITMAP>(data));
        if (!image) {
            delete mime;
            return nullptr;
        }
        mime->setImageData(*image);
        board->setMimeData(mime);
        DeleteObject(static_cast<HBITMAP>(data));
        return data;
    }
    default:
        delete mime;
        return nullptr;
    }
}

HANDLE GetClipboardData(UINT format) {
    if (!g_open || Fails(kq::ClipboardStep::GetData)) return nullptr;
    const QMimeData* mime = Board()->mimeData();
    if (!mime) return nullptr;
    switch (format) {
    case CF_TEXT: {
        if (!mime->hasText()) return nullptr;
        std::string text = kq::FromUtf8(mime->text().toStdString());
        // One byte more than the text, for the terminator copied below.
        HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
        if (!block) return nullptr;
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        // The block lives until the clipboard is emptied or closed, so callers must copy the text
        // before that.
        g_ownedText.push_back(block);
        return block;
    }
    case CF_BITMAP: {
        if (!mime->hasImage()) return nullptr;
        QImage image = qvariant_cast<QImage>(mime->imageData());
        // Image data that cannot be turned into a QImage arrives here as a null image.
        if (image.isNull()) return nullptr;
        HBITMAP bitmap = kq::CreateBitmapFromImage(image);
        if (bitmap) g_ownedBitmaps.push_back(bitmap);
        return bitmap;
    }
    default:
        return nullptr;
    }
}

BOOL IsClipboardFormatAvailable(UINT format) {
    // Unlike reading or setting data, this works without opening the clipboard.
    const QMimeData* mime = Board()->mimeData();
    if (!mime) return FALSE;
    if (format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT)
        return mime->hasText();
    if (format == CF_BITMAP) return mime->hasImage();
    return FALSE;
}
