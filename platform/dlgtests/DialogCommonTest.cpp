// The file and colour dialogs answered by the modal script: chosen paths go
// through the dialog's checks, the child template area, and what was shown.
#include "GuiFixture.h"

#include "dialogs/dialog_ids.h"
#include "platform/CommonDialogs.h"
#include "platform/Flavour.h"
#include "platform/ModalHooks.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

class DialogCommonTest : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        char tmpl[] = "/tmp/kqdlgXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        std::system(("rm -rf '" + m_dir + "'").c_str());
        GuiFixture::TearDown();
    }
    std::string Make(const std::string& name) {
        std::string path = m_dir + "/" + name;
        std::ofstream(path) << "x";
        return path;
    }
    std::string m_dir;
};

constexpr const char* kFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";

TEST_F(DialogCommonTest, ScriptedPathsPassTheDialogChecks) {
    std::string existing = Make("data.txt");
    struct Case {
        BOOL open;
        DWORD flags;
        std::vector<std::string> answers; // "" cancels
        std::vector<int> boxAnswers;
        INT_PTR result;
        std::string path;
        size_t boxes;
    };
    std::vector<Case> cases = {
        // Open an existing file.
        {TRUE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, {existing}, {}, IDOK, existing, 0},
        // A missing file is refused with a box; the next answer is taken.
        {TRUE, OFN_FILEMUSTEXIST, {m_dir + "/missing.txt", existing}, {}, IDOK, existing, 1},
        // Without the flag a missing file may be opened.
        {TRUE, OFN_HIDEREADONLY, {m_dir + "/new.txt"}, {}, IDOK, m_dir + "/new.txt", 0},
        // The default extension completes a bare name.
        {FALSE, OFN_OVERWRITEPROMPT, {m_dir + "/report"}, {}, IDOK, m_dir + "/report.txt", 0},
        // Replacing a file needs a yes; no keeps the dialog open.
        {FALSE,
         OFN_OVERWRITEPROMPT,
         {existing, m_dir + "/other.txt"},
         {IDNO},
         IDOK,
         m_dir + "/other.txt",
         1},
        {FALSE, OFN_OVERWRITEPROMPT, {existing}, {IDYES}, IDOK, existing, 1},
        {FALSE, 0, {existing}, {}, IDOK, existing, 0},
        // Cancel, and a refused path with no answer left.
        {TRUE, 0, {""}, {}, IDCANCEL, "start.txt", 0},
        {TRUE, OFN_FILEMUSTEXIST, {m_dir + "/missing.txt"}, {}, IDCANCEL, "start.txt", 1},
    };
    for (const Case& c : cases) {
        kq::RecordingMessageBoxes boxes(c.boxAnswers);
        kq::ScriptedModals script;
        for (const std::string& a : c.answers) {
            if (a.empty())
                script.CancelFile();
            else
                script.File(a);
        }
        CFileDialog dlg(c.open, "txt", "start.txt", c.flags, kFilter, &Host());
        EXPECT_EQ(dlg.DoModal(), c.result) << c.path;
        EXPECT_EQ(dlg.GetPathName().str(), c.path);
        EXPECT_EQ(boxes.Shown().size(), c.boxes) << c.path;
        ASSERT_EQ(script.Shown().size(), 1u);
        kq::ModalShown shown = script.Shown()[0];
        EXPECT_EQ(shown.kind, c.open ? kq::ModalKind::OpenFile : kq::ModalKind::SaveFile);
        EXPECT_EQ(shown.filter, kFilter);
        EXPECT_EQ(shown.initialName, "start.txt");
        EXPECT_EQ(shown.defaultExt, "txt");
        EXPECT_EQ(shown.caption, c.open ? "Open" : "Save As");
        EXPECT_EQ(shown.result, c.result);
        if (c.result == IDOK) {
            EXPECT_STREQ(dlg.m_ofn.lpstrFile, c.path.c_str());
            EXPECT_EQ(shown.path, c.path);
        }
    }
}

