// The data document's display-setting file (.kqv) and template
// (default.kqt): what a save keeps, what a load takes back, which files are
// ignored, and that values out of range never replace the document's.
#include "DisplaySettingFile.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQMarkDataManager.h"
#include "ModelFixture.h"
#include "TemplateFile.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

using namespace modeltest;

namespace {

// Tests how a document's display settings travel through the .kqv file beside its data file and
// through the default.kqt template. SetUp writes a small data file into a folder of the test's
// own; OpenDoc loads it and applies whatever settings lie there, so a test saves from one document
// and checks a second one opened afterwards. Change and ExpectChanged are the two halves of that
// round trip. Other tests build or patch the bytes of a setting file, or make its writing fail.
// The services and settings objects stand in for the viewer's own while a test runs and put the
// previous ones back at its end.
class RecordingServices : public CViewerFrameServices {
public:
    RecordingServices() { m_previous = SetViewerFrameServices(this); }
    ~RecordingServices() override { SetViewerFrameServices(m_previous); }
    int ShowMessage(int row, const char*) override {
        rows.push_back(row);
        return 1;
    }
    CStatusDisplay* GetStatusDisplay() override { return nullptr; }
    void ShowStatusText(const char*) override {}
    std::vector<int> rows;

private:
    CViewerFrameServices* m_previous;
};

// Installs itself on construction and restores the previous settings on destruction, so instances
// must end in the reverse order of their making. Both strings start empty, which leaves the
// template out of use.
class TestSettings : public CViewerSettings {
public:
    TestSettings() { m_previous = SetViewerSettings(this); }
    ~TestSettings() override { SetViewerSettings(m_previous); }
    std::string GetTemplateFileUse() override { return templateUse; }
    std::string GetConversionFolder() override { return conversionFolder; }
    std::string templateUse;
    std::string conversionFolder;

private:
    CViewerSettings* m_previous;
};

// A file that can't be opened gives an empty vector, the same as an empty file, so callers that
// compare contents first check that there are some.
std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites in place and does not check the range: the whole LONG from at must lie within bytes.
void PutLongAt(std::vector<char>& bytes, size_t at, LONG value) {
    kqv::PutLong(reinterpret_cast<BYTE*>(bytes.data() + at), value);
}

class SettingsTest : public ::testing::Test {
protected:
    // The GUID byte and file number 4242 form the identity that setting files must match; tests
    // that build a CDisplaySettingFile repeat the number. The folder carries the test's name, so
    // tests don't see each other's files, and what an earlier run left is removed, since a stale
    // .kqv or template would be applied by the first OpenDoc.
    void SetUp() override {
        kqfixture::File f = ChannelsFile(40, 20);
        f.guid[0] = 7;
        f.fileNumber = 4242;
        m_file = f;
        folder = TempPath(
            "settings_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/");
        std::remove((folder + "default.kqt").c_str());
        std::remove((folder + "run.kqd.kqv").c_str());
        CreateDirectory(folder.c_str(), nullptr);
        path = WriteAs(f, "run.kqd");
    }
    // Writing a name again replaces the data file only; a .kqv beside it stays.
    std::string WriteAs(const kqfixture::File& f, const std::string& name) {
        const std::string p = folder + name;
        DWORD error = 0;
        EXPECT_EQ(kqfixture::WriteThroughFilacio(f, p, &error), 0) << error;
        return p;
    }
    // The document as the open sequence leaves it, with settings applied.
    std::unique_ptr<CGKQDocument> OpenDoc(int unit = 0, const std::string& p = "") {
        auto doc = std::make_unique<CGKQDocument>(nullptr);
        const std::string file = p.empty() ? path : p;
        EXPECT_EQ(doc->LoadDataFile(file.c_str()), 1);
        // Must come before the settings are loaded, because a setting file keeps a block for each
        // unit and the chosen unit picks the block.
        doc->m_chosenUnit = unit;
        doc->LoadDisplaySettings(file.c_str());
        return doc;
    }
    // Changes every kind of setting away from its default.
    static void Change(CGKQDocument& doc) {
        // Each value differs from what a freshly opened document holds, so a setting that is not
        // restored shows up in ExpectChanged. The two functions have to be kept in step.
        doc.m_labelMode = 2;
        doc.m_cursorA = {kStartSeconds + 1, 300};
        doc.m_cursorB = {kStartSeconds + 1, 700};
        doc.m_displayFormat = 0x10012;
        doc.m_tileMode = 1;
        doc.m_currentGroup = 1;
        doc.m_graphPrint.range = 1;
        doc.m_graphPrint.colour = 0;
        doc.m_graphPrint.groupMode = 2;
        doc.m_graphPrint.groups[3] = 0;
        std::strcpy(doc.m_graphPrint.comment, "line 4");
        doc.m_sheetPrint.range = 1;
        doc.m_windowLayout.count = 1;
        doc.m_windowLayout.kinds[0] = 1;
        doc.m_windowLayout.placements[0].right = 640;
        doc.GetGroupManager()->Group(1)->SetName("Pressures");
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_EQ(doc.GetMarkManager()->AddMark(-1, kStartSeconds + 1, 200, "valve", 255, 1), 0);
    }
    static void ExpectChanged(CGKQDocument& doc, bool cursorsAndMarks) {
        EXPECT_EQ(doc.m_labelMode, 2);
        EXPECT_EQ(doc.m_displayFormat, 0x10012u);
        EXPECT_EQ(doc.m_tileMode, 1);
        EXPECT_EQ(doc.m_currentGroup, 1);
        EXPECT_EQ(doc.m_graphPrint.range, 1);
        EXPECT_EQ(doc.m_graphPrint.colour, 0);
        EXPECT_EQ(doc.m_graphPrint.groupMode, 2);
        EXPECT_EQ(doc.m_graphPrint.groups[3], 0);
        EXPECT_STREQ(doc.m_graphPrint.comment, "line 4");
        EXPECT_EQ(doc.m_sheetPrint.range, 1);
        EXPECT_EQ(doc.m_windowLayout.count, 1);
        EXPECT_EQ(doc.m_windowLayout.kinds[0], 1);
        EXPECT_EQ(doc.m_windowLayout.placements[0].right, 640);
        EXPECT_STREQ(doc.GetGroupManager()->Group(1)->GetName(), "Pressures");
        CGKQMarkDataManager* marks = doc.GetMarkManager();
        // The template carries neither cursors nor marks: after it the cursors keep -1 ms, their
        // unset value, and the document has no mark.
        if (cursorsAndMarks) {
            EXPECT_EQ(doc.m_cursorA.seconds, kStartSeconds + 1);
            EXPECT_EQ(doc.m_cursorA.milliseconds, 300);
            EXPECT_EQ(doc.m_cursorB.milliseconds, 700);
            ASSERT_EQ(marks->GetCount(), 1);
            EXPECT_EQ(marks->GetKQMark(0)->m_time.seconds, kStartSeconds + 1);
            EXPECT_EQ(marks->GetKQMark(0)->m_time.milliseconds, 200);
            EXPECT_STREQ(marks->GetKQMark(0)->GetText(), "valve");
        } else {
            EXPECT_EQ(doc.m_cursorA.milliseconds, -1);
            EXPECT_EQ(doc.m_cursorB.milliseconds, -1);
            EXPECT_EQ(marks->GetCount(), 0);
        }
    }

