// The file dialog over QFileDialog (our own look, not the desktop's) and the
// colour dialog over QColorDialog, both answerable by the modal script.
#include "DialogInternal.h"
#include "WindowInternal.h"

#include "platform/CommonDialogs.h"
#include "platform/Errors.h"
#include "platform/Flavour.h"
#include "platform/Loop.h"
#include "platform/ModalHooks.h"
#include "platform/Paths.h"
#include "platform/Resources.h"

#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QDialogButtonBox>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using kq::BytesOf;
using kq::QtText;

// 932 is the Japanese Shift-JIS code page. The answer picks the language of the captions and
// messages built in below.
bool Japanese() {
    return GetACP() == 932;
}

// Paths here are in the program's code page; the file system sees them
// through the one conversion every file call uses.
bool IsFile(const std::string& path) {
    struct stat st {};
    // A folder exists but is not a regular file, so it fails here while Exists accepts it.
    return ::stat(kq::NativePath(path.c_str()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(kq::NativePath(path.c_str()).c_str(), &st) == 0;
}

// The dialog's answer in the code page; false when the chosen name holds a
// character the code page cannot hold (it would name another file).
bool PathOfChoice(const QString& chosen, std::string& path) {
    const std::string native = chosen.toStdString();
    // The path is filled in even when the answer is false, so that the refusal message can still
    // show a name.
    path = kq::PathFromNative(native);
    return kq::NativeNameHeld(native);
}

QString QtPath(const std::string& path) {
    return QString::fromStdString(kq::NativePath(path.c_str()));
}

std::string FileNamePart(const std::string& path) {
    // Accepts both separators. A path without one is returned whole, and a path ending in one
    // gives an empty name.
    size_t slash = kq::FindLastOfCharacters(path, "/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

namespace kq {
// Splits at the bars and pairs the pieces up. "Text|*.txt|All|*.*||" gives the pieces Text, *.txt,
// All, *.* and an empty one; the loop makes two pairs and drops the odd last piece.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& bar) {
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar_at; (bar_at = kq::FindCharacter(bar, '|', start)) != std::string::npos;
         start = bar_at + 1)
        parts.push_back(bar.substr(start, bar_at - start));
    if (start < bar.size()) parts.push_back(bar.substr(start));
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // Two empty pieces in a row end the list, so "A|B|||C|D" yields just the pair A, B.
        if (parts[i].empty() && parts[i + 1].empty()) break;
        out.emplace_back(parts[i], parts[i + 1]);
    }
    return out;
}
} // namespace kq

namespace {

// A filter as Qt reads it: the patterns in the last parentheses.
QString QtFilter(const std::string& description, const std::string& patterns) {
    // Qt separates patterns with spaces, not semicolons: "Images" with "*.bmp;*.png" becomes
    // "Images (*.bmp *.png)".
    std::string spaced = patterns;
    for (size_t i = 0; (i = kq::FindCharacter(spaced, ';', i)) != std::string::npos; ++i)
        spaced[i] = ' ';
    std::string tail = "(" + spaced + ")";
    std::string text = description;
    // A description that already ends in the same parentheses is left alone, so "Text (*.txt)"
    // does not show its pattern twice.
    if (text.size() < tail.size() ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        text += " " + tail;
    return QtText(text);
}

// Places a dialog Qt made centred on its owner's window (on the screen
// without an owner), kept inside the screen's work area.
void CentreOnOwner(QWidget* dialog, CWnd* owner) {
    // A size that was set explicitly is kept; otherwise the dialog takes the size its contents ask
    // for, since centring needs a real one.
    if (!dialog->testAttribute(Qt::WA_Resized)) dialog->adjustSize();
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    QRect around = area;
    QSize size = dialog->frameGeometry().size();
    if (QWidget* o = owner ? owner->GetWidget() : nullptr) {
        around = o->frameGeometry();
        if (QScreen* at = QGuiApplication::screenAt(around.center()))
            area = at->availableGeometry();
        // Before it is shown the dialog has no frame yet: it gets one like
        // its owner's.
        if (!dialog->isVisible()) size += around.size() - o->size();
    }
    int x = around.center().x() - size.width() / 2;
    int y = around.center().y() - size.height() / 2;
    // QRect::right() is left + width - 1, hence the + 1: in an area 800 wide starting at 0, a
    // dialog 300 wide may stand at 500 at most. The outer max wins for a dialog larger than the
    // area, keeping its left edge, and likewise its top, in view.
    x = std::max(area.left(), std::min(x, area.right() + 1 - size.width()));
    y = std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()));
    dialog->move(x, y);
}

} // namespace

