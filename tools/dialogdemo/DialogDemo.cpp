// A dialog with every control kind the programs use, built from its resource
// template and run modally. Browse... opens the file dialog; the status line
// tells what happened.
#include "demo_ids.h"
#include "platform/CommonDialogs.h"
#include "platform/DDX.h"
#include "platform/Loop.h"

#include <cstdio>
#include <string>

namespace {

// The public values are both input and output: the data exchange loads them into the controls when
// the dialog opens and reads them back on OK. After Cancel they keep what they had.
class DemoDialog : public CDialog {
public:
    DemoDialog() : CDialog(IDD_DEMO) {}
    CString comment = "Channel 1-8, 1 kHz";
    CString password = "secret";
    int range = 0;
    int colour = 1;
    int unit = 1;
    int printComment = 1;
    CListBox channels;
    CTabCtrl tabs;

protected:
    BOOL OnInitDialog() override {
        // The unit list must be filled before the base call below, because that call runs the data
        // exchange, which selects entry 1, "V". The combo box has no member, so it is fetched by
        // id.
        auto* units = static_cast<CComboBox*>(GetDlgItem(IDC_UNIT));
        for (const char* u : {"mV", "V", "kV"})
            units->AddString(u);
        CDialog::OnInitDialog();
        // Tabs and channels can be filled only now: DDX_Control ties these members to their
        // controls during the base call.
        tabs.InsertItem(0, "Graph Print");
        tabs.InsertItem(1, "Sheet Print");
        for (int ch = 1; ch <= 8; ++ch) {
            char name[32];
            std::snprintf(name, sizeof name, "CH%02d", ch);
            channels.AddString(name);
        }
        channels.SetCurSel(0);
        return TRUE;
    }
    // Runs in both directions, to the controls and back, so one line per value serves for loading
    // and saving.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, IDC_TABS, tabs);
        DDX_Control(dx, IDC_CHANNELS, channels);
        DDX_Text(dx, IDC_NAME, comment);
        // The length check has to follow the exchange of the text it checks directly.
        DDV_MaxChars(dx, comment, 127);
        DDX_Text(dx, IDC_PASSWORD, password);
        DDX_CBIndex(dx, IDC_UNIT, unit);
        // A radio value is a position in the group that begins with the given button: range 0 is
        // the first one, colour 1 the second after IDC_BW's place.
        DDX_Radio(dx, IDC_FAST, range);
        DDX_Radio(dx, IDC_BW, colour);
        DDX_Check(dx, IDC_LOG, printComment);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == IDC_BROWSE && HIWORD(wParam) == BN_CLICKED) {
            CFileDialog file(TRUE, "txt", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                             "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", this);
            if (file.DoModal() == IDOK) {
                SetDlgItemText(IDC_STATUS, file.GetPathName());
                std::printf("file \"%s\"\n", file.GetPathName().GetString());
                std::fflush(stdout);
            }
            // Marks the click as handled. Everything else, OK and Cancel included, has to reach
            // the base class below.
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Both tests are needed, as other controls and other notifications arrive here too.
        if (header->idFrom == IDC_TABS && header->code == TCN_SELCHANGE) {
            char text[64];
            std::snprintf(text, sizeof text, "Tab %d", tabs.GetCurSel());
            SetDlgItemText(IDC_STATUS, text);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    }
};

// An open dialog with a preview area from a child template.
class PreviewDialog : public CFileDialog {
public:
    PreviewDialog()
        : CFileDialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                      "All Files (*.*)|*.*||") {
        // The base constructor has set up m_ofn by now, so the flag is added to the others.
        // Without it the template name is ignored.
        m_ofn.Flags |= OFN_ENABLETEMPLATE;
        m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_PREVIEW);
    }

protected:
    BOOL OnInitDialog() override {
        CFileDialog::OnInitDialog();
        SetDlgItemText(IDC_INFO_BOX, "File Information");
        SetDlgItemText(IDC_INFO_LABEL, "Selected:");
        return TRUE;
    }
    // Called as the selection moves, so the preview follows it before the dialog is closed.
    void OnFileNameChange() override { SetDlgItemText(IDC_INFO_VALUE, GetPathName()); }
};

} // namespace

int main(int argc, char** argv) {
    kq::StartGui();
    if (argc > 1 && std::string(argv[1]) == "--file") {
        PreviewDialog file;
        INT_PTR result = file.DoModal();
        std::printf("result %d, path \"%s\"\n", static_cast<int>(result),
                    file.GetPathName().GetString());
        return 0;
    }
    DemoDialog dlg;
    INT_PTR result = dlg.DoModal();
    std::printf("result %d, comment \"%s\", range %d, colour %d\n", static_cast<int>(result),
                dlg.comment.GetString(), dlg.range, dlg.colour);
    // Cancelling is a normal end. Another result, such as the -1 of a dialog that could not be
    // made, gives exit code 1.
    return result == IDOK || result == IDCANCEL ? 0 : 1;
}
