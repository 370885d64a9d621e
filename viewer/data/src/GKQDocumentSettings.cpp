// The data document's side of the display-setting file (<data file>.kqv)
// and the template (default.kqt): what is filled in before a write and
// what is taken back after a read. Every value read is checked; one outside
// its range keeps the document's current value, so a damaged or crafted
// file can change only what it states validly.
#include "GKQDocument.h"

#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQMarkDataManager.h"
#include "MessageHelper.h"
#include "ViewerFrameServices.h"

#include "DisplaySettingFile.h"
#include "TemplateFile.h"

#include "platform/Folders.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace {
// Body offsets outside the groups, current form.
constexpr size_t kGraphRange = 197232, kGraphColour = 197236, kGraphComment = 197240,
                 kGraphItems = 197496, kGraphGroupBlock = 197528, kSheetRange = 197588;
// Older form.
constexpr size_t kOldGraphRange = 28, kOldGraphColour = 32, kOldGraphGroupBlock = 36,
                 kOldGraphComment = 92, kOldGraphItems = 348, kOldSheetRange = 380,
                 kOldSheetColour = 384, kOldSheetGroupBlock = 388, kOldSheetComment = 444,
                 kOldSheetItems = 700;
// Eleven 32-bit words of 4 bytes for each window placement.
constexpr size_t kPlacementSize = 44;

bool InRange(LONG value, LONG low, LONG high) {
    return value >= low && value <= high;
}

// Range, colour, group block, items and comment of one print block from the
// body; each field only when valid.
void ReadPrint(const BYTE* body, size_t range, size_t colour, size_t groupBlock, size_t items,
               size_t comment, KQPrintSettings& out) {
    const LONG r = kqv::GetLong(body + range);
    if (InRange(r, 0, 1)) out.range = r;
    const LONG c = kqv::GetLong(body + colour);
    if (InRange(c, 0, 1)) out.colour = c;
    const LONG mode = kqv::GetLong(body + groupBlock);
    // The mode and the group list after it belong together: a bad mode leaves both as they were.
    if (InRange(mode, 0, 2)) {
        out.groupMode = mode;
        std::memcpy(out.groups, body + groupBlock + 4, sizeof out.groups);
    }
    std::memcpy(out.items, body + items, sizeof out.items);
    const char* text = reinterpret_cast<const char*>(body + comment);
    // A comment is taken only when a NUL ends it within its field, which also bounds the strcpy.
    if (memchr(text, 0, KQPrintSettings::kCommentBytes)) std::strcpy(out.comment, text);
}

// Writes with the current form's offsets only; the older form is read but not produced here.
void WritePrint(BYTE* body, const KQPrintSettings& in) {
    kqv::PutLong(body + kGraphRange, in.range);
    kqv::PutLong(body + kGraphColour, in.colour);
    // Cleared first so that nothing of a longer earlier comment stays behind. The copy stops one
    // byte short, which leaves the NUL that ReadPrint asks for.
    std::memset(body + kGraphComment, 0, KQPrintSettings::kCommentBytes);
    std::memcpy(body + kGraphComment, in.comment, strnlen(in.comment, sizeof in.comment - 1));
    std::memcpy(body + kGraphItems, in.items, sizeof in.items);
    std::memset(body + kGraphGroupBlock, 0, 56);
    kqv::PutLong(body + kGraphGroupBlock, in.groupMode);
    std::memcpy(body + kGraphGroupBlock + 4, in.groups, sizeof in.groups);
}

class CDefaultViewerSettings : public CViewerSettings {
public:
    std::string GetTemplateFileUse() override { return std::string(); }
    std::string GetConversionFolder() override { return kq::CacheFolder("Conv"); }
};

CDefaultViewerSettings g_defaultSettings;
// Borrowed and may be null; ViewerSettings() then answers with the default object, so its callers
// always get a valid reference.
CViewerSettings* g_settings = nullptr;
} // namespace

// Hands back the replaced pointer, so that a caller can restore it.
CViewerSettings* SetViewerSettings(CViewerSettings* settings) {
    CViewerSettings* previous = g_settings;
    g_settings = settings;
    return previous;
}