// The file dialog's own window: a QFileDialog that also answers the CDM_
// messages of the child template. Invisible stand-ins with the ids of the
// name field and the buttons let GetDlgItem and SetDlgItemText reach them.
class FileDialogHost : public CWnd {
public:
    explicit FileDialogHost(CFileDialog* owner) : m_owner(owner) {}

    class Widget : public QFileDialog {
    public:
        Widget(FileDialogHost* host, QWidget* parent) : QFileDialog(parent), m_host(host) {}
        // Set by done(). DoModal treats anything but Accepted as a cancel, including this starting
        // value.
        int result = -1;
        QEventLoop* loop = nullptr;

        // Both buttons and reject() end here. Returning before QFileDialog::done leaves the dialog
        // open, which is how a refused name lets the user try again.
        void done(int r) override {
            if (r == QDialog::Accepted) {
                QStringList files = selectedFiles();
                std::string path;
                // With no file selected the path stays empty and AcceptPath refuses it, so the
                // dialog stays open.
                const bool held = files.isEmpty() || PathOfChoice(files.first(), path);
                if (!held) {
                    m_host->m_owner->RefuseInvalidName(path);
                    return;
                }
                if (!m_host->m_owner->AcceptPath(path)) return;
            }
            result = r;
            QFileDialog::done(r);
            // The loop belongs to DoModal and is set only while the dialog is run interactively.
            if (loop) loop->exit(0);
        }

    private:
        FileDialogHost* m_host;
    };

    // Null when the host has no widget or it is of another kind, so the callers below test the
    // result.
    Widget* Dialog() const { return dynamic_cast<Widget*>(GetWidget()); }

    QLineEdit* NameField() const {
        Widget* d = Dialog();
        // This is the object name Qt gives the field in its own file dialog, as is "buttonBox"
        // below. Both lookups depend on DontUseNativeDialog and on Qt keeping these names.
        return d ? d->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    }

    QPushButton* Button(int id) const {
        Widget* d = Dialog();
        auto* box = d ? d->findChild<QDialogButtonBox*>("buttonBox") : nullptr;
        if (!box) return nullptr;
        // The accepting button has a different role in each mode, so asking the box for Open in a
        // save dialog would find nothing.
        return box->button(id == IDOK ? (d->acceptMode() == QFileDialog::AcceptSave
                                             ? QDialogButtonBox::Save
                                             : QDialogButtonBox::Open)
                                      : QDialogButtonBox::Cancel);
    }

    std::string ControlText(int id) const {
        if (id == edt1) {
            QLineEdit* name = NameField();
            return name ? BytesOf(name->text()) : std::string();
        }
        QPushButton* b = Button(id);
        return b ? BytesOf(b->text()) : std::string();
    }

