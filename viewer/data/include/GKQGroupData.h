// One of the 50 display groups of a data document: a name, 32 channel slots
// (children) and four pane blocks, one per time base of the file.
#pragma once

#include "GKQChannelDispSetting.h"

#include "gadget/GCore.h"

#include "Filacio.h"

class CGKQChannelManager;
class CGKQDocument;

// The words of a pane block.
namespace pane {
constexpr int kUnit = 0, kFifo = 1, kInterval = 2, kCount = 3, kChannels = 4, kSlots = 36,
              kDisplay1 = 68, kSelected = 71, kColour1 = 73, kColour2 = 74, kFactor = 77,
              kStartSeconds = 78, kStartMs = 79, kEndSeconds = 80, kEndMs = 81, kDataCount = 82,
              kDisplay10 = 83, kWords = 84;
constexpr int kNoSlot = 32;
// The display words the windows read.
constexpr int kClip = 68, kShowAlarm = 69, kZone = 70, kZoom = 72, kCurtain = 75, kStripWidth = 76,
              kGridPattern = 83;
// The zoom steps a pane goes through, from the most samples per pixel (a
// positive step) to the most pixels per sample (a negative one).
constexpr int kZoomSteps[] = {1000, 500, 200, 100, 50, 20, 10, 5, 2, 1, -2, -5, -10, -20};
constexpr int kZoomStepCount = static_cast<int>(sizeof kZoomSteps / sizeof kZoomSteps[0]);
// The defaults of the words that a display-setting file may hold out of
// range: zoom step 1, zone code 1 (User Zone), the first channel position,
// the standard grid and no strip width.
void CheckDisplayWords(LONG* words);
} // namespace pane

class CGKQGroupData : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    static constexpr int kSlots = 32;
    static constexpr int kPanes = 4;
    // The group record of the display-setting files.
    static constexpr int kRecordSize = 3944;

    CGKQGroupData(CGCore* manager, int id);

    void SetDefaults();
    void ResetAll();
    int LoadFromFile(CFilacio& access, int index, int n);
    int LoadFromChannels(CFilacio& access, CGKQChannelManager* manager, int k, int n);
    int CountShownChannels();
    int HasChannels();
    int CountVisibleChannels();
    void AssignSlotToPane(CFilacio& access, int slot);
    int ReloadPanes();
    void NormaliseAll();
    // The time of the next (forward) or previous alarm change of the pane's
    // selected channel from index i0.
    KQTime FindStatusChange(LONGLONG i0, int pane, int forward);
    void ApplyGroupRecord(const BYTE* record);
    void StoreGroupRecord(BYTE* record);

    CGKQChannelDispSetting* SlotAt(int slot) const;
    const char* GetName() const { return m_name; }
    void SetName(const char* name);
    LONG GetChannelCount() const { return m_channelCount; }
    LONG* Pane(int p) { return m_panes[p]; }
    CGKQChannel* PaneChannel(int p, int i) const { return m_paneChannels[p][i]; }

private:
    CGKQDocument* Document();
    void ResetPaneChannels();

    char m_name[33] = {};
    LONG m_channelCount = 0;
    // Words 4 to 35 of a block are references; they are kept here and the
    // block's own words stay 0.
    LONG m_panes[kPanes][pane::kWords] = {};
    CGKQChannel* m_paneChannels[kPanes][32] = {};
};