CViewerSettings& ViewerSettings() {
    return g_settings ? *g_settings : g_defaultSettings;
}

bool KQWindowLayout::Decode(const BYTE* block) {
    // Read into a local object and taken over at the end, so a refused block leaves the present
    // layout whole.
    KQWindowLayout read;
    read.count = kqv::GetLong(block);
    if (!InRange(read.count, 0, kEntries)) return false;
    for (int i = 0; i < kEntries; ++i) {
        read.kinds[i] = kqv::GetLong(block + 4 + 4 * i);
        // Only the kinds in use are checked; slots past count may hold anything, because showing
        // the layout stops at count.
        if (i < read.count && !InRange(read.kinds[i], 0, 2)) return false;
        // The placements start at byte 16, after the count and the kinds, so the second one begins
        // at 16 + 44 = 60.
        const BYTE* p = block + 16 + kPlacementSize * i;
        // The fields are filled as one row of words. This relies on KQPlacement being eleven LONGs
        // in file order, starting with length; adding or moving a field would shift the values.
        LONG* words = &read.placements[i].length;
        for (int w = 0; w < 11; ++w)
            words[w] = kqv::GetLong(p + 4 * w);
    }
    *this = read;
    return true;
}

void KQWindowLayout::Encode(BYTE* block) const {
    // Cleared first, so bytes not written below go to the file as zeros.
    std::memset(block, 0, kBlockSize);
    kqv::PutLong(block, count);
    for (int i = 0; i < kEntries; ++i) {
        kqv::PutLong(block + 4 + 4 * i, kinds[i]);
        const LONG* words = &placements[i].length;
        for (int w = 0; w < 11; ++w)
            kqv::PutLong(block + 16 + kPlacementSize * i + 4 * w, words[w]);
    }
}

