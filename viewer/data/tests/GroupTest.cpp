// Display groups: slot normalising, groups from the file and from the
// channel list, the group record of the display-setting files, and the
// search for alarm changes.
#include "GKQChannel.h"
#include "GKQChannelManager.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "ModelFixture.h"

#include "SettingFile.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace modeltest;

namespace {

// NaN makes every ordered comparison false, so a plain range check can let it through. Normalise
// has to handle it apart from values that are merely too large.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DisplaySettings, NormaliseHoldsScaleZoneAndTripsToWhatCanBeDrawn) {
    struct Case {
        const char* what;
        int form;
        double lower, upper;
        int zoneLower, zoneUpper;
        double trip1, trip2;
        double wantLower, wantUpper;
        int wantZoneLower, wantZoneUpper;
        double wantTrip1, wantTrip2;
    };
    // Equal limits are spread around their value, 5 to 4 and 6, 200 to 198 and 202. A reversed
    // scale is swapped in logarithmic form but kept in linear form. Zone 120 to 130 is held at 100
    // and then parted to 99 and 100. A trip that is not finite goes to its default side whatever
    // its sign: in the last row trip 1 is minus infinity yet becomes the upper limit 22.
    const Case cases[] = {
        {"linear 5 to 5", 0, 5, 5, 0, 100, 0, 0, 4, 6, 0, 100, 4, 4},
        {"linear 200 to 200", 0, 200, 200, 0, 100, 0, 0, 198, 202, 0, 100, 198, 198},
        {"reversed linear stays", 0, 10, -10, 0, 100, 0, 0, 10, -10, 0, 100, 0, 0},
        {"logarithmic 10 to 1", 1, 10, 1, 0, 100, 5, 5, 1, 10, 0, 100, 5, 5},
        {"logarithmic 0 to 0", 1, 0, 0, 0, 100, 0, 0, 1e-15, 1e-14, 0, 100, 1e-15, 1e-15},
        {"zone 50 to 50", 0, -22, 22, 50, 50, 0, 0, -22, 22, 49, 51, 0, 0},
        {"zone 0 to 0", 0, -22, 22, 0, 0, 0, 0, -22, 22, 0, 1, 0, 0},
        {"zone 120 to 130", 0, -22, 22, 120, 130, 0, 0, -22, 22, 99, 100, 0, 0},
        {"zone reversed", 0, -22, 22, 80, 20, 0, 0, -22, 22, 20, 80, 0, 0},
        {"trip beyond the scale", 0, -22, 22, 0, 100, 50, -50, -22, 22, 0, 100, 22, -22},
        {"scale beyond the limit", 0, -1e20, 1e20, 0, 100, 0, 0, -1e16, 1e16, 0, 100, 0, 0},
        {"not numbers", 0, kNaN, 5, 0, 100, kNaN, kNaN, -22, 5, 0, 100, 5, -22},
        {"infinite", 1, 2, kInf, 0, 100, -kInf, kInf, 2, 22, 0, 100, 22, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setting has no channel, so the shown flag set next must be cleared again by
        // Normalise.
        CGKQChannelDispSetting s(nullptr, 0);
        s.SetShown(1);
        s.SetScaleForm(c.form);
        s.SetScaleLower(c.lower);
        s.SetScaleUpper(c.upper);
        s.SetZoneLower(c.zoneLower);
        s.SetZoneUpper(c.zoneUpper);
        s.SetTrip1Value(c.trip1);
        s.SetTrip2Value(c.trip2);
        // Trips are held to the repaired scale, not the one entered: with 5 to 5 the scale becomes
        // 4 to 6 first, and a trip of 0 then moves up to 4.
        s.Normalise();
        EXPECT_DOUBLE_EQ(s.GetScaleLower(), c.wantLower);
        EXPECT_DOUBLE_EQ(s.GetScaleUpper(), c.wantUpper);
        EXPECT_EQ(s.GetZoneLower(), c.wantZoneLower);
        EXPECT_EQ(s.GetZoneUpper(), c.wantZoneUpper);
        EXPECT_DOUBLE_EQ(s.GetTrip1Value(), c.wantTrip1);
        EXPECT_DOUBLE_EQ(s.GetTrip2Value(), c.wantTrip2);
        EXPECT_EQ(s.IsShown(), 0) << "no channel: hidden";
    }
}

TEST(DisplayGroups, ChannelsWithoutFileGroupsFillGroupsOf32) {
    kqfixture::File f = ChannelsFile(64, 3);
    const double lower = -5.5, upper = 7.25, trip2 = -1, trip1 = 6;
    // The channel's values are raw 8-byte fields, hence the byte copies. Trip 2 comes before trip
    // 1 in them, so swapping the last two indexes would exchange the trips.
    std::memcpy(&f.channels[33].values[2], &lower, 8);
    std::memcpy(&f.channels[33].values[3], &upper, 8);
    std::memcpy(&f.channels[33].values[4], &trip2, 8);
    std::memcpy(&f.channels[33].values[5], &trip1, 8);
    auto doc = Open(Write(f, "groups64.kqd"));
    ASSERT_TRUE(doc);
    CGKQGroupDataManager* groups = doc->GetGroupManager();
    const char* names[] = {"Group 01", "Group 02", "Group 03", "Group 04"};
    const int counts[] = {32, 32, 0, 0};
    for (int g = 0; g < 4; ++g) {
        EXPECT_STREQ(groups->Group(g)->GetName(), names[g]);
        EXPECT_EQ(groups->Group(g)->GetChannelCount(), counts[g]) << g;
        EXPECT_EQ(groups->Group(g)->HasChannels(), counts[g] ? 1 : 0) << g;
    }
    // Channel 33 lands in group 1, slot 1, because the first 32 channels fill group 0.
    CGKQChannelDispSetting* slot = groups->Group(1)->SlotAt(1);
    EXPECT_EQ(slot->GetNumber(), 33);
    EXPECT_EQ(slot->GetChannel(), doc->GetChannelManager()->FindChannel(33));
    EXPECT_EQ(slot->IsShown(), 1);
    EXPECT_EQ(slot->GetColour(), DefaultSlotColour(1));
    EXPECT_EQ(groups->Group(1)->SlotAt(31)->GetColour(), 0x00C8C8C8u);
    EXPECT_DOUBLE_EQ(slot->GetScaleLower(), lower);
    EXPECT_DOUBLE_EQ(slot->GetScaleUpper(), upper);
    EXPECT_DOUBLE_EQ(slot->GetTrip1Value(), trip1);
    EXPECT_DOUBLE_EQ(slot->GetTrip2Value(), trip2);
    // All in pane 0, the file's one time base.
    LONG* pane = groups->Group(0)->Pane(0);
    // A pane is a flat array of LONGs: fixed words at named offsets, then a list of slot indexes
    // from kSlots on. Entries not in use hold kNoSlot, since 0 is a real slot.
    EXPECT_EQ(pane[pane::kCount], 32);
    EXPECT_EQ(pane[pane::kInterval], 100);
    EXPECT_EQ(pane[pane::kDataCount], 3);
    EXPECT_EQ(pane[pane::kStartSeconds], kStartSeconds);
    EXPECT_EQ(pane[pane::kSlots + 5], 5);
    EXPECT_EQ(groups->Group(0)->PaneChannel(0, 5), doc->GetChannelManager()->FindChannel(5));
    EXPECT_EQ(groups->Group(0)->Pane(1)[pane::kCount], 0);
    EXPECT_EQ(groups->Group(2)->Pane(0)[pane::kSlots], pane::kNoSlot);
}

// Two channels of unit 0; group 0 from the file shows channel 1, channel 0
// and a channel the file does not have.
kqfixture::File GroupFile() {
    kqfixture::File f = ChannelsFile(2, 40);
    kqfixture::Group g;
    g.name = std::string(32, 'N'); // fills the field without terminator
    // Channel 0 exists, so an empty slot needs -1; a zeroed slot would refer to a real channel.
    for (kqfixture::Slot& slot : g.slots)
        slot.channel = -1;
    // Slot and channel numbers are crossed, slot 0 with channel 1 and slot 1 with channel 0, so
    // code that mixes up the two gets the wrong channel.
    g.slots[0] = kqfixture::Slot{1, 1, 0, 0, 0, 7, -10, 10, 0, 100, 1, 0, 5, -5, 0x020000FF};
    g.slots[1] = kqfixture::Slot{1, 0, 0, 1, 1, 0, 1, 1000, 10, 90, 0, 1, 0, 0, 0x0200FF00};
    g.slots[2] = kqfixture::Slot{1, 99, 0, 0, 0, 0, -1, 1, 0, 100, 0, 0, 0, 0, 0};
    f.groups = {g};
    // Channel 0 raises alarms: level 1 at scans 10 to 19, level 2 at 30 to
    // 34, level 3 from 36 to the end.
    for (int s = 0; s < 40; ++s) {
        // Scans 0 to 9, 20 to 29 and the single scan 35 stay without alarm, which gives the runs
        // clear edges to search for.
        uint16_t alarms = 0;
        if (s >= 10 && s <= 19) alarms = 0x01;
        if (s >= 30 && s <= 34) alarms = 0x02;
        if (s >= 36) alarms = 0x04;
        f.units[0].fifos[0].scans[s].samples[0].status = alarms;
    }
    return f;
}

TEST(DisplayGroups, FileGroupsBindTheirChannelsByNumber) {
    auto doc = Open(Write(GroupFile(), "filegroups.kqd"));
    ASSERT_TRUE(doc);
    CGKQGroupData* g = doc->GetGroupManager()->Group(0);
    EXPECT_EQ(std::string(g->GetName()), std::string(32, 'N'));
    EXPECT_EQ(g->GetChannelCount(), 2);
    // This count goes by the shown flag alone and includes the slot for the missing channel 99,
    // while GetChannelCount leaves it out. The flag stays set until NormaliseAll clears it.
    EXPECT_EQ(g->CountVisibleChannels(), 3);
    EXPECT_EQ(g->SlotAt(0)->GetChannel()->GetNumber(), 1);
    EXPECT_EQ(g->SlotAt(0)->GetFifthWord(), 7);
    EXPECT_EQ(g->SlotAt(1)->GetDecimals(), 4) << "exponent notation";
    EXPECT_EQ(g->SlotAt(2)->GetChannel(), nullptr);
    g->NormaliseAll();
    EXPECT_EQ(g->SlotAt(2)->IsShown(), 0);
    EXPECT_EQ(g->SlotAt(2)->IsShownWithChannel(), 0);
    EXPECT_EQ(g->SlotAt(0)->IsShownWithChannel(), 1);
    EXPECT_STREQ(doc->GetGroupManager()->Group(1)->GetName(), "Group 02") << "defaults";

    // A channel whose time base is gone is in no pane.
    doc->m_timeBases[0] = KQTimeBase{};
    // Reloading still reports success: panes left empty by a missing time base are a valid result,
    // unlike a file that cannot be read.
    ASSERT_EQ(g->ReloadPanes(), 1);
    for (int p = 0; p < CGKQGroupData::kPanes; ++p)
        EXPECT_EQ(g->Pane(p)[pane::kCount], 0) << p;
}

TEST(DisplayGroups, GroupRecordsRoundTripAndTheCountFollowsTheSlots) {
    auto doc = Open(Write(GroupFile(), "records.kqd"));
    ASSERT_TRUE(doc);
    CGKQGroupDataManager* groups = doc->GetGroupManager();
    // The filler shows which bytes StoreGroupRecord leaves alone; a zero-filled buffer would hide
    // them.
    std::vector<BYTE> a(CGKQGroupData::kRecordSize, 0xEE);
    groups->Group(0)->Pane(1)[70] = 6;
    groups->Group(0)->StoreGroupRecord(a.data());
    EXPECT_EQ(a[40 + 76], 0xEE) << "the unused word stays as the caller has it";
    std::vector<BYTE> b = a;
    // The stored count is not believed. Applying the record counts the slots again and gets 2, and
    // storing it then writes the right number.
    kqv::PutLong(b.data() + kqv::kGroupChannelCount, 7); // a wrong count
    CGKQGroupData* target = groups->Group(5);
    target->ApplyGroupRecord(b.data());
    EXPECT_EQ(target->GetChannelCount(), 2);
    EXPECT_EQ(std::string(target->GetName()), std::string(32, 'N'));
    EXPECT_EQ(target->Pane(1)[70], 6) << "display words come from the record";
    EXPECT_EQ(target->Pane(0)[pane::kCount], 2) << "the rest is rebuilt";
    std::vector<BYTE> c(CGKQGroupData::kRecordSize, 0xEE);
    target->StoreGroupRecord(c.data());
    // The records come from groups 0 and 5 and still match byte for byte, so nothing in them
    // depends on the group's position. The untouched bytes match because both buffers started with
    // the same filler.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], c[i]) << "byte " << i;
}

TEST(DisplayGroups, DisplayWordsOutOfRangeInARecordBecomeTheDefaults) {
    auto doc = Open(Write(GroupFile(), "words.kqd"));
    ASSERT_TRUE(doc);
    CGKQGroupData* g = doc->GetGroupManager()->Group(0);
    struct Case {
        int word;
        LONG stored, want;
    };
    // A bad word falls back to its default and is not moved to the nearest valid value: grid
    // pattern 3 becomes 0, not 2, and selection 32 becomes 0, not 31.
    const Case cases[] = {
        {pane::kZoom, 0, 1},        {pane::kZoom, 3, 1},         {pane::kZoom, -20, -20},
        {pane::kZoom, 1000, 1000},  {pane::kZone, 0, 1},         {pane::kZone, 9, 1},
        {pane::kZone, 6, 6},        {pane::kGridPattern, -1, 0}, {pane::kGridPattern, 3, 0},
        {pane::kGridPattern, 2, 2}, {pane::kSelected, 32, 0},    {pane::kSelected, -1, 0},
        {pane::kSelected, 31, 31},  {pane::kStripWidth, -5, 0},  {pane::kStripWidth, 120, 120},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> record(CGKQGroupData::kRecordSize, 0);
        // Starting from a complete record of the group leaves one doubtful word per case, so the
        // result can be traced to it.
        g->StoreGroupRecord(record.data());
        const size_t panes = kqv::kGroupSlots + kqv::kSlotsPerGroup * kqv::kSlotSize;
        // The pane words follow the slots. Skipping two panes of kWords four-byte words reaches
        // pane 2, which is the one checked below.
        kqv::PutLong(record.data() + panes + pane::kWords * 4 * 2 + 4 * c.word, c.stored);
        g->ApplyGroupRecord(record.data());
        EXPECT_EQ(g->Pane(2)[c.word], c.want) << "word " << c.word << " stored " << c.stored;
    }
}

TEST(DisplayGroups, ReloadingPanesFromAFileThatCannotBeReadShowsRow3) {
    auto doc = Open(Write(GroupFile(), "reload.kqd"));
    ASSERT_TRUE(doc);
    kq::RecordingMessageBoxes boxes;
    // The hook goes in after the document is open, because Open needs the file too. Returning 0
    // lets other calls through; a nonzero code makes the named call fail with it.
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "CreateFile" ? ERROR_ACCESS_DENIED : 0;
    });
    CGKQGroupData* g = doc->GetGroupManager()->Group(0);
    EXPECT_EQ(g->ReloadPanes(), 0);
    // The hook is removed before the assertions below. A failing ASSERT leaves the test at once
    // and would otherwise pass the fault on to later tests.
    kq::SetFileFaultHook(nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "E0212\nCan't read file.");
    EXPECT_EQ(g->Pane(0)[pane::kCount], 0);
    // After a failed reload the pane is cleared, not left with old contents. Its unit is -1
    // because 0 is a valid unit.
    EXPECT_EQ(g->Pane(0)[pane::kUnit], -1);
}

