/*
 * Shows one document's facts as rows of text, with a check box per row for the print choice.
 * SetDocument turns the document's fields into strings, SetPrintFlags and GetPrintFlags trade the
 * choices with the caller, and DoDataExchange moves both between the members and the controls. The
 * strings and flags must therefore be set before the controls are filled. The Row enum and the two
 * id tables share one order, so a new row has to be added at the same place in each.
 */
#include "FileInformationDialog.h"

#include "GKQDocument.h"
#include "OpenFileDialog.h"
#include "ViewerAppResource.h"
#include "ViewerResource.h"

#include "gadget/GHelpers.h"
#include "platform/DDX.h"
#include "platform/Flavour.h"

#include <cstring>

namespace {
// Header flags bit 1: the file was recovered after an interruption.
constexpr SHORT kFlagRecovered = 0x2;

// Check box and value control of each row, in print-choice order.
constexpr int kCheckIds[CFileInformationDialog::kPrintItems] = {
    IDC_INFO_PRINT_FILE_NAME,   IDC_INFO_PRINT_RECOVERY,        IDC_INFO_PRINT_SYNC,
    IDC_INFO_PRINT_CREATOR,     IDC_INFO_PRINT_FILE_NO,         IDC_INFO_PRINT_START_TIME,
    IDC_INFO_PRINT_END_TIME,    IDC_INFO_PRINT_START_CONDITION, IDC_INFO_PRINT_END_CONDITION,
    IDC_INFO_PRINT_CHANNELS,    IDC_INFO_PRINT_MESSAGE,         IDC_INFO_PRINT_REF_COUNT,
    IDC_INFO_PRINT_REF_NUMBERS, IDC_INFO_PRINT_COMMENT};
// One entry shorter than kCheckIds, because the last check box belongs to the comment, whose text
// lives in m_comment and not in m_values.
constexpr int kValueIds[CFileInformationDialog::kPrintItems - 1] = {
    IDC_INFO_FILE_NAME,     IDC_INFO_RECOVERY,   IDC_INFO_SYNC,     IDC_INFO_CREATOR,
    IDC_INFO_FILE_NO,       IDC_INFO_START_TIME, IDC_INFO_END_TIME, IDC_INFO_START_CONDITION,
    IDC_INFO_END_CONDITION, IDC_INFO_CHANNELS,   IDC_INFO_MESSAGE,  IDC_INFO_REF_COUNT,
    IDC_INFO_REF_NUMBERS};
enum Row {
    kRowFileName,
    kRowRecovery,
    kRowSync,
    kRowCreator,
    kRowFileNo,
    kRowStartTime,
    kRowEndTime,
    kRowStartCondition,
    kRowEndCondition,
    kRowChannels,
    kRowMessage,
    kRowRefCount,
    kRowRefNumbers,
};

// A longer name is cut to at most 18 bytes and gets four dots, so the result is again no longer
// than 22.
constexpr int kNameLimit = 22;
constexpr int kNameKept = 18;
constexpr int kLineChars = 43;
constexpr int kJapaneseLineBytes = 64;

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

CString Number(LONGLONG value) {
    CString text;
    text.Format("%d", static_cast<int>(static_cast<uint32_t>(value)));
    return text;
}
} // namespace

CFileInformationDialog::CFileInformationDialog(CWnd* parent)
    : CDialog(IDD_FILE_INFORMATION, parent) {}

CString CFileInformationDialog::ShortenFileName(const CString& name) {
    if (name.GetLength() <= kNameLimit) return name;
    CString kept = name;
    TruncateMbcsText(kNameKept, kept);
    return kept + "....";
}

