#include "SaveAsDialog.h"

#include "ConversionDetailsDialog.h"
#include "ListExport.h"
#include "ViewerResource.h"

#include "platform/Flavour.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <cstring>
#include <string>

namespace {
constexpr UINT kFilterIds[3] = {IDS_FILTER_TEXT, IDS_FILTER_LOTUS, IDS_FILTER_EXCEL};
constexpr UINT kExtensionIds[3] = {IDS_EXT_TEXT, IDS_EXT_LOTUS, IDS_EXT_EXCEL};
// The English build shows the path in at most 41 characters, the Japanese
// build in 43.
constexpr size_t kShownPath = 41;
constexpr size_t kShownPathJapanese = 43;

int KindIndex(int kind) {
    return kind >= 0 && kind <= 2 ? kind : 0;
}

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// The extension of the file part of path, dot included; empty without one.
std::string ExtensionOf(const std::string& path) {
    const size_t name = kq::LastSeparator(path);
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (name != std::string::npos && dot < name)) return {};
    return path.substr(dot);
}

bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && _stricmp(a.c_str(), b.c_str()) == 0;
}

// The extension of entry `index` (from 1) of a file dialog filter of
// NUL-separated pairs, from its first pattern "*.ext"; empty when the entry
// has none.
std::string FilterExtension(const char* filter, DWORD index) {
    if (!filter || index == 0) return {};
    for (DWORD entry = 1; *filter; ++entry) {
        const char* pattern = filter + std::strlen(filter) + 1;
        if (!*pattern) return {};
        if (entry == index) {
            std::string first(pattern, std::strcspn(pattern, ";"));
            const size_t dot = first.rfind('.');
            if (first.rfind("*.", 0) != 0 || dot != 1 || first.find('*', 2) != std::string::npos)
                return {};
            return first.substr(dot);
        }
        filter = pattern + std::strlen(pattern) + 1;
    }
    return {};
}
} // namespace

namespace listexport {
int32_t SheetType(int kind) {
    switch (KindIndex(kind)) {
    case 1:
        return kq::IsJapaneseBuild() ? 18 : 17;
    case 2:
        return 33;
    default:
        return 3;
    }
}

int ExtensionKind(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    if (SameNoCase(extension, LoadText(IDS_EXT_EXCEL).str())) return 2;
    if (SameNoCase(extension, LoadText(IDS_EXT_LOTUS).str())) return 1;
    return 0;
}
} // namespace listexport

CSaveAsDialog::CSaveAsDialog(CWnd* parent) : CDialog(IDD_SAVE_AS, parent) {}

void CSaveAsDialog::Setup(const char* path, const char* caption, int kind) {
    m_path = path ? path : "";
    m_caption = caption ? caption : "";
    m_kind = KindIndex(kind);
}

CString CSaveAsDialog::ShownPath() const {
    return CString(CConversionDetailsDialog::ShortenPath(
        m_path.str(), kq::IsJapaneseBuild() ? kShownPathJapanese : kShownPath));
}

void CSaveAsDialog::TakeChosenPath(const char* chosen) {
    std::string path = chosen ? chosen : "";
    if (listexport::ExtensionKind(path) != m_kind)
        path += CConversionDetailsDialog::KindExtension(m_kind);
    m_path = CString(path);
    if (m_hWnd) SetDlgItemText(IDC_CONV_PATH, ShownPath());
}

BOOL CSaveAsDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_caption);
    SetDlgItemText(IDC_CONV_PATH, ShownPath());
    return TRUE;
}

BOOL CSaveAsDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_CONV_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        OnFileButton();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CSaveAsDialog::OnFileButton() {
    const std::string extension = CConversionDetailsDialog::KindExtension(m_kind);
    // The file dialog adds its default extension after a dot of its own.
    const CString defaultExt(extension.empty() ? extension : extension.substr(1));
    const CString filter = LoadText(kFilterIds[m_kind]);
    CExportPathDialog dialog(FALSE, defaultExt, m_path, OFN_HIDEREADONLY, filter, nullptr);
    if (dialog.DoModal() != IDOK) return;
    TakeChosenPath(dialog.GetPathName());
}

void CExportPathDialog::OnTypeChange() {
    const std::string field = GetControlText(edt1).str();
    const std::string extension = ExtensionOf(field);
    std::string name = field;
    for (UINT id : kExtensionIds) {
        if (!extension.empty() && SameNoCase(extension, LoadText(id).str())) {
            name.erase(name.size() - extension.size());
            break;
        }
    }
    // The chosen type's extension is that of its own pattern, so that a
    // dialog offering one kind's type gives that kind's extension.
    std::string chosen = FilterExtension(m_ofn.lpstrFilter, m_ofn.nFilterIndex);
    if (chosen.empty() && m_ofn.nFilterIndex >= 1 && m_ofn.nFilterIndex <= 3)
        chosen = LoadText(kExtensionIds[m_ofn.nFilterIndex - 1]).str();
    name += chosen;
    SetControlText(edt1, name.c_str());
}