int CGKQDocument::FileExists(const char* path, const char* extension) const {
    char full[MAX_PATH];
    // A path that can't be joined within MAX_PATH is answered as not existing.
    if (!path || !JoinSettingPath(full, path, extension)) return 0;
    // The exact name: a search pattern would let '*' or '?' in a name match
    // another file.
    struct stat st {};
    // A folder with that name does not count, just a regular file.
    return ::stat(full, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

int CGKQDocument::LoadDisplaySettings(const char* path) {
    // Each way out returns 1, so missing or refused settings do not make the open fail.
    if (!path) return 1;
    if (FileExists(path, ".kqv")) {
        CDisplaySettingFile file;
        // Set before reading, so that the file can be matched with this recording and unit.
        file.SetIdentity(m_facts.measurement, m_facts.processingState, m_facts.fileNumber,
                         m_chosenUnit);
        // Settings of another file or without this unit are ignored, and the
        // template is not tried in their place.
        if (file.OpenRead(path, ".kqv") && file.ReadBody(m_chosenUnit)) {
            file.Close();
            // The saved settings hold the whole list of marks, so the present ones go first. This
            // waits until the file has been accepted; a refused one leaves the marks alone.
            if (m_marks) m_marks->ReleaseChildren();
            ApplyDisplaySettings(file);
        }
        return 1;
    }
    const std::string use = ViewerSettings().GetTemplateFileUse();
    unsigned value = 0;
    // The template is used only when the setting starts with a number other than 0: "1" goes on,
    // "0" or "yes" ends here.
    if (use.empty() || std::sscanf(use.c_str(), "%u", &value) != 1 || value == 0) return 1;
    const std::string folder = m_drive + m_folder;
    if (!FileExists(folder.c_str(), "default.kqt")) return 1;
    CTemplateFile file;
    if (file.OpenRead(folder.c_str(), "default.kqt") && file.ReadBody(0)) {
        file.Close();
        ApplyTemplate(file);
    }
    return 1;
}

// Shared by the settings and the template. The captured layout is handed back so that the caller
// decides whether it becomes the document's own.
void CGKQDocument::FillCommon(CSettingFile& file, KQWindowLayout& layout) {
    BYTE* body = file.GetBody();
    KqvDisplaySettings s;
    s.cursorA = m_cursorA;
    s.cursorB = m_cursorB;
    s.labelMode = m_labelMode;
    s.displayFormat = static_cast<LONG>(m_displayFormat);
    s.layoutMode = m_tileMode;
    s.currentGroup = m_currentGroup;
    file.SetSettings(s);
    for (int g = 0; g < CGKQGroupDataManager::kGroups; ++g)
        if (CGKQGroupData* group = m_groups->Group(g))
            group->StoreGroupRecord(body + kqv::kBodyGroups + kqv::kGroupSize * g);
    WritePrint(body, m_graphPrint);
    // In the current form the sheet's print settings have just their range in the file.
    kqv::PutLong(body + kSheetRange, m_sheetPrint.range);
    layout = KQWindowLayout();
    CaptureWindowLayout(layout);
    layout.Encode(body + kqv::kBodyWindowLayout);
}

void CGKQDocument::FillDisplaySettings(CDisplaySettingFile& file) {
    file.SetIdentity(m_facts.measurement, m_facts.processingState, m_facts.fileNumber,
                     m_chosenUnit);
    KQWindowLayout layout;
    FillCommon(file, layout);
    // What is written becomes the new reference, so CheckLayoutChanged doesn't report the same
    // windows as changed after a save.
    m_windowLayout = layout;
    std::vector<KQFileMarkR0100> records;
    if (m_marks) {
        const KQMarkClock clock = m_marks->GetClock();
        for (int n = 0; n < m_marks->GetCount(); ++n) {
            const CGKQMarkData* mark = m_marks->GetKQMark(n);
            if (!mark) break;
            // A copy of the record, with group and PC time taken from the live mark, so the file
            // gets the mark as it stands now.
            KQFileMarkR0100 record = mark->m_record;
            record.group = static_cast<SHORT>(mark->m_group);
            record.pcTime = clock.PCFromTime(mark->m_time);
            records.push_back(record);
        }
    }
    file.SetMarkRecords(records);
}

int CGKQDocument::SaveDisplaySettings(const char* path) {
    if (!path) return 0;
    CDisplaySettingFile file;
    FillDisplaySettings(file);
    return file.Write(path, ".kqv") ? 1 : 0;
}

// With cursors false, as for a template, the cursors and the select-all state stay as they are.
void CGKQDocument::ApplyCommon(CSettingFile& file, bool cursors) {
    const KqvDisplaySettings s = file.GetSettings();
    if (InRange(s.labelMode, 0, 2)) m_labelMode = s.labelMode;
    if (cursors) {
        // A cursor is taken whole or not at all.
        if (InRange(s.cursorA.milliseconds, -1, 999)) m_cursorA = s.cursorA;
        // -1 is allowed because it is the value of an erased cursor; 1000 is not a valid
        // millisecond part.
        if (InRange(s.cursorB.milliseconds, -1, 999)) m_cursorB = s.cursorB;
        m_selectAll = 0;
    }
    m_displayFormat = static_cast<DWORD>(s.displayFormat);
    if (InRange(s.layoutMode, 0, 2)) m_tileMode = s.layoutMode;
    const BYTE* body = file.GetBody();
    // The two forms keep their fields at different places, and the older one has a full print
    // block for the sheet as well.
    if (file.GetCheckedType() == kqv::kTypeOlderSetting) {
        ReadPrint(body, kOldGraphRange, kOldGraphColour, kOldGraphGroupBlock, kOldGraphItems,
                  kOldGraphComment, m_graphPrint);
        ReadPrint(body, kOldSheetRange, kOldSheetColour, kOldSheetGroupBlock, kOldSheetItems,
                  kOldSheetComment, m_sheetPrint);
    } else {
        ReadPrint(body, kGraphRange, kGraphColour, kGraphGroupBlock, kGraphItems, kGraphComment,
                  m_graphPrint);
        const LONG sheetRange = kqv::GetLong(body + kSheetRange);
        if (InRange(sheetRange, 0, 1)) m_sheetPrint.range = sheetRange;
    }
    // Must name an existing group, since it is later used to look one up.
    if (InRange(s.currentGroup, 0, CGKQGroupDataManager::kGroups - 1))
        m_currentGroup = s.currentGroup;
    for (int g = CGKQGroupDataManager::kGroups - 1; g >= 0; --g)
        if (CGKQGroupData* group = m_groups->Group(g))
            group->ApplyGroupRecord(file.GetGroupRecord(g));
    // The older form has no window layout: the document's stays.
    if (file.GetCheckedType() != kqv::kTypeOlderSetting)
        m_windowLayout.Decode(body + kqv::kBodyWindowLayout);
}

void CGKQDocument::ApplyDisplaySettings(CDisplaySettingFile& file) {
    const DWORD type = file.GetCheckedType();
    // A file of any other type changes nothing.
    if (type != kqv::kTypeSetting && type != kqv::kTypeOlderSetting) return;
    ApplyCommon(file, true);
    // Held in a local vector, because the pointer passed on is valid only while it lives.
    const std::vector<KQFileMarkR0100> records = file.GetMarkRecords();
    ApplySavedMarks(records.data(), static_cast<int>(records.size()));
}

// Adds to what is there, so LoadDisplaySettings empties the manager before it comes here. No
// records may arrive as a null pointer.
void CGKQDocument::ApplySavedMarks(const KQFileMarkR0100* records, int count) {
    if (!m_marks || !records) return;
    const KQMarkClock clock = m_marks->GetClock();
    for (int i = 0; i < count; ++i) {
        const KQFileMarkR0100& record = records[i];
        const KQTime time = clock.TimeFromPC(record.pcTime);
        // Widened without sign, as in ReloadFileMarks, so a set top bit doesn't spread.
        m_marks->AddMark(record.group, time.seconds, time.milliseconds, record.text, record.colour,
                         static_cast<unsigned short>(record.flags));
    }
}

void CGKQDocument::FillTemplate(CTemplateFile& file) {
    // Needed by FillCommon only; saving a template leaves the document's reference layout alone.
    KQWindowLayout layout;
    FillCommon(file, layout);
    // A template holds no marks; its cursors are written but never applied.
    kqv::PutLong(file.GetBody() + kqv::kBodyMarkCount, 0);
}

void CGKQDocument::ApplyTemplate(CTemplateFile& file) {
    if (file.GetCheckedType() != kqv::kTypeTemplate) return;
    ApplyCommon(file, false);
}

void CGKQDocument::OnSaveTemplate() {
    CTemplateFile file;
    FillTemplate(file);
    // The template lies in the data file's folder, where LoadDisplaySettings looks for it, so the
    // files of one folder share it.
    const std::string folder = m_drive + m_folder;
    if (!file.Write(folder.c_str(), "default.kqt"))
        ViewerFrameServices().ShowMessage(kMsgCantWriteFile, nullptr);
}

void CGKQDocument::OnApplyFileDisplaySettings() {
    CFilacio access;
    // Opened before anything is reset: if the data file can't be read, the groups keep their
    // settings.
    if (access.openReadFileInfo(m_fullPath.c_str()) != 0) return;
    for (int g = CGKQGroupDataManager::kGroups - 1; g >= 0; --g)
        if (CGKQGroupData* group = m_groups->Group(g)) group->ResetAll();
    const int rebuilt = LoadGroups(access);
    // Runs even when nothing was rebuilt, because the groups have already been reset above.
    RefreshAllGroups();
    access.close();
    if (!rebuilt) return;
    // The groups have just been built anew, so the current number is worked out again before its
    // channels are loaded.
    m_currentGroup = FindGroupWithChannels(m_currentGroup);
    SetModifiedFlag(TRUE);
    // The windows are told only if the channels could be loaded; the document counts as modified
    // either way.
    if (LoadShownChannels(0)) NotifyChildren(10, nullptr);
}

std::string CGKQDocument::SaveConversionDisplaySettings() {
    const std::string folder = ViewerSettings().GetConversionFolder();
    if (folder.empty()) return std::string();
    // Joined without a separator, so the folder must end with one. The returned name has the same
    // .kqv that SaveDisplaySettings adds, and a failed write gives an empty string.
    const std::string path = folder + m_fileName;
    return SaveDisplaySettings(path.c_str()) ? path + ".kqv" : std::string();
}