    void SetControlText(int id, const std::string& text) {
        Widget* d = Dialog();
        if (!d) return;
        if (id == edt1) {
            if (QLineEdit* name = NameField()) name->setText(QtText(text));
        } else if (id == IDOK) {
            d->setLabelText(QFileDialog::Accept, QtText(text));
        } else if (id == IDCANCEL) {
            d->setLabelText(QFileDialog::Reject, QtText(text));
        }
    }

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // wParam is the buffer size and lParam the buffer. The result counts the terminator and
        // does not depend on the buffer, so a caller can pass none to learn the size: a path of 10
        // bytes answers 11.
        auto copyOut = [&](const std::string& text) -> LRESULT {
            if (lParam && wParam)
                kq::CopyText(reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam), text);
            return static_cast<LRESULT>(text.size() + 1);
        };
        switch (msg) {
        case CDM_SETCONTROLTEXT:
            SetControlText(static_cast<int>(wParam),
                           lParam ? reinterpret_cast<const char*>(lParam) : "");
            return 0;
        case CDM_GETFILEPATH:
            return copyOut(m_owner->GetPathName().str());
        case CDM_GETFOLDERPATH:
            return copyOut(m_owner->GetFolderPath().str());
        case CDM_GETSPEC:
            return copyOut(ControlText(edt1));
        case CDM_HIDECONTROL:
            if (id_widget(static_cast<int>(wParam))) id_widget(static_cast<int>(wParam))->hide();
            return 0;
        case CDM_SETDEFEXT:
            m_owner->SetDefExt(lParam ? reinterpret_cast<const char*>(lParam) : "");
            return 0;
        case WM_CLOSE:
            // Closing the window counts as a cancel: reject() goes through done(), which also ends
            // the event loop.
            if (Widget* d = Dialog()) d->reject();
            return 0;
        case WM_ACTIVATE:
            // Qt keeps the focus among the dialog's own widgets.
            return 0;
        default:
            return CWnd::DefWindowProc(msg, wParam, lParam);
        }
    }

    // The stand-ins for the dialog's own controls.
    std::vector<std::unique_ptr<CWnd>> parts;

    QWidget* id_widget(int id) const {
        if (id == edt1) return NameField();
        return Button(id);
    }

protected:
    QWidget* CreateWidget(const CREATESTRUCT&, QWidget* parentWidget) override {
        auto* d = new Widget(this, parentWidget);
        // The dialog's own widgets take their input from Qt directly.
        kq::WindowState::Of(this)->qtOwnsInput = true;
        // The name field, the buttons and the grid layout are reached as Qt widgets, which a
        // native dialog would not provide.
        d->setOption(QFileDialog::DontUseNativeDialog);
        // AcceptPath asks about overwriting itself, after adding the default extension; without
        // this option Qt would ask as well.
        d->setOption(QFileDialog::DontConfirmOverwrite);
        d->setWindowFlag(Qt::Dialog);
        return d;
    }

private:
    // A back pointer, not owned: the CFileDialog deletes this host in DestroyHost.
    CFileDialog* m_owner;
};

namespace {

// Stand-in for one of the file dialog's own controls.
class FileDialogPart : public CWnd {
public:
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        auto* host = dynamic_cast<FileDialogHost*>(GetParent());
        if (host && msg == WM_SETTEXT) {
            host->SetControlText(GetDlgCtrlID(),
                                 lParam ? reinterpret_cast<const char*>(lParam) : "");
            return TRUE;
        }
        if (host && (msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH)) {
            std::string text = host->ControlText(GetDlgCtrlID());
            if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
            if (!wParam || !lParam) return 0;
            return static_cast<LRESULT>(
                kq::CopyText(reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam), text));
        }
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
};

} // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags,
                         LPCTSTR filter, CWnd* parent)
    : m_bOpenFileDialog(openFileDialog) {
    m_pParentWnd = parent;
    m_defExt = defaultExt ? defaultExt : "";
    m_barFilter = filter ? filter : "";
    // Rebuilds the bar filter as zero-separated strings with an extra zero at the end:
    // "Text|*.txt||" becomes Text, zero, *.txt, zero, zero. The zeros are appended as characters,
    // because a string literal would stop at them.
    for (const auto& [description, patterns] : kq::ParseFileFilter(m_barFilter)) {
        m_filterPairs += description;
        m_filterPairs += '\0';
        m_filterPairs += patterns;
        m_filterPairs += '\0';
    }
    m_filterPairs += '\0';
    if (fileName) kq::CopyText(m_szFileName, sizeof m_szFileName, fileName);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags | OFN_EXPLORER;
    // Points into m_filterPairs, as lpstrDefExt does into m_defExt. Changing either string later
    // means setting its pointer again, as SetDefExt does.
    m_ofn.lpstrFilter = m_barFilter.empty() ? nullptr : m_filterPairs.c_str();
    // Filter numbers start at 1 here; BuildHost subtracts one for Qt's list.
    m_ofn.nFilterIndex = 1;
    // The object's own buffer is the default. DoModal reads the starting name through this pointer
    // and AcceptPath writes the answer back through it, so nMaxFile must match whatever buffer it
    // points to.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrDefExt = m_defExt.empty() ? nullptr : m_defExt.c_str();
    m_current = m_szFileName;
}

