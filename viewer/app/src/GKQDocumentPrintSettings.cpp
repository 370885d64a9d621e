// The data document's print dialogs: File Information and Printout Setting.
#include "GKQDocument.h"

#include "FileInformationDialog.h"
#include "GKQRootRecords.h"
#include "PrintoutSettingDialog.h"

#include "platform/App.h"

#include <algorithm>
#include <cstring>

static_assert(CFileInformationDialog::kPrintItems <= KQPrintSettings::kItemFlags,
              "every print choice has its item flag");

namespace {
// The comment into a print-settings record, cut to the record and ended.
void StoreComment(const CString& comment, KQPrintSettings& settings) {
    const size_t length =
        std::min(static_cast<size_t>(comment.GetLength()), sizeof settings.comment - 1);
    std::memcpy(settings.comment, comment.GetString(), length);
    std::memset(settings.comment + length, 0, sizeof settings.comment - length);
}

CString StoredComment(const KQPrintSettings& settings) {
    return CString(
        std::string(settings.comment, strnlen(settings.comment, sizeof settings.comment)));
}
} // namespace

void CGKQDocument::OnAboutData() {
    CFileInformationDialog dialog(AfxGetMainWnd());
    dialog.SetDocument(this);
    dialog.SetPrintFlags(m_graphPrint.items);
    if (dialog.DoModal() != IDOK) return;
    StoreComment(dialog.GetPrintComment(), m_graphPrint);
    StoreComment(dialog.GetPrintComment(), m_sheetPrint);
    // The dialog has a choice for the first items only; the others keep
    // their stored values.
    dialog.GetPrintFlags(m_graphPrint.items);
    dialog.GetPrintFlags(m_sheetPrint.items);
    SetModifiedFlag(TRUE);
}

void CGKQDocument::OnPrintSettings() {
    CGCore* root = ActiveRoot();
    const int firstTab =
        root && !root->IsKindOf(&g_graphRootRecord) && root->IsKindOf(&g_sheetRootRecord) ? 1 : 0;
    CString comment = StoredComment(m_graphPrint);
    if (!PrintoutSettingHost().DoPrintoutSettingDialog(firstTab, m_graphPrint, m_sheetPrint,
                                                       m_listPrint, comment))
        return;
    StoreComment(comment, m_graphPrint);
    SetModifiedFlag(TRUE);
}
