/*
 * Draws one channel's column in a data table, with a row of alarm boxes in each cell. Value, alarm
 * bits, label, unit and colour come from a channel display setting; without a setting or a channel
 * behind it, readings fall back to fixed defaults. An attach pass copies the setting's texts and
 * number format into the column, while a separate notification refreshes just the alarm flag of
 * the pane. Screen and paper drawing read the same alarm bits and differ in scale and ink.
 */
#include "GKQSheetMeters.h"

#include "GKQChannelDispSetting.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQSheet.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

GADGET_IMPLEMENT_CLASS(CGSAlarmMeters, CGSMeters);

namespace {
constexpr COLORREF kBoxFrame = 0x02000000;
constexpr COLORREF kAlarmOn = 0x020000FF;
constexpr COLORREF kAlarmOff = 0x0200FF00;
constexpr COLORREF kSelectedPaneFace = 0x02EAE3DD;
constexpr COLORREF kOtherPaneFace = 0x02C0C0C0;
constexpr COLORREF kPrintInk = 0x02000000;
// The boxes of a cell: 2 pixels inside its top, bottom and left edge, 4
// wide and 5 apart; more levels than a byte has bits are never drawn.
constexpr int kBoxInset = 2, kBoxWidth = 4, kBoxStep = 5, kMostLevels = 8;

int LevelsToDraw(int levels) {
    // Keeps the box loops inside 0 to 8: a count of -1 gives 0 and a count of 12 gives 8.
    return levels < 0 ? 0 : (levels > kMostLevels ? kMostLevels : levels);
}
} // namespace

CGSAlarmMeters::CGSAlarmMeters(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                               int frameWidth, int fontHeight, const char* title, const char* unit,
                               int precision, COLORREF colour, CGKQChannelDispSetting* setting,
                               int showAlarm, int alarmLevelCount)
    : CGSMeters(parent, id, state, perRowStates, width, frameWidth, fontHeight, title, unit,
                precision, colour, nullptr),
      m_showAlarm(showAlarm), m_alarmLevels(alarmLevelCount), m_setting(setting) {
    // The base class is handed a null channel because this object cannot be passed before it
    // exists; the column then serves as its own channel.
    m_channel = this;
}

void CGSAlarmMeters::GetValue(long long index, double& value, int& status) {
    // These defaults go in first, so a column without a setting or channel reports 0.0 with status
    // 3.
    value = 0.0;
    status = 3;
    if (m_setting && m_setting->GetChannel()) m_setting->GetValue(index, &value, &status);
}

int CGSAlarmMeters::GetAlarms(long long index) {
    // Zero has no bit set, so a column without a channel draws its boxes as off.
    if (!m_setting || !m_setting->GetChannel()) return 0;
    int alarms = 0, status = 3;
    m_setting->GetStatusAt(index, &alarms, &status);
    return alarms;
}

void CGSAlarmMeters::AttachChannel(CGKQDocument* document) {
    // With nothing to show the column is hidden, and its earlier texts and format stay as they
    // were.
    if (!m_setting) {
        SetState(0);
        return;
    }
    SetState(m_setting->IsShownWithChannel() ? DWORD{GS_ACTIVE} : DWORD{0});
    // The notation first, so that the precision builds the format of it.
    m_exponent = m_setting->GetNotation();
    SetPrecision(m_setting->GetDecimals());
    CString text;
    m_setting->GetLabel(document ? document->m_labelMode : 0, text);
    SetText(text);
    m_setting->GetUnitText(m_unit);
    m_colour = m_setting->GetColour();
    ReadAlarmFlag(document);
}

void CGSAlarmMeters::ReadAlarmFlag(CGKQDocument* document) {
    CGKQGroupData* group = document ? document->CurrentGroup() : nullptr;
    int pane = PaneIndex();
    // The pane index must be inside the group's pane records. Otherwise, or with no group, the
    // flag keeps its last value.
    if (!group || pane < 0 || pane >= CGKQGroupData::kPanes) return;
    m_showAlarm = group->Pane(pane)[pane::kShowAlarm];
}

void CGSAlarmMeters::OnNotify(int code, void* data) {
    auto* document = static_cast<CGKQDocument*>(data);
    // The layout and alarm-flag codes are handled completely here and are not passed to the base
    // class.
    if (code == KQN_LAYOUT_MODE)
        AttachChannel(document);
    else if (code == 11)
        ReadAlarmFlag(document);
    else
        CGSMeters::OnNotify(code, data);
}

int CGSAlarmMeters::PaneIndex() {
    auto* sheet = static_cast<CGKQVWSheet*>(FindAncestorOfKind(GRECORD(CGKQVWSheet)));
    // A column outside a sheet counts as pane 0, so ReadAlarmFlag then reads the first pane's
    // record.
    return sheet ? sheet->m_paneIndex : 0;
}

bool CGSAlarmMeters::ShowsSelectedPane() {
    auto* sheet = static_cast<CGKQVWSheet*>(FindAncestorOfKind(GRECORD(CGKQVWSheet)));
    auto* document = static_cast<CGKQDocument*>(FindAncestorOfKind(GRECORD(CGKQDocument)));
    return sheet && document && document->m_currentPane == sheet->m_paneIndex;
}

COLORREF CGSAlarmMeters::GetTitleFace() {
    return ShowsSelectedPane() ? kSelectedPaneFace : kOtherPaneFace;
}

// One box per alarm level, left to right, red while that level is on.
void CGSAlarmMeters::DrawCellExtras(CDC* dc, const CRect& cell, int row) {
    if (!m_showAlarm) return;
    int alarms = GetAlarms(row);
    int levels = LevelsToDraw(m_alarmLevels);
    for (int i = 0; i < levels; ++i) {
        // With cell.left at 100, box 0 runs from 102 to 106 and box 1 from 107 to 111, leaving one
        // pixel between them.
        int left = cell.left + kBoxInset + i * kBoxStep;
        DrawRectangle(dc, left, cell.top + kBoxInset, left + kBoxWidth, cell.bottom - kBoxInset, 1,
                      1, kBoxFrame, (alarms >> i) & 1 ? kAlarmOn : kAlarmOff);
    }
}

// On paper the boxes scale with the printed cell: filled black while on,
// outlined while off.
void CGSAlarmMeters::PrintCellExtras(CDC* dc, const CRect& cell, int row) {
    // The width divides below, so a column of zero width must leave here.
    if (!m_showAlarm || GetWidth() <= 0) return;
    int alarms = GetAlarms(row);
    int levels = LevelsToDraw(m_alarmLevels);
    // Printed units per screen pixel: a 100-wide column printed 300 wide gives 3, so box 1 starts
    // (2 + 5) * 3 = 21 from the cell's left and is 12 wide.
    double u = static_cast<double>(cell.Width()) / GetWidth();
    for (int i = 0; i < levels; ++i) {
        int left = cell.left + static_cast<int>((kBoxInset + i * kBoxStep) * u);
        int right = left + static_cast<int>(kBoxWidth * u);
        int top = cell.top + static_cast<int>(kBoxInset * u);
        int bottom = cell.bottom - static_cast<int>(kBoxInset * u);
        bool on = (alarms >> i) & 1;
        DrawRectangle(dc, left, top, right, bottom, 1, on ? 1 : 0, kPrintInk, kPrintInk);
    }
}