CFileDialog::~CFileDialog() {
    DestroyHost();
}

std::string CFileDialog::DialogCaption() const {
    // A title set in m_ofn wins over the built-in caption for the mode.
    if (m_ofn.lpstrTitle) return m_ofn.lpstrTitle;
    std::string utf8 = m_bOpenFileDialog ? (Japanese() ? "ファイルを開く" : "Open")
                                         : (Japanese() ? "名前を付けて保存" : "Save As");
    return kq::ResourceText(utf8);
}

void CFileDialog::BuildHost(CWnd* owner) {
    auto* host = new FileDialogHost(this);
    m_host = host;
    std::string caption = DialogCaption();
    host->CreateEx(0, nullptr, caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100, 640,
                   420, owner ? owner->m_hWnd : 0, 0);
    auto* d = host->Dialog();
    d->setWindowTitle(QtText(caption));
    d->setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Without OFN_FILEMUSTEXIST an open dialog also takes a name that does not exist yet.
    d->setFileMode(m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST)
                       ? QFileDialog::ExistingFile
                       : QFileDialog::AnyFile);
    QStringList filters;
    auto pairs = kq::ParseFileFilter(m_barFilter);
    for (const auto& [description, patterns] : pairs)
        filters << QtFilter(description, patterns);
    if (!filters.isEmpty()) {
        d->setNameFilters(filters);
        // An index of 0 becomes -1 and, like one past the end, leaves Qt's own choice of filter.
        int index = static_cast<int>(m_ofn.nFilterIndex) - 1;
        if (index >= 0 && index < filters.size()) d->selectNameFilter(filters[index]);
    }
    std::string initial = m_current;
    std::string folder = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    size_t slash = kq::FindLastOfCharacters(initial, "/\\");
    // An explicit initial folder wins over the one in the starting name. With none given,
    // "/data/a.txt" opens /data and selects a.txt.
    if (folder.empty() && slash != std::string::npos) folder = initial.substr(0, slash);
    if (!folder.empty()) d->setDirectory(QtPath(folder));
    if (!initial.empty()) d->selectFile(QtPath(FileNamePart(initial)));

    // Hidden children without size, carrying the ids that GetDlgItem looks for. The host owns the
    // objects through its parts list.
    for (int id : {IDOK, IDCANCEL, edt1}) {
        host->parts.push_back(std::make_unique<FileDialogPart>());
        host->parts.back()->CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 0, 0, host->m_hWnd,
                                     static_cast<UINT_PTR>(id));
    }

    // Connected after the setup above, so signals raised directly by those calls do not reach the
    // On... handlers.
    QObject::connect(d, &QFileDialog::currentChanged, d, [this](const QString& path) {
        // The answer whether the name fits the code page is not used here, since done() checks the
        // selected file again before accepting it.
        PathOfChoice(path, m_current);
        OnFileNameChange();
    });
    QObject::connect(d, &QFileDialog::directoryEntered, d,
                     [this](const QString&) { OnFolderChange(); });
    QObject::connect(d, &QFileDialog::filterSelected, d, [this, d](const QString& filter) {
        // Back to numbering from 1: the first filter gives 1, and a filter not in the list gives
        // -1 + 1 = 0.
        m_ofn.nFilterIndex = static_cast<DWORD>(d->nameFilters().indexOf(filter) + 1);
        OnTypeChange();
    });

    // The child template: our window inside the dialog, below its own controls.
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName) {
        m_lpszTemplateName = m_ofn.lpTemplateName;
        // The pointer may carry a small resource number instead of a name. Just one of
        // m_nIDTemplate and m_lpszTemplateName is to identify the template, so the name is cleared
        // when it is a number.
        if (IS_INTRESOURCE(m_lpszTemplateName)) {
            m_nIDTemplate = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(m_lpszTemplateName));
            m_lpszTemplateName = nullptr;
        }
        if (CreateFromTemplate(host, true)) {
            CreateControls(stc32);
            // The placeholder's rows are the dialog's own controls above.
            int height = 0;
            for (CWnd* w : ControlsInOrder()) {
                RECT r;
                w->GetWindowRect(&r);
                ScreenToClient(&r);
                // Client coordinates are needed here, so that the height is measured from the
                // template's own top edge.
                height = std::max(height, static_cast<int>(r.bottom));
            }
            RECT size;
            GetClientRect(&size);
            QWidget* area = GetWidget();
            // Cuts empty space below the lowest control but leaves a margin of 6: a template 200
            // high whose lowest control ends at 120 becomes 126 high. It is not made higher than
            // the template itself.
            area->setFixedSize(size.right, std::min<int>(size.bottom, height + 6));
            // The template takes a new last row across all columns, under Qt's own widgets.
            if (auto* grid = qobject_cast<QGridLayout*>(d->layout()))
                grid->addWidget(area, grid->rowCount(), 0, 1, grid->columnCount());
            ShowWindow(SW_SHOWNA);
            // The dialog was given its size before the template joined it:
            // it grows until the template is shown whole.
            if (QLayout* layout = d->layout()) {
                // The layout must be recalculated first, or the minimum size read next could
                // predate the new row.
                layout->invalidate();
                layout->activate();
                const QSize least = layout->totalMinimumSize();
                // Only growth counts: a minimum width of 700 against a width of 640 gives 60,
                // while a smaller minimum gives 0. The difference is added to the outer size, as
                // the frame does not change.
                const int wider = std::max(0, least.width() - d->width());
                const int taller = std::max(0, least.height() - d->height());
                if (wider || taller) {
                    RECT outer;
                    host->GetWindowRect(&outer);
                    host->SetWindowPos(nullptr, 0, 0, outer.right - outer.left + wider,
                                       outer.bottom - outer.top + taller,
                                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                }
            }
        }
    }
    // Without a template the object still gets a window inside the dialog
    // (an empty one), so that OnInitDialog and GetParent work the same way.
    if (!m_hWnd) CWnd::CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 0, 0, host->m_hWnd, 0);
}