TEST(DisplayGroups, FindStatusChangeFindsTheNextAlarmChangeEitherWay) {
    auto doc = Open(Write(GroupFile(), "alarms.kqd"));
    ASSERT_TRUE(doc);
    // The search reads the scans' alarm states, so the shown channels' data is loaded first.
    ASSERT_EQ(doc->LoadShownChannels(0), 1);
    CGKQGroupData* g = doc->GetGroupManager()->Group(0);
    // Pane 0 holds slot 0 (channel 1, no alarms) and slot 1 (channel 0).
    LONG* pane = g->Pane(0);
    ASSERT_EQ(pane[pane::kCount], 2);
    // Inside an alarm run the search stops at the run's edge: forward from 12 gives 19, back from
    // 15 gives 10. From 19 it goes on to the next run at 30. The run that lasts to the end stops
    // at the last scan, 39. When nothing is found, or the selection is not an entry of the pane,
    // the starting index comes back, as with 5 going back.
    const struct {
        int selected;
        LONGLONG from;
        int forward;
        LONGLONG index;
    } cases[] = {
        {1, 0, 1, 10},  {1, 12, 1, 19}, {1, 19, 1, 30}, {1, 35, 1, 36},
        {1, 37, 1, 39}, {1, 25, 0, 19}, {1, 15, 0, 10}, {1, 5, 0, 5},
        {0, 3, 1, 3},   {0, 3, 0, 3},   {5, 12, 1, 12}, {-1, 12, 0, 12},
    };
    for (const auto& c : cases) {
        pane[pane::kSelected] = c.selected;
        const KQTime t = g->FindStatusChange(c.from, 0, c.forward);
        // Scans are 100 ms apart, so index 19 is 1900 ms, expected as 1 s and 900 ms after the
        // start.
        const LONGLONG ms = c.index * 100;
        EXPECT_EQ(t.seconds, kStartSeconds + ms / 1000)
            << "selected " << c.selected << " from " << c.from
            << (c.forward ? " forward" : " back");
        EXPECT_EQ(t.milliseconds, ms % 1000) << "from " << c.from;
    }
    // A slot index of none (32) restored from a file searches nothing.
    pane[pane::kSelected] = 1;
    // The selection itself is valid here, but the entry it leads to names no slot. Used as an
    // index, 32 would be one past the last slot, so the search returns its start: scan 12, 1 s and
    // 200 ms.
    pane[pane::kSlots + 1] = pane::kNoSlot;
    const KQTime t = g->FindStatusChange(12, 0, 1);
    EXPECT_EQ(t.seconds, kStartSeconds + 1);
    EXPECT_EQ(t.milliseconds, 200);
}

TEST(DisplayGroups, ResetAllRestoresEveryDefault) {
    auto doc = Open(Write(GroupFile(), "reset.kqd"));
    ASSERT_TRUE(doc);
    CGKQGroupData* g = doc->GetGroupManager()->Group(0);
    // Reset does not go back to the group stored in the file: the name is rebuilt from the
    // position, index 0 giving "Group 01", and the slots lose their channels.
    g->ResetAll();
    EXPECT_STREQ(g->GetName(), "Group 01");
    EXPECT_EQ(g->GetChannelCount(), 0);
    EXPECT_EQ(g->SlotAt(0)->GetNumber(), -1);
    EXPECT_EQ(g->SlotAt(0)->GetChannel(), nullptr);
    EXPECT_EQ(g->SlotAt(0)->GetColour(), 0x02C0C0C0u);
    EXPECT_EQ(g->Pane(3)[pane::kColour2], 0x025C5C5C);
    EXPECT_EQ(g->Pane(3)[pane::kFactor], 1);
}

} // namespace