// Names in each build's code page through Open and Save As: a name the
// code page holds opens whole (the existence checks see the file under its
// real name), and one it cannot hold, arriving as '?', is refused as an
// invalid name, never taken as another file.
TEST_F(DialogCommonTest, NamesOpenWholeOrAreRefused) {
    struct Case {
        kq::BuildFlavour flavour;
        const char* name; // in the build's code page
        bool valid;
    } cases[] = {
        {kq::BuildFlavour::English, "Donn\xE9\x65s \xE9t\xE9.kqd", true},   // Données été
        {kq::BuildFlavour::Japanese, "\x83\x66\x81\x5B\x83\x5E.kqd", true}, // データ
        {kq::BuildFlavour::Japanese, "\x91\xAA\x92\xE8.kqd", true},         // 測定
        {kq::BuildFlavour::Japanese, "\x83\x5C\x83\x74\x83\x67.kqd", true}, // ソフト: trail '\\'
        {kq::BuildFlavour::Japanese, "\x95\x5C.kqd", true},                 // 表
        {kq::BuildFlavour::Japanese, "\x83\x7C\x81\x5B\x83\x67.kqd", true}, // ポート: trail '|'
        {kq::BuildFlavour::Japanese, "?.kqd", false},     // what "ü" becomes in code page 932
        {kq::BuildFlavour::English, "?.kqd", false},      // what "測" becomes in code page 1252
        {kq::BuildFlavour::Japanese, "a\x80.kqd", false}, // a byte code page 932 leaves undefined
    };
    for (const Case& c : cases) {
        kq::SetBuildFlavour(c.flavour);
        SCOPED_TRACE(kq::ToUtf8(c.name));
        const std::string path = m_dir + "/" + c.name;
        if (c.valid) std::ofstream(kq::NativePath(path.c_str())) << "x";
        std::ofstream(m_dir + "/other.kqd") << "x";
        const std::string other = m_dir + "/other.kqd";
        {
            kq::RecordingMessageBoxes boxes;
            kq::ScriptedModals script;
            script.File(path).File(other);
            CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kFilter, &Host());
            ASSERT_EQ(dlg.DoModal(), IDOK);
            EXPECT_EQ(dlg.GetPathName().str(), c.valid ? path : other);
            EXPECT_EQ(boxes.Shown().size(), c.valid ? 0u : 1u);
        }
        {
            // Save As over the same name asks before replacing a real file.
            const std::string fresh = m_dir + "/fresh.kqd";
            kq::RecordingMessageBoxes boxes({IDYES});
            kq::ScriptedModals script;
            script.File(path).File(fresh);
            CFileDialog dlg(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT, kFilter, &Host());
            ASSERT_EQ(dlg.DoModal(), IDOK);
            EXPECT_EQ(dlg.GetPathName().str(), c.valid ? path : fresh);
            ASSERT_EQ(boxes.Shown().size(), 1u);
            if (!c.valid) {
                EXPECT_NE(boxes.Shown()[0].text.find(
                              c.flavour == kq::BuildFlavour::Japanese
                                  ? kq::FromUtf8("ファイル名が正しくありません。", 932)
                                  : std::string("not valid")),
                          std::string::npos);
            }
        }
    }
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

// Paths of 259 bytes fit the dialog's buffer of 260; one byte more is
// refused as too long, never cut into another name.
TEST_F(DialogCommonTest, APathOneByteTooLongIsRefusedWhole) {
    for (size_t length : {size_t{259}, size_t{260}}) {
        SCOPED_TRACE(length);
        const std::string stem = m_dir + "/";
        const std::string path = stem + std::string(length - stem.size() - 4, 'n') + ".kqd";
        ASSERT_EQ(path.size(), length);
        std::ofstream(path) << "x";
        kq::RecordingMessageBoxes boxes;
        kq::ScriptedModals script;
        script.File(path);
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kFilter, &Host());
        EXPECT_EQ(dlg.DoModal(), length < MAX_PATH ? IDOK : IDCANCEL);
        if (length < MAX_PATH) {
            EXPECT_EQ(dlg.GetPathName().str(), path);
        }
        EXPECT_EQ(boxes.Shown().size(), length < MAX_PATH ? 0u : 1u);
    }
}

// The filter string of the Japanese viewer: "ポ" (0x83 0x7C) and "ソ" (0x83
// 0x5C) hold a '|' and a '\\' as trail bytes, which separate nothing.
TEST(FileFilter, TrailBytesNeverSplitAFilter) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    const std::string report = kq::FromUtf8("レポートファイル(*.rpz)", 932);
    const std::string soft = kq::FromUtf8("ソフト表(*.kqd)", 932);
    const std::string bar = report + "|*.rpz|" + soft + "|*.kqd;*.kqs|All (*.*)|*.*||";
    const auto pairs = kq::ParseFileFilter(bar);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], std::make_pair(report, std::string("*.rpz")));
    EXPECT_EQ(pairs[1], std::make_pair(soft, std::string("*.kqd;*.kqs")));
    EXPECT_EQ(pairs[2], std::make_pair(std::string("All (*.*)"), std::string("*.*")));
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    // The same bytes in code page 1252 are single characters: 0x7C splits.
    EXPECT_GT(kq::ParseFileFilter(bar).size(), 3u);
}

TEST_F(DialogCommonTest, FileNameParts) {
    kq::ScriptedModals script;
    script.File(m_dir + "/run.01.dat");
    CFileDialog dlg(FALSE, nullptr, nullptr, 0, kFilter);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetFileName().str(), "run.01.dat");
    EXPECT_EQ(dlg.GetFileExt().str(), "dat");
    EXPECT_EQ(dlg.GetFileTitle().str(), "run.01");
    EXPECT_EQ(dlg.GetFolderPath().str(), m_dir);
    EXPECT_EQ(std::string(dlg.m_ofn.lpstrFile + dlg.m_ofn.nFileOffset), "run.01.dat");
    EXPECT_EQ(std::string(dlg.m_ofn.lpstrFile + dlg.m_ofn.nFileExtension), "dat");
}