void CFileDialog::DestroyHost() {
    // Our window is a child inside the host, so it goes before the host does.
    if (m_hWnd) CDialog::DestroyWindow();
    if (m_host) {
        m_host->DestroyWindow();
        delete m_host;
        // Clearing the pointer lets this run twice, as it does when DoModal has finished and the
        // destructor follows.
        m_host = nullptr;
    }
}

BOOL CFileDialog::OnInitDialog() {
    return CDialog::OnInitDialog();
}

INT_PTR CFileDialog::DoModal() {
    // Read again at each run, because the caller may have changed the buffer or its contents since
    // construction.
    m_current = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
    m_modal = true;
    m_ended = false;
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : CWnd::GetActiveWindow();
    kq::StartGui();
    BuildHost(owner);
    // The owner takes no input until the dialog ends.
    kq::ModalOwner disabledOwner(owner ? owner->m_hWnd : 0);
    if (m_hWnd) InitDialog();
    OnInitDone();

    kq::ModalShown shown;
    shown.kind = m_bOpenFileDialog ? kq::ModalKind::OpenFile : kq::ModalKind::SaveFile;
    shown.caption = DialogCaption();
    shown.initialName = m_current;
    shown.filter = m_barFilter;
    shown.defaultExt = m_defExt;
    shown.flags = m_ofn.Flags;

    INT_PTR result = IDCANCEL;
    kq::ScriptedModals* script = kq::CurrentModalScript();
    // A script or non-interactive mode skips the event loop altogether, so nothing here waits for
    // a user. Without a script the dialog is reported and ends as a cancel.
    if (script || kq::NonInteractive()) {
        if (!script) kq::ReportNonInteractive("file dialog", shown.caption);
        // A refused path takes the next file answer, as a user tries again.
        while (script) {
            kq::ScriptedModals::Answer* answer = script->Take(shown.kind);
            if (!answer) break;
            // The action runs before the path is tried and works on the live dialog, so it can
            // change controls or options first. An answer with no path then counts as a cancel.
            if (answer->fileAction) answer->fileAction(*this);
            if (!answer->path) break;
            m_current = *answer->path;
            OnFileNameChange();
            // The same checks as for a path chosen by hand, including OnFileNameOK.
            if (AcceptPath(*answer->path)) {
                result = IDOK;
                break;
            }
        }
    } else {
        auto* d = static_cast<FileDialogHost*>(m_host)->Dialog();
        QEventLoop loop;
        d->loop = &loop;
        d->setWindowModality(Qt::ApplicationModal);
        CentreOnOwner(d, owner);
        d->show();
        loop.exec();
        // The loop is local to this block, so the dialog must not keep its address.
        d->loop = nullptr;
        result = d->result == QDialog::Accepted ? IDOK : IDCANCEL;
    }
    shown.result = result;
    // AcceptPath has stored the final path in m_current, so the record includes an added default
    // extension.
    shown.path = result == IDOK ? m_current : std::string();
    if (script) script->Record(shown);
    // The owner is released before the dialog window goes away and activated afterwards. If it
    // were still disabled at that moment, the focus could pass to some other window.
    disabledOwner.Release();
    DestroyHost();
    disabledOwner.ReleaseAndActivate();
    m_modal = false;
    m_nModalResult = static_cast<int>(result);
    // Browsing changes m_current, so a cancel puts back the starting name for GetPathName and its
    // relatives.
    if (result != IDOK) m_current = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
    return result;
}