CString CFileInformationDialog::BreakComment(const CString& comment) {
    std::string text = comment.str();
    // The Japanese build makes one break at most. The length of the truncated copy gives its
    // place, so a 100-byte comment breaks at byte 64 or wherever the helper cut before it.
    if (kq::IsJapaneseBuild()) {
        if (static_cast<int>(text.size()) <= kJapaneseLineBytes) return comment;
        CString first = comment;
        TruncateMbcsText(kJapaneseLineBytes, first);
        text.insert(static_cast<size_t>(first.GetLength()), "\n");
        return CString(text);
    }
    const size_t n = text.size();
    if (n > 2 * kLineChars) {
        text.insert(kLineChars, "\n");
        // The first break has moved the rest by one, hence the + 1: with 100 characters the breaks
        // go in at 43 and 87, giving lines of 43, 43 and 14. A text of exactly 86 gets one break.
        text.insert(2 * kLineChars + 1, "\n");
    } else if (n > kLineChars) {
        text.insert(kLineChars, "\n");
    }
    return CString(text);
}

void CFileInformationDialog::SetDocument(CGKQDocument* document) {
    m_document = document;
    // Clearing first leaves blanks for a null document, and an empty number range when there are
    // no reference files.
    for (CString& value : m_values)
        value.Empty();
    m_comment.Empty();
    if (!document) return;
    const KQFileFacts& facts = document->m_facts;

    CString name;
    name.Format("%s%s", document->m_name.c_str(), document->m_extension.c_str());
    m_values[kRowFileName] = ShortenFileName(name);
    m_values[kRowRecovery] = LoadText((facts.flags & kFlagRecovered) ? IDS_PREVIEW_RECOVERED
                                                                     : IDS_PREVIEW_RECOVERY_NONE);
    m_values[kRowSync] =
        LoadText(facts.processingState == 1 ? IDS_PREVIEW_SYNC_DONE : IDS_PREVIEW_SYNC_NOT_DONE);
    CreatorTypeName(facts.creator, m_values[kRowCreator]);
    m_values[kRowFileNo] = Number(facts.fileNumber);
    m_values[kRowStartTime] = FormatPreviewTime(facts.startTime);
    m_values[kRowEndTime] = FormatPreviewTime(facts.endTime);
    m_values[kRowStartCondition] = LoadText(StartConditionText(facts.startCondition));
    m_values[kRowEndCondition] = LoadText(EndConditionText(facts.endCondition));
    m_values[kRowChannels] = Number(facts.channelCount);

    // The stored comment may or may not end in a terminator.
    const std::vector<char>& stored = document->m_comment;
    const size_t length = std::find(stored.begin(), stored.end(), '\0') - stored.begin();
    m_values[kRowMessage] = BreakComment(CString(std::string(stored.data(), length)));

    const std::vector<LONGLONG>& refs = document->m_refFiles;
    m_values[kRowRefCount] = Number(static_cast<LONGLONG>(refs.size()));
    // Only the ends of the list are shown: 3, 4, 7 reads "3 - 7", and a single 5 reads "5 - 5".
    if (!refs.empty())
        m_values[kRowRefNumbers] = Number(refs.front()) + " - " + Number(refs.back());

    const char* comment = document->m_graphPrint.comment;
    // The bound stops the read at the end of the field when the comment fills it without a
    // terminator.
    m_comment = CString(std::string(comment, strnlen(comment, KQPrintSettings::kCommentBytes)));
}

void CFileInformationDialog::SetPrintFlags(const BYTE* flags) {
    // Any nonzero byte becomes 1, since a check box would take 2 as its third, undetermined state.
    for (int i = 0; i < kPrintItems; ++i)
        m_print[i] = flags[i] ? 1 : 0;
}

void CFileInformationDialog::GetPrintFlags(BYTE* flags) const {
    for (int i = 0; i < kPrintItems; ++i)
        flags[i] = static_cast<BYTE>(m_print[i]);
}

BOOL CFileInformationDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

void CFileInformationDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    for (int i = 0; i < kPrintItems; ++i)
        DDX_Check(dx, kCheckIds[i], m_print[i]);
    for (int i = 0; i < kPrintItems - 1; ++i)
        DDX_Text(dx, kValueIds[i], m_values[i]);
    DDX_Text(dx, IDC_INFO_COMMENT, m_comment);
    // Must stay directly after the DDX_Text of the comment: the length check reports against the
    // control exchanged last.
    DDV_MaxChars(dx, m_comment, kMaxComment);
}