    // Members of the fixture outlive the documents local to a test body, so a document can still
    // reach both objects while it is destroyed.
    RecordingServices services;
    TestSettings settings;
    kqfixture::File m_file;
    std::string folder;
    std::string path;
};

TEST_F(SettingsTest, SaveThenOpenRestoresTheWholeStateAndReplacesTheFilesMarks) {
    auto doc = OpenDoc();
    Change(*doc);
    doc->SaveDocument();
    // A failed save reports itself through ShowMessage, so no recorded row means that none was
    // reported.
    EXPECT_TRUE(services.rows.empty());
    auto again = OpenDoc();
    ExpectChanged(*again, true);
}

TEST_F(SettingsTest, UnitsOfOneFileShareItsSettingFile) {
    // Saved out of order on purpose: the file lists its units ascending, 1, 3, 5, and each save
    // must keep the blocks already there.
    for (int unit : {5, 1, 3}) {
        auto doc = OpenDoc(unit);
        // Group and label mode together tell the blocks apart: unit 3 gets label mode 1, the other
        // two get 2.
        doc->m_labelMode = unit == 3 ? 1 : 2;
        doc->m_currentGroup = unit;
        ASSERT_EQ(doc->SaveDisplaySettings(path.c_str()), 1);
    }
    CDisplaySettingFile file;
    auto doc = OpenDoc();
    // The identity has to be set before OpenRead, which checks the file against it.
    file.SetIdentity(doc->m_facts.measurement, 0, 4242, 3);
    ASSERT_TRUE(file.OpenRead(path.c_str(), ".kqv"));
    ASSERT_EQ(file.GetUnitCount(), 3);
    EXPECT_EQ(file.GetUnit(0), 1);
    EXPECT_EQ(file.GetUnit(1), 3);
    EXPECT_EQ(file.GetUnit(2), 5);
    file.Close();
    for (int unit : {1, 3, 5}) {
        auto shown = OpenDoc(unit);
        EXPECT_EQ(shown->m_currentGroup, unit) << unit;
        EXPECT_EQ(shown->m_labelMode, unit == 3 ? 1 : 2) << unit;
    }
    // A unit without a block takes nothing, not even the template.
    settings.templateUse = "1";
    doc->OnSaveTemplate();
    EXPECT_EQ(OpenDoc(7)->m_currentGroup, 0);
}

TEST_F(SettingsTest, SettingsOfAnotherFileAreIgnoredAndTheTemplateIsNotTried) {
    struct Case {
        const char* what;
        std::function<void(kqfixture::File&)> change;
    };
    // Each case changes one part of the identity and leaves the others equal, so each part is
    // shown to be enough for a refusal.
    const Case cases[] = {
        {"GUID", [](kqfixture::File& f) { f.guid[0] = 8; }},
        {"file number", [](kqfixture::File& f) { f.fileNumber = 4243; }},
        {"sync word", [](kqfixture::File& f) { f.processing = 1; }},
    };
    settings.templateUse = "1";
    auto source = OpenDoc();
    // Label mode names the source of the settings: 1 is the template, 2 the other file's .kqv, 0
    // the document's default.
    source->m_labelMode = 1;
    source->OnSaveTemplate();
    for (const Case& c : cases) {
        kqfixture::File other = m_file;
        c.change(other);
        const std::string otherPath = WriteAs(other, "other.kqd");
        auto doc = OpenDoc(0, otherPath);
        doc->m_labelMode = 2;
        // Saved under the path of run.kqd but with the other document's identity, so the next
        // OpenDoc finds a .kqv that is not its own.
        ASSERT_EQ(doc->SaveDisplaySettings(path.c_str()), 1) << c.what;
        // 0 rules out both sources: a .kqv that is present but refused still keeps the template
        // from being used.
        EXPECT_EQ(OpenDoc()->m_labelMode, 0) << c.what;
    }
    std::remove((path + ".kqv").c_str());
    EXPECT_EQ(OpenDoc()->m_labelMode, 1) << "the template without a .kqv";
}

TEST_F(SettingsTest, TheOlderFormIsAppliedAndReplacedAtTheNextSave) {
    auto doc = OpenDoc();
    CDisplaySettingFile older;
    // Same identity as run.kqd, or the reader would ignore the file before it came to the older
    // body.
    older.SetIdentity(doc->m_facts.measurement, 0, 4242, 0);
    older.FillOlderHeader();
    std::vector<char> bytes(reinterpret_cast<char*>(older.GetHeader()),
                            reinterpret_cast<char*>(older.GetHeader()) + kqv::kHeaderSize);
    // Everything not set below stays zero. The offsets count from the start of the body, which
    // follows the header directly in this form.
    std::vector<char> body(kqv::kOlderBodySize, 0);
    PutLongAt(body, 16, 1);  // label mode
    PutLongAt(body, 28, 1);  // graph print range
    PutLongAt(body, 380, 1); // sheet print range
    PutLongAt(body, 736, 2); // current group
    // The groups start at 740, right after the current group's LONG at 736, and a group begins
    // with its name. Six bytes take in the terminating zero.
    std::memcpy(body.data() + 740 + 2 * kqv::kGroupSize, "Older", 6);
    bytes.insert(bytes.end(), body.begin(), body.end());
    WriteAll(path + ".kqv", bytes);

    doc = OpenDoc();
    EXPECT_EQ(doc->m_labelMode, 1);
    EXPECT_EQ(doc->m_graphPrint.range, 1);
    EXPECT_EQ(doc->m_sheetPrint.range, 1);
    EXPECT_EQ(doc->m_currentGroup, 2);
    EXPECT_STREQ(doc->GetGroupManager()->Group(2)->GetName(), "Older");
    ASSERT_EQ(doc->SaveDisplaySettings(path.c_str()), 1);
    CDisplaySettingFile current;
    current.SetIdentity(doc->m_facts.measurement, 0, 4242, 0);
    ASSERT_TRUE(current.OpenRead(path.c_str(), ".kqv"));
    EXPECT_EQ(current.GetCheckedType(), kqv::kTypeSetting);
    current.Close();
    // The group chosen in the older form survives the rewrite into the current one.
    EXPECT_EQ(OpenDoc()->m_currentGroup, 2);
}

TEST_F(SettingsTest, PathsAtTheLimitAndNamesWithPatternCharacters) {
    auto doc = OpenDoc();
    ASSERT_EQ(doc->SaveDisplaySettings(path.c_str()), 1);
    // The same file named by 255 and by 256 characters: with ".kqv" the
    // second reaches 260 and is neither looked for nor written.
    // folder + "./" repeated (and one extra '/' when needed) + "run.kqd".
    const size_t room = 255 - folder.size() - std::strlen("run.kqd");
    // Pads without leaving the folder. With a folder of 40 characters room is 255 - 40 - 7 = 208,
    // or 104 times "./"; with 41 it is 207, one '/' and 103 times "./". The folder may have at
    // most 248 characters, as room is unsigned and would wrap.
    std::string fits = folder + (room % 2 ? "/" : "");
    for (size_t k = 0; k < room / 2; ++k)
        fits += "./";
    fits += "run.kqd";
    ASSERT_EQ(fits.size(), 255u) << fits;
    EXPECT_EQ(doc->FileExists(fits.c_str(), ".kqv"), 1);
    // One more '/' after the folder still names the same existing file, so only the length can
    // make the calls below return 0.
    const std::string over = folder + "/" + fits.substr(folder.size());
    ASSERT_EQ(over.size(), 256u);
    EXPECT_EQ(doc->FileExists(over.c_str(), ".kqv"), 0);
    EXPECT_EQ(doc->SaveDisplaySettings(over.c_str()), 0);
    // A name is the name, never a pattern.
    EXPECT_EQ(doc->FileExists(folder.c_str(), "ru?.kqd"), 0);
    EXPECT_EQ(doc->FileExists(folder.c_str(), "*.kqd"), 0);
    EXPECT_EQ(doc->FileExists(folder.c_str(), "run.kqd"), 1);
    EXPECT_EQ(doc->FileExists(folder.c_str(), ""), 0) << "a folder is no file";
}

TEST_F(SettingsTest, TheTemplateIsReadOnlyWhenInUseAndRestoresNoCursorsOrMarks) {
    auto doc = OpenDoc();
    Change(*doc);
    // Only the template is written. A .kqv from SaveDocument would be taken first and hide whether
    // the template was read.
    doc->OnSaveTemplate();
    EXPECT_TRUE(services.rows.empty());
    // Only "1" puts the template in use; an empty, zero or unknown value leaves the defaults.
    for (const char* use : {"", "0", "x"}) {
        settings.templateUse = use;
        EXPECT_EQ(OpenDoc()->m_labelMode, 0) << '"' << use << '"';
    }
    settings.templateUse = "1";
    ExpectChanged(*OpenDoc(), false);
}

TEST_F(SettingsTest, AFailedWriteLeavesTheOldFilesWhole) {
    auto doc = OpenDoc();
    doc->OnSaveTemplate();
    doc->SaveDocument();
    const std::vector<char> oldTemplate = ReadAll(folder + "default.kqt");
    const std::vector<char> oldSettings = ReadAll(path + ".kqv");
    ASSERT_FALSE(oldTemplate.empty());
    ASSERT_FALSE(oldSettings.empty());
    // Without new values a completed write could produce the same bytes as before and pass
    // unnoticed.
    Change(*doc);
    int writes = 0;
    // The hook returns the error a call should fail with, or 0 to let it through. The count rises
    // only for WriteFile, because && stops at other calls: write 1 passes and write 2 fails with a
    // full disk.
    kq::SetFileFaultHook([&](const char* call, const char*) -> DWORD {
        // The second write of each file: half-way.
        return std::strcmp(call, "WriteFile") == 0 && ++writes % 2 == 0 ? ERROR_DISK_FULL : 0;
    });
    doc->OnSaveTemplate();
    // Starts the count again so that the setting file, too, fails at its second write, however
    // many the template took.
    writes = 0;
    doc->SaveDocument();
    // The hook refers to the local counter, so it must be gone before the test returns.
    kq::SetFileFaultHook(nullptr);
    // One message for each failed save, and no more.
    EXPECT_EQ(services.rows, (std::vector<int>{kMsgCantWriteFile, kMsgCantWriteFile}));
    EXPECT_EQ(ReadAll(folder + "default.kqt"), oldTemplate);
    EXPECT_EQ(ReadAll(path + ".kqv"), oldSettings);
}

TEST_F(SettingsTest, ValuesOutOfRangeKeepTheDocumentsOwn) {
    auto doc = OpenDoc();
    Change(*doc);
    doc->SaveDocument();
    const std::vector<char> good = ReadAll(path + ".kqv");
    // Offsets in the cases count from here, 4 bytes past the end of the header.
    constexpr size_t body = kqv::kHeaderSize + 4;
    struct Case {
        const char* what;
        size_t at;
        LONG value;
        std::function<void(CGKQDocument&)> expect;
    };
    // The expected values are those of a fresh document, not the saved ones: the file holds label
    // mode 2, the case writes 3, and the document must show 0. A bad window kind drops the whole
    // layout, so its count is 0.
    const Case cases[] = {
        {"label mode", 16, 3, [](CGKQDocument& d) { EXPECT_EQ(d.m_labelMode, 0); }},
        {"layout mode", 24, -1, [](CGKQDocument& d) { EXPECT_EQ(d.m_tileMode, 0); }},
        {"cursor ms", 4, 1000, [](CGKQDocument& d) { EXPECT_EQ(d.m_cursorA.milliseconds, -1); }},
        {"print range", 197232, 2, [](CGKQDocument& d) { EXPECT_EQ(d.m_graphPrint.range, 0); }},
        {"print colour", 197236, -1, [](CGKQDocument& d) { EXPECT_EQ(d.m_graphPrint.colour, 1); }},
        {"group mode", 197528, 3, [](CGKQDocument& d) { EXPECT_EQ(d.m_graphPrint.groupMode, 0); }},
        {"sheet range", 197588, 7, [](CGKQDocument& d) { EXPECT_EQ(d.m_sheetPrint.range, 0); }},
        {"layout count", 197596, 4, [](CGKQDocument& d) { EXPECT_EQ(d.m_windowLayout.count, 0); }},
        {"layout kind", 197600, 3, [](CGKQDocument& d) { EXPECT_EQ(d.m_windowLayout.count, 0); }},
        {"unterminated comment", 0, 0,
         [](CGKQDocument& d) { EXPECT_STREQ(d.m_graphPrint.comment, ""); }},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes = good;
        // An offset of 0 marks the comment case, which can't be made with one LONG: 256 bytes from
        // 197240, just behind the colour at 197236, are filled so that no terminating zero is
        // left.
        if (c.at)
            PutLongAt(bytes, body + c.at, c.value);
        else
            std::memset(bytes.data() + body + 197240, 'c', 256);
        WriteAll(path + ".kqv", bytes);
        auto read = OpenDoc();
        SCOPED_TRACE(c.what);
        c.expect(*read);
        // The rest of the file still applies.
        EXPECT_STREQ(read->GetGroupManager()->Group(1)->GetName(), "Pressures");
    }
    // A current group outside 0..49 makes the reader refuse the whole block.
    std::vector<char> bytes = good;
    // 50 is the first value past the range. The valid label mode 2 in the same block is lost too,
    // unlike in the cases above, where only the bad setting falls back.
    PutLongAt(bytes, body + 28, 50);
    WriteAll(path + ".kqv", bytes);
    auto refused = OpenDoc();
    EXPECT_EQ(refused->m_currentGroup, 0);
    EXPECT_EQ(refused->m_labelMode, 0);
}

TEST_F(SettingsTest, SavedMarksComeBackThroughTheClockRatio) {
    auto doc = OpenDoc();
    // Offsets from kStartPC are divided by this ratio to give milliseconds after kStartSeconds.
    doc->m_clockRatio = 2.0;
    KQFileMarkR0100 records[2] = {};
    records[0].flags = 1;
    records[0].pcTime = kStartPC + 3001; // 1500.5 ms: rounds to 1501
    // Fills the text field without a terminating zero; the mark keeps 15 characters and ends them
    // itself.
    std::memcpy(records[0].text, "0123456789abcdef", 16);
    records[1].flags = 1;
    records[1].group = 4;
    // 200 / 2.0 is 100 ms, earlier than the first record, so this one becomes mark 0: marks are
    // ordered by time, not by their place in the array.
    records[1].pcTime = kStartPC + 200;
    doc->ApplySavedMarks(records, 2);
    CGKQMarkDataManager* marks = doc->GetMarkManager();
    ASSERT_EQ(marks->GetCount(), 2);
    EXPECT_EQ(marks->GetKQMark(0)->m_time.seconds, kStartSeconds);
    EXPECT_EQ(marks->GetKQMark(0)->m_time.milliseconds, 100);
    EXPECT_EQ(marks->GetKQMark(0)->m_group, 4);
    EXPECT_EQ(marks->GetKQMark(1)->m_time.seconds, kStartSeconds + 1);
    EXPECT_EQ(marks->GetKQMark(1)->m_time.milliseconds, 501);
    EXPECT_STREQ(marks->GetKQMark(1)->GetText(), "0123456789abcde");
}

TEST_F(SettingsTest, FileDisplaySettingsRebuildTheGroups) {
    auto doc = OpenDoc();
    CGKQGroupData* group = doc->GetGroupManager()->Group(0);
    // A copy, because the name inside the group is overwritten by the next line.
    const std::string original = group->GetName();
    group->SetName("Edited");
    doc->OnApplyFileDisplaySettings();
    // The group pointer is used again after the rebuild, so the test relies on the manager
    // refilling its group objects instead of replacing them.
    EXPECT_EQ(group->GetName(), original);
    EXPECT_TRUE(group->HasChannels());
}

TEST_F(SettingsTest, ConversionSettingsGoToTheConversionFolder) {
    auto doc = OpenDoc();
    doc->m_labelMode = 1;
    settings.conversionFolder = folder + "conv/";
    CreateDirectory(settings.conversionFolder.c_str(), nullptr);
    const std::string written = doc->SaveConversionDisplaySettings();
    // The name is the conversion folder, the data file's own name and ".kqv"; the data file's
    // folder is left out.
    EXPECT_EQ(written, folder + "conv/run.kqd.kqv");
    EXPECT_EQ(doc->FileExists(written.c_str(), ""), 1);
    settings.conversionFolder = folder + "missing/";
    // A folder that does not exist is not created: the save fails and returns an empty name.
    EXPECT_EQ(doc->SaveConversionDisplaySettings(), "");
}

} // namespace