void CFileDialog::RefuseInvalidName(const std::string& path) {
    char text[1024];
    std::snprintf(text, sizeof text, "%s\n%s", FileNamePart(path).c_str(),
                  kq::ResourceText(Japanese() ? "ファイル名が正しくありません。"
                                              : "The file name is not valid.")
                      .c_str());
    ::MessageBox(m_host ? m_host->m_hWnd : 0, text, DialogCaption().c_str(),
                 MB_OK | MB_ICONEXCLAMATION);
    // Set last, because showing the message box could change the error code.
    SetLastError(ERROR_INVALID_NAME);
}

// Decides whether a chosen path may end the dialog, for done() and the script alike; FALSE means
// try another. The checks run on the completed path, and lpstrFile is written only after they have
// passed.
BOOL CFileDialog::AcceptPath(const std::string& chosen) {
    std::string path = chosen;
    // A trailing slash names a folder, not a file.
    if (path.empty() || path.back() == '/') return FALSE;
    // A wildcard or a byte the code page does not define names no file.
    if (std::strpbrk(path.c_str(), "?*") || kq::HoldsUndefinedBytes(path)) {
        RefuseInvalidName(path);
        return FALSE;
    }
    std::string name = FileNamePart(path);
    // A name with no dot gets the default extension: "report" with "txt" becomes "report.txt",
    // while "a.b" stays. This must come before the checks below, so that they test the file that
    // will really be used.
    if (!m_defExt.empty() && kq::FindCharacter(name, '.') == std::string::npos)
        path += "." + m_defExt;
    std::string caption = DialogCaption();
    char text[1024];
    if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !IsFile(path)) {
        std::snprintf(text, sizeof text, "%s\n%s", FileNamePart(path).c_str(),
                      kq::ResourceText(Japanese() ? "ファイルが見つかりません。"
                                                  : "File not found.\nCheck the file name and "
                                                    "try again.")
                          .c_str());
        ::MessageBox(m_host ? m_host->m_hWnd : 0, text, caption.c_str(),
                     MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Here anything that exists counts, not just regular files. An answer other than Yes refuses
    // the path and keeps the dialog open.
    if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && Exists(path)) {
        std::snprintf(text, sizeof text, "%s %s", FileNamePart(path).c_str(),
                      kq::ResourceText(Japanese() ? "は既に存在します。\n上書きしますか?"
                                                  : "already exists.\nDo you want to replace it?")
                          .c_str());
        if (::MessageBox(m_host ? m_host->m_hWnd : 0, text, caption.c_str(),
                         MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return FALSE;
    }
    // The terminator needs a byte too: with nMaxFile at 260, a path of 259 bytes fits and one of
    // 260 is refused.
    if (!m_ofn.lpstrFile || path.size() + 1 > m_ofn.nMaxFile) {
        ::MessageBox(
            m_host ? m_host->m_hWnd : 0,
            kq::ResourceText(Japanese() ? "ファイル名が長すぎます。" : "The file name is too long.")
                .c_str(),
            caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    std::string previous = m_current;
    // Stored before OnFileNameOK so that an override sees the new path through GetPathName. TRUE
    // from it means refused, and then the previous path comes back.
    m_current = path;
    if (OnFileNameOK()) {
        m_current = previous;
        return FALSE;
    }
    std::memcpy(m_ofn.lpstrFile, path.c_str(), path.size() + 1);
    // For "/d/a.txt" the path has 8 bytes and the name 5, so the name starts at 3. The dot is at
    // 4, which puts the extension at 5.
    size_t offset = path.size() - FileNamePart(path).size();
    m_ofn.nFileOffset = static_cast<WORD>(offset);
    size_t dot = kq::FindLastCharacter(path, '.');
    // A dot in a folder name or at the very start of the file name marks no extension; the offset
    // then points at the terminating zero.
    m_ofn.nFileExtension =
        static_cast<WORD>(dot != std::string::npos && dot > offset ? dot + 1 : path.size());
    return TRUE;
}

// FALSE means no objection. An override returns TRUE to keep the dialog open.
BOOL CFileDialog::OnFileNameOK() {
    return FALSE;
}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}
void CFileDialog::OnInitDone() {}

// While the dialog runs this is the file last highlighted or being checked; afterwards it is the
// accepted path, or the starting name after a cancel.
CString CFileDialog::GetPathName() const {
    return CString(m_current);
}

CString CFileDialog::GetFileName() const {
    return CString(FileNamePart(m_current));
}

CString CFileDialog::GetFileExt() const {
    std::string name = FileNamePart(m_current);
    // The last dot counts: "a.tar.gz" has the extension "gz" here and the title "a.tar" in
    // GetFileTitle.
    size_t dot = kq::FindLastCharacter(name, '.');
    return dot == std::string::npos ? CString() : CString(name.substr(dot + 1));
}

CString CFileDialog::GetFileTitle() const {
    std::string name = FileNamePart(m_current);
    size_t dot = kq::FindLastCharacter(name, '.');
    return CString(dot == std::string::npos ? name : name.substr(0, dot));
}

CString CFileDialog::GetFolderPath() const {
    // While the dialog exists the folder it shows is the answer, whatever file is selected.
    // Otherwise the folder comes from the stored path and is empty if that has no separator.
    if (m_host) {
        if (auto* d = static_cast<FileDialogHost*>(m_host)->Dialog())
            return CString(kq::PathFromNative(d->directory().absolutePath().toStdString()));
    }
    size_t slash = kq::FindLastOfCharacters(m_current, "/\\");
    return slash == std::string::npos ? CString() : CString(m_current.substr(0, slash));
}

void CFileDialog::SetControlText(int id, LPCSTR text) {
    // Does nothing before the dialog is built or after it is destroyed. A null text reaches the
    // host as zero and empties the control.
    if (m_host)
        m_host->SendMessage(CDM_SETCONTROLTEXT, static_cast<WPARAM>(id),
                            reinterpret_cast<LPARAM>(text));
}

CString CFileDialog::GetControlText(int id) const {
    if (!m_host) return {};
    return CString(static_cast<FileDialogHost*>(m_host)->ControlText(id));
}

void CFileDialog::HideControl(int id) {
    if (m_host) m_host->SendMessage(CDM_HIDECONTROL, static_cast<WPARAM>(id));
}

void CFileDialog::SetDefExt(LPCSTR ext) {
    m_defExt = ext ? ext : "";
    // Assigning the string may move its storage, so the pointer is taken anew. An empty extension
    // is passed on as null.
    m_ofn.lpstrDefExt = m_defExt.empty() ? nullptr : m_defExt.c_str();
}

// ---- colour ----------------------------------------------------------------------

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) {
    m_pParentWnd = parent;
    m_cc.lStructSize = sizeof m_cc;
    m_cc.rgbResult = initial;
    m_cc.Flags = flags | CC_RGBINIT;
    // The object's own array is the default; a caller may point this at another one, which must
    // hold the 16 entries DoModal reads.
    m_cc.lpCustColors = m_custom;
}

INT_PTR CColorDialog::DoModal() {
    kq::StartGui();
    std::string caption = kq::ResourceText(Japanese() ? "色の設定" : "Color");
    kq::ModalShown shown;
    shown.kind = kq::ModalKind::Color;
    shown.caption = caption;
    // The colour before the dialog runs; the record does not replace it with the chosen one.
    shown.color = m_cc.rgbResult;
    INT_PTR result = IDCANCEL;
    kq::ScriptedModals* script = kq::CurrentModalScript();
    if (script) {
        kq::ScriptedModals::Answer* answer = script->Take(kq::ModalKind::Color);
        // A script with no colour to give ends as a cancel and does not fall through to the real
        // dialog.
        if (answer && answer->colour) {
            // A COLORREF holds its three channels in the low 24 bits, so the top byte is cleared.
            m_cc.rgbResult = *answer->colour & 0x00FFFFFF;
            result = IDOK;
        }
    } else if (kq::NonInteractive()) {
        kq::ReportNonInteractive("colour dialog", caption);
    } else {
        CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : CWnd::GetActiveWindow();
        COLORREF c = m_cc.rgbResult;
        QColorDialog dialog(QColor(GetRValue(c), GetGValue(c), GetBValue(c)),
                            owner ? owner->GetWidget() : nullptr);
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        dialog.setWindowTitle(QtText(caption));
        for (int i = 0; i < 16 && m_cc.lpCustColors; ++i) {
            COLORREF k = m_cc.lpCustColors[i];
            // Qt keeps custom colours for the whole program, not per dialog, so they are loaded
            // again before each showing.
            QColorDialog::setCustomColor(i, QColor(GetRValue(k), GetGValue(k), GetBValue(k)));
        }
        kq::ModalOwner disabledOwner(owner ? owner->m_hWnd : 0);
        CentreOnOwner(&dialog, owner);
        if (dialog.exec() == QDialog::Accepted) {
            QColor q = dialog.selectedColor();
            m_cc.rgbResult = RGB(q.red(), q.green(), q.blue());
            result = IDOK;
        }
        // By now exec() has hidden the dialog, so the owner can take input and focus again.
        disabledOwner.ReleaseAndActivate();
    }
    shown.result = result;
    if (script) script->Record(shown);
    m_nModalResult = static_cast<int>(result);
    return result;
}
