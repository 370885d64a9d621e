#include "GWaveParts.h"

#include "GKQRootRecords.h"
#include "GYAxis.h"

#include "GKQChannelDispSetting.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"

#include "gadget/GRoot.h"
#include "gadget/GScale.h"
#include "gadget/GSpreader.h"

#include <cstdio>

GADGET_IMPLEMENT_CLASS(CGWaveform, CGTrendGraph);
GADGET_IMPLEMENT_CLASS(CGKQWaveform, CGWaveform);
GADGET_IMPLEMENT_CLASS(CGWaveControl, CGGroup);
GADGET_IMPLEMENT_CLASS(CGKQWaveControl, CGWaveControl);
GADGET_IMPLEMENT_CLASS(CGKqAxisBox, CGAxisBox);
GADGET_IMPLEMENT_CLASS(CGChannelBox, CGRowColumn);
GADGET_IMPLEMENT_CLASS(CGKQVWAlarm, CGAlarm);

const GClassRecord g_waveRecord = {"CGWave", GRECORD(CGRowColumn)};

CGCore* FindPaneOf(CGCore* gadget) {
    for (CGCore* node = gadget; node; node = node->GetParent())
        if (node->IsKindOf(&g_waveRecord)) return node;
    return nullptr;
}

LONG* FindPaneRecord(CGCore* gadget, CGKQDocument* document) {
    auto* source = dynamic_cast<CGPaneRecordSource*>(FindPaneOf(gadget));
    if (!source || !document) return nullptr;
    int index = source->GetPaneIndex();
    CGKQGroupData* group = document->CurrentGroup();
    if (!group || index < 0 || index >= CGKQGroupData::kPanes) return nullptr;
    return group->Pane(index);
}

CGKQChannelDispSetting* PaneChannel(CGKQDocument* document, const LONG* record, int i) {
    if (!document || !record || i < 0 || i >= CGKQGroupData::kSlots) return nullptr;
    LONG slot = record[pane::kSlots + i];
    if (slot < 0 || slot >= CGKQGroupData::kSlots) return nullptr;
    CGKQGroupData* group = document->CurrentGroup();
    return group ? group->SlotAt(slot) : nullptr;
}

void PaneSlotHelpText(LONG slot, CString& out) {
    char text[32];
    std::snprintf(text, sizeof text, "W%02ld\nW%02ld", static_cast<long>(slot) + 1,
                  static_cast<long>(slot) + 1);
    out = text;
}

// ---- Trend graph -------------------------------------------------------------------------------

CGWaveform::CGWaveform(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       int margin, int barWidth, int fontHeight, int sampleCount)
    : CGTrendGraph(parent, id, state, x, y, width, height, margin, barWidth, fontHeight,
                   sampleCount) {}

BOOL CGWaveform::CanAcceptDrop(CGPrimitive* source) {
    if (!source || !source->IsKindOf(GRECORD(CGAxisButton))) return FALSE;
    CGCore* pane = FindPaneOf(this);
    return pane && pane == FindPaneOf(source);
}

void CGWaveform::OnNotify(int, void*) {}

void CGWaveform::SetZone(int code) { SetZoneMode(code); }

int CGWaveform::GetMaxZoomStep(const int*, int) { return 1; }

CGKQWaveform::CGKQWaveform(CGCore* parent, int id, DWORD state, int x, int y, int width,
                           int height, int margin, int barWidth, int fontHeight, int sampleCount)
    : CGWaveform(parent, id, state, x, y, width, height, margin, barWidth, fontHeight,
                 sampleCount) {
    SetLineWidth(1);
}

void CGKQWaveform::RefreshFromDocument(CGKQDocument*) {}
void CGKQWaveform::UpdateAxisLabels(CGKQDocument*) {}
void CGKQWaveform::UpdateAlarmDisplay(CGKQDocument*) {}
void CGKQWaveform::RefreshMarks(CGKQDocument*) {}
void CGKQWaveform::UpdateTimeMode(CGKQDocument*) {}
void CGKQWaveform::UpdateSampleCount(CGKQDocument*) {}

void CGKQWaveform::ArrangeChildren() { CGGraph::ArrangeChildren(); }
void CGKQWaveform::ArrangeTree() { CGGraph::ArrangeTree(); }
void CGKQWaveform::ArrangeYAxes() { CGGraph::ArrangeYAxes(); }

void CGKQWaveform::OnNotify(int code, void* data) { CGPrimitive::OnNotify(code, data); }

// ---- Control strip -----------------------------------------------------------------------------

CGWaveControl::CGWaveControl(CGCore* parent, int id, DWORD state, int x, int y, int width,
                             int height)
    : CGGroup(parent, id, state, x, y, width, height, 0, 1, 0x025E5E5E) {}

void CGWaveControl::ArrangeChildren() { CGGroup::ArrangeChildren(); }
void CGWaveControl::ArrangeTree() { CGGroup::ArrangeTree(); }
void CGWaveControl::ArrangePrintTree(int scale) { CGGroup::ArrangePrintTree(scale); }
void CGWaveControl::ArrangePrintChildren(int scale) { CGGroup::ArrangePrintChildren(scale); }

CGAxisBox* CGWaveControl::GetAxisBox() {
    return dynamic_cast<CGAxisBox*>(FindDescendantById(1230));
}

CGChannelBox* CGWaveControl::GetChannelBox() {
    return dynamic_cast<CGChannelBox*>(FindDescendantById(1231));
}

void CGWaveControl::SetScaleValues(int gridLevel, int backgroundLevel) {
    if (m_gridScale) m_gridScale->SetIntValue(gridLevel);
    if (m_backgroundScale) m_backgroundScale->SetIntValue(backgroundLevel);
}

void CGWaveControl::ShowHandle(int show) {
    if (m_handle) m_handle->SetState(show ? 3 : 0);
}

CGKQWaveControl::CGKQWaveControl(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                 int height)
    : CGWaveControl(parent, id, state, x, y, width, height) {}

void CGKQWaveControl::RefreshFromDocument(CGKQDocument*) {}
int CGKQWaveControl::IsCurtainOpen() { return 0; }
int CGKQWaveControl::GetStoredWidth() { return GetWidth(); }

void CGKQWaveControl::OnNotify(int code, void* data) {
    if (code == 4) {
        RefreshFromDocument(static_cast<CGKQDocument*>(data));
        return;
    }
    CGWaveControl::OnNotify(code, data);
}

// ---- Axis box, channel box, alarm strip --------------------------------------------------------

BOOL CGKqAxisBox::CanAcceptDrop(CGPrimitive* source) {
    if (!source || !source->IsKindOf(GRECORD(CGYAxis))) return FALSE;
    CGCore* pane = FindPaneOf(this);
    return pane && pane == FindPaneOf(source);
}

CGChannelBox::CGChannelBox(CGCore* parent, int id, DWORD state, int x, int y, int width,
                           int height)
    : CGRowColumn(parent, id, state, x, y, width, height, 0, 1, 0x025E5E5E, 1, 1) {}

void CGChannelBox::ArrangeChildren() { CGRowColumn::ArrangeChildren(); }

CGKQVWAlarm::CGKQVWAlarm(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                         COLORREF colour, CGXAxis* timeAxis, CGChannel* channel, int alarmLevel)
    : CGAlarm(parent, id, state, x, y, width, height, colour, timeAxis, channel, alarmLevel) {}

int CGKQVWAlarm::IsAlarmOn(long long index) { return CGAlarm::IsAlarmOn(index); }
