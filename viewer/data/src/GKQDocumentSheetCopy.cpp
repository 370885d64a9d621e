// Copy of the Sheet window: the rows of the current pane between the two
// cursors as tab-separated text on the clipboard, one line per sample with
// the time column of the display-format word's time mode and one field per
// shown channel.
#include "GKQChannelData.h"
#include "GKQChannelDispSetting.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"

#include "gadget/GPrimitive.h"
#include "gadget/GTimeFormat.h"
#include "gadget/GTimeText.h"

#include "platform/Clipboard.h"
#include "platform/CmdUI.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Rows further apart than this are not copied.
constexpr LONGLONG kMaxCopyRows = 1000;
constexpr int kFieldWidth = 12;
// Values whose fixed form would pass this many digits are copied in
// exponent form.
constexpr double kFixedLimit = 9999999999.0;

// The field of one value: a tab and the text right-aligned in 12.
void AppendValue(std::string& out, double value, int status, int decimals, int notation) {
    char format[32];
    if (status != 0) {
        char field[32];
        std::snprintf(field, sizeof field, "\t%12s", GetStatusName(status));
        out += field;
        return;
    }
    const bool exponent =
        notation == 1 || std::fabs(std::pow(10.0, decimals) * value) > kFixedLimit;
    if (exponent) {
        if (decimals < 0)
            std::snprintf(format, sizeof format, "\t%% %d.4lE", kFieldWidth);
        else
            std::snprintf(format, sizeof format, "\t%% %d.%dE", kFieldWidth, decimals);
    } else {
        if (decimals < 0)
            std::snprintf(format, sizeof format, "\t%% %d.0lf", kFieldWidth);
        else
            std::snprintf(format, sizeof format, "\t%% %d.%df", kFieldWidth, decimals);
    }
    // Wide values and many decimals pass the 12 characters; the field takes
    // what the format writes.
    const int length = std::snprintf(nullptr, 0, format, value);
    if (length <= 0) return;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(length) + 1);
    std::snprintf(&out[at], static_cast<size_t>(length) + 1, format, value);
    out.resize(at + static_cast<size_t>(length));
}

// Pane p of the current group and its cursor rows; false when the group is
// not one of the 50 or a cursor is outside the pane's data.
bool CopyRows(const CGKQDocument& document, CGKQGroupData*& group, int& p, LONGLONG& from,
              LONGLONG& to) {
    group = nullptr;
    if (document.m_currentGroup < 0 ||
        document.m_currentGroup >= CGKQGroupDataManager::kGroups || !document.GetGroupManager())
        return false;
    group = document.GetGroupManager()->Group(document.m_currentGroup);
    if (!group) return false;
    p = std::clamp(document.m_currentPane, 0, CGKQGroupData::kPanes - 1);
    LONG* w = group->Pane(p);
    const LONGLONG interval = static_cast<LONGLONG>(w[pane::kInterval]) * w[pane::kFactor];
    const LONGLONG count = w[pane::kDataCount];
    const LONGLONG a = document.CursorAToIndex(w[pane::kStartSeconds], w[pane::kStartMs],
                                               interval, count);
    const LONGLONG b = document.CursorBToIndex(w[pane::kStartSeconds], w[pane::kStartMs],
                                               interval, count);
    if (a < 0 || b < 0) return false;
    from = std::min(a, b);
    to = std::max(a, b);
    return true;
}
} // namespace

std::string CGKQDocument::MakeSheetText(CGKQGroupData& group, int p, LONGLONG from,
                                        LONGLONG to) {
    std::string text;
    if (p < 0 || p >= CGKQGroupData::kPanes || from < 0 || to < from) return text;
    LONG* w = group.Pane(p);
    const LONG s0 = w[pane::kStartSeconds], ms0 = w[pane::kStartMs];
    const LONGLONG interval = static_cast<LONGLONG>(w[pane::kInterval]) * w[pane::kFactor];
    const int positions = std::clamp<LONG>(w[pane::kCount], 0, CGKQGroupData::kSlots);
    const int mode = static_cast<int>(m_displayFormat) & GDF_TIME_MODE;
    for (LONGLONG i = from; i <= to; ++i) {
        char time[64] = {};
        if (mode == GDF_ABSOLUTE) {
            const KQTime t = IndexToTime(s0, ms0, i, interval);
            FormatAbsTimeMs(time, CTime(static_cast<time_t>(t.seconds)), t.milliseconds);
        } else if (mode == GDF_RELATIVE) {
            const LONGLONG elapsed = i * interval;
            FormatRelTimeMs(time, elapsed / 1000, static_cast<int>(elapsed % 1000));
        }
        text += time;
        for (int k = 0; k < positions; ++k) {
            const LONG slot = w[pane::kSlots + k];
            if (slot < 0 || slot >= CGKQGroupData::kSlots) continue;
            CGKQChannelDispSetting* setting = group.SlotAt(slot);
            if (!setting || !setting->IsShownWithChannel()) continue;
            double value = 0.0;
            int status = kqformat::kStateNoValue;
            setting->GetValue(i, &value, &status);
            AppendValue(text, value, status, setting->GetDecimals(), setting->GetNotation());
        }
        text += "\r\n";
    }
    return text;
}

int CGKQDocument::CopySheetToClipboard() {
    CGKQGroupData* group = nullptr;
    int p = 0;
    LONGLONG from = 0, to = -1;
    // Without both cursors in the pane there is nothing to copy, and the
    // clipboard keeps what it holds.
    if (!CopyRows(*this, group, p, from, to)) return 0;
    auto* root = dynamic_cast<CGPrimitive*>(FindSheetRoot());
    CWnd* window = root ? root->GetWindow() : nullptr;
    if (!OpenClipboard(window ? window->GetSafeHwnd() : HWND{})) {
        ViewerFrameServices().ShowMessage(kMsgClipboardOpen, nullptr);
        return 0;
    }
    if (!EmptyClipboard()) {
        ViewerFrameServices().ShowMessage(kMsgClipboardEmpty, nullptr);
        CloseClipboard();
        return 0;
    }
    std::string text = MakeSheetText(*group, p, from, to);
    // The block holds what was written; the final line end becomes the
    // text's end.
    if (text.size() >= 2) text.resize(text.size() - 2);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 2);
    int copied = 0;
    if (block) {
        if (void* at = GlobalLock(block)) {
            std::memcpy(at, text.data(), text.size());
            GlobalUnlock(block);
        }
        if (SetClipboardData(CF_TEXT, block)) {
            copied = 1;
        } else {
            GlobalFree(block);
            ViewerFrameServices().ShowMessage(kMsgClipboardSet, nullptr);
        }
    } else {
        ViewerFrameServices().ShowMessage(kMsgClipboardSet, nullptr);
    }
    CloseClipboard();
    return copied;
}

void CGKQDocument::CanCopySheet(CCmdUI* cmdUI) {
    if (!cmdUI) return;
    CGKQGroupData* group = nullptr;
    int p = 0;
    LONGLONG from = 0, to = -1;
    const bool rows = CopyRows(*this, group, p, from, to);
    cmdUI->Enable(rows && group->CountVisibleChannels() > 0 && to - from < kMaxCopyRows);
}