// A dialog that refuses names that exist, and names its OK button.
class PathDialog : public CFileDialog {
public:
    PathDialog() : CFileDialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY, kFilter) {}
    bool refuseExisting = true;
    int checks = 0;

protected:
    BOOL OnInitDialog() override {
        CFileDialog::OnInitDialog();
        SetControlText(IDOK, "OK");
        return TRUE;
    }
    BOOL OnFileNameOK() override {
        ++checks;
        std::ifstream probe(GetPathName().str());
        return refuseExisting && probe.good();
    }
};

TEST_F(DialogCommonTest, OnFileNameOkCanRefuseAName) {
    std::string existing = Make("taken.txt");
    kq::ScriptedModals script;
    std::string okText;
    script.File(existing, [&](CFileDialog& d) { okText = d.GetControlText(IDOK).str(); })
        .File(m_dir + "/free.txt");
    PathDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(okText, "OK");
    EXPECT_EQ(dlg.checks, 2);
    EXPECT_EQ(dlg.GetPathName().str(), m_dir + "/free.txt");
}

// An open dialog with a preview area from a child template.
class PreviewDialog : public CFileDialog {
public:
    PreviewDialog()
        : CFileDialog(TRUE, nullptr, "first.txt", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kFilter) {
        m_ofn.Flags |= OFN_ENABLETEMPLATE;
        m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_PREVIEW);
    }
    std::vector<std::string> previewed;

protected:
    BOOL OnInitDialog() override {
        CFileDialog::OnInitDialog();
        SetDlgItemText(IDC_INFO_BOX, "File Information");
        return TRUE;
    }
    void OnFileNameChange() override {
        std::string path = GetPathName().str();
        previewed.push_back(path);
        SetDlgItemText(IDC_INFO_VALUE, path.c_str());
        std::ifstream probe(path);
        if (!probe.good())
            GetParent()->SendMessage(CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(""));
    }
};

TEST_F(DialogCommonTest, ChildTemplateAreaTakesThePlaceholdersRoom) {
    std::string file = Make("shown.txt");
    kq::RecordingMessageBoxes boxes;
    kq::ScriptedModals script;
    std::string box, nameBefore, nameAfter;
    int labelTop = -1, expectedTop = 0;
    script.File(m_dir + "/gone.txt", [&](CFileDialog& d) {
        CString text;
        d.GetDlgItemText(IDC_INFO_BOX, text);
        box = text.str();
        nameBefore = d.GetControlText(edt1).str();
        // Controls below the placeholder move up by its height.
        EXPECT_EQ(d.GetDlgItem(1119), nullptr);
        RECT r;
        d.GetDlgItem(IDC_INFO_LABEL)->GetWindowRect(&r);
        d.ScreenToClient(&r);
        labelTop = r.top;
        RECT units{0, 54, 0, 40};
        d.MapDialogRect(&units);
        expectedTop = units.top - units.bottom;
        // The dialog's own name field is reachable by id from the area.
        ::SetDlgItemText(d.GetParent()->m_hWnd, edt1, "typed.txt");
    });
    script.File(file, [&](CFileDialog& d) { nameAfter = d.GetControlText(edt1).str(); });
    PreviewDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(box, "File Information");
    EXPECT_EQ(nameBefore, "first.txt");
    // The missing file emptied the name field; the second answer saw that.
    EXPECT_EQ(nameAfter, "");
    EXPECT_EQ(labelTop, expectedTop);
    EXPECT_EQ(dlg.previewed, (std::vector<std::string>{m_dir + "/gone.txt", file}));
    EXPECT_EQ(dlg.GetPathName().str(), file);
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(DialogCommonTest, ColourDialogAnswers) {
    {
        kq::ScriptedModals script;
        script.Color(RGB(10, 20, 30)).CancelColor();
        CColorDialog first(RGB(1, 2, 3));
        EXPECT_EQ(first.DoModal(), IDOK);
        EXPECT_EQ(first.GetColor(), RGB(10, 20, 30));
        CColorDialog second(RGB(4, 5, 6));
        EXPECT_EQ(second.DoModal(), IDCANCEL);
        EXPECT_EQ(second.GetColor(), RGB(4, 5, 6));
        ASSERT_EQ(script.Shown().size(), 2u);
        EXPECT_EQ(script.Shown()[0].kind, kq::ModalKind::Color);
        EXPECT_EQ(script.Shown()[0].color, RGB(1, 2, 3));
        EXPECT_EQ(script.Shown()[1].result, IDCANCEL);
    }
    // Without a script a non-interactive run cancels at once.
    setenv("KQ_NONINTERACTIVE", "1", 1);
    CColorDialog plain(RGB(7, 8, 9));
    EXPECT_EQ(plain.DoModal(), IDCANCEL);
    CFileDialog file(TRUE);
    EXPECT_EQ(file.DoModal(), IDCANCEL);
}

} // namespace
