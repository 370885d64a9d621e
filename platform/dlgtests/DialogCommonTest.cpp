// The file and colour dialogs answered by the modal script: chosen paths go
// through the dialog's checks, the child template area, and what was shown.
#include "GuiFixture.h"

#include "dialogs/dialog_ids.h"
#include "platform/CommonDialogs.h"
#include "platform/ModalHooks.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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
