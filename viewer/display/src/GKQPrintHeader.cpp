// The header block of a printed graph page.
#include "GKQPrintHeader.h"

#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "OpenFileDialog.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include "platform/Flavour.h"
#include "platform/Print.h"

#include <algorithm>
#include <cstring>

GADGET_IMPLEMENT_CLASS(CGKQPrintHeader, CGPrimitive);

namespace {

constexpr COLORREF kBlack = 0x02000000;
constexpr SHORT kFlagRecovered = 0x0002;

// The labels of the 14 items, then those of the two rows every page has.
enum : UINT {
    IDS_HEADER_FILE_NAME = 254,
    IDS_HEADER_FILE_MESSAGE = 256,
    IDS_HEADER_CHANNELS = 258,
    IDS_HEADER_REF_COUNT = 259,
    IDS_HEADER_REF_NUMBERS = 261,
    IDS_HEADER_SYNC = 272,
    IDS_HEADER_SYNC_DONE = 273,
    IDS_HEADER_SYNC_NOT_DONE = 274,
    IDS_HEADER_CREATOR = 275,
    IDS_HEADER_FILE_NO = 281,
    IDS_HEADER_START_CONDITION = 282,
    IDS_HEADER_START_POINT = 283,
    IDS_HEADER_START_DIVIDED = 284,
    IDS_HEADER_END_CONDITION = 286,
    IDS_HEADER_END_POINT = 287,
    IDS_HEADER_END_DIVIDED = 288,
    IDS_HEADER_INCOMPLETE = 290,
    IDS_HEADER_START_TIME = 291,
    IDS_HEADER_END_TIME = 292,
    IDS_HEADER_PRINT_COMMENT = 308,
    IDS_HEADER_PRINTED_GROUP = 309,
    IDS_HEADER_PRINTED_RANGE = 310,
    IDS_HEADER_RECOVERY_NONE = 327,
    IDS_HEADER_RECOVERED = 328,
    IDS_HEADER_RECOVERY = 350,
    IDS_HEADER_START_NONE = 372,
    IDS_HEADER_END_NONE = 373,
    IDS_HEADER_END_ERROR = 374,
};

// Indexed by item number, which is also the index into the print item flags and the case number in
// ItemValue. Changing the order means changing all three together.
constexpr UINT kItemLabels[CGKQPrintHeader::kItems] = {
    IDS_HEADER_FILE_NAME,   IDS_HEADER_RECOVERY,        IDS_HEADER_SYNC,
    IDS_HEADER_CREATOR,     IDS_HEADER_FILE_NO,         IDS_HEADER_START_TIME,
    IDS_HEADER_END_TIME,    IDS_HEADER_START_CONDITION, IDS_HEADER_END_CONDITION,
    IDS_HEADER_CHANNELS,    IDS_HEADER_FILE_MESSAGE,    IDS_HEADER_REF_COUNT,
    IDS_HEADER_REF_NUMBERS, IDS_HEADER_PRINT_COMMENT,
};

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// Formats through long long so that the argument matches %lld.
CString Number(LONGLONG value) {
    CString text;
    text.Format("%lld", static_cast<long long>(value));
    return text;
}

// Earlier of two times by seconds, then milliseconds.
bool Before(const KQTime& a, const KQTime& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.milliseconds < b.milliseconds;
}

} // namespace

// Created without a size; ArrangePrintChildren sets the print height once the chosen items are
// known.
CGKQPrintHeader::CGKQPrintHeader(CGCore* parent, int id, DWORD state)
    : CGPrimitive(parent, id, state, 0, 0, 0, 0) {}

// Height of one row and of its font before scaling. The column offsets below are multiples of it.
int CGKQPrintHeader::RowUnit() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}

// Twelve row units from the start of a column: 12 * 12 = 144 or 12 * 14 = 168.
int CGKQPrintHeader::ColonOffset() {
    return kq::IsJapaneseBuild() ? 144 : 168;
}

// Fourteen row units, two to the right of the colon: 14 * 12 = 168 or 14 * 14 = 196.
int CGKQPrintHeader::ValueOffset() {
    return kq::IsJapaneseBuild() ? 168 : 196;
}

// Null without a document. BuildRows and ArrangePrintChildren test it in their loop conditions and
// then treat no item as chosen.
const BYTE* CGKQPrintHeader::GetPrintItemFlags() {
    return m_document ? m_document->m_graphPrint.items : nullptr;
}

CString CGKQPrintHeader::GetPrintComment() {
    if (!m_document) return CString();
    const char* comment = m_document->m_graphPrint.comment;
    // The length is bounded by the buffer size, so a comment that fills the buffer without a
    // terminator is not read past its end.
    return CString(std::string(comment, strnlen(comment, KQPrintSettings::kCommentBytes)));
}

// Text for one item, numbered as in kItemLabels. An unknown item or condition code gives an empty
// string; the row still appears, with its label and no value.
CString CGKQPrintHeader::ItemValue(int item) {
    if (!m_document) return CString();
    const KQFileFacts& facts = m_document->m_facts;
    switch (item) {
    case 0:
        return CString((m_document->m_name + m_document->m_extension).c_str());
    case 1:
        return LoadText((facts.flags & kFlagRecovered) ? IDS_HEADER_RECOVERED
                                                       : IDS_HEADER_RECOVERY_NONE);
    case 2:
        // Just the state 1 counts as done; other values are reported as not done.
        return LoadText(facts.processingState == 1 ? IDS_HEADER_SYNC_DONE
                                                   : IDS_HEADER_SYNC_NOT_DONE);
    case 3: {
        CString creator;
        m_document->GetCreatorName(creator);
        return creator;
    }
    case 4:
        return Number(facts.fileNumber);
    case 5:
        return FormatPreviewTime(facts.startTime);
    case 6:
        return FormatPreviewTime(facts.endTime);
    case 7:
        switch (facts.startCondition) {
        case 0:
            return LoadText(IDS_HEADER_START_NONE);
        case 1:
            return LoadText(IDS_HEADER_START_POINT);
        case 2:
            return LoadText(IDS_HEADER_START_DIVIDED);
        default:
            return CString();
        }
    case 8:
        switch (facts.endCondition) {
        case 0:
            return LoadText(IDS_HEADER_END_NONE);
        case 1:
            return LoadText(IDS_HEADER_END_POINT);
        case 2:
            return LoadText(IDS_HEADER_END_DIVIDED);
        case 4:
            return LoadText(IDS_HEADER_INCOMPLETE);
        case 8:
            return LoadText(IDS_HEADER_END_ERROR);
        default:
            return CString();
        }
    case 9:
        return Number(facts.channelCount);
    case 10: {
        // The stored comment may or may not end in a terminator.
        const std::vector<char>& stored = m_document->m_comment;
        const size_t length = std::find(stored.begin(), stored.end(), '\0') - stored.begin();
        return CString(std::string(stored.data(), length));
    }
    case 11:
        return Number(static_cast<LONGLONG>(m_document->m_refFiles.size()));
    case 12: {
        const std::vector<LONGLONG>& refs = m_document->m_refFiles;
        if (refs.empty()) return CString();
        // Shows the first and last numbers in stored order, not the smallest and largest. With a
        // single entry both sides are equal.
        return Number(refs.front()) + " - " + Number(refs.back());
    }
    case 13:
        return GetPrintComment();
    default:
        return CString();
    }
}

// Uses the whole file's time range unless range is 1 and both cursors have non-negative
// milliseconds.
CString CGKQPrintHeader::PrintedRange() {
    if (!m_document) return CString();
    KQTime from = m_document->m_facts.startTime;
    KQTime to = m_document->m_facts.endTime;
    const KQTime& a = m_document->m_cursorA;
    const KQTime& b = m_document->m_cursorB;
    if (m_document->m_graphPrint.range == 1 && a.milliseconds >= 0 && b.milliseconds >= 0) {
        // The cursors may be in either order. With A at 20 s and B at 10 s the range is printed as
        // 10 s to 20 s.
        from = Before(b, a) ? b : a;
        to = Before(b, a) ? a : b;
    }
    return FormatPreviewTime(from) + " - " + FormatPreviewTime(to);
}

// Lays out the chosen items and the two fixed rows. With five items in the first section and two
// in the second, a is 3: rows 0 to 2 on the left, 0 and 1 on the right, row 3 empty, the second
// section in rows 4 and 5, row 6 empty, and the fixed rows at 7 and 8.
std::vector<CGKQPrintHeader::Row> CGKQPrintHeader::BuildRows() {
    std::vector<Row> rows;
    const BYTE* flags = GetPrintItemFlags();
    std::vector<int> first, second;
    for (int i = 0; flags && i < kItems; ++i)
        if (flags[i]) (i < kFirstSectionItems ? first : second).push_back(i);
    // The first section fills the left column, then the right one.
    const int a = (static_cast<int>(first.size()) + 1) / 2;
    for (size_t k = 0; k < first.size(); ++k) {
        const int n = static_cast<int>(k);
        rows.push_back({n < a ? n : n - a, n < a ? 0 : 1, LoadText(kItemLabels[first[k]]),
                        ItemValue(first[k])});
    }
    // One empty row between the sections, also when the first is empty.
    int next = a + 1;
    for (int item : second)
        rows.push_back({next++, 0, LoadText(kItemLabels[item]), ItemValue(item)});
    // Without a second section the fixed rows follow the first one directly, after one empty row.
    int end = second.empty() ? a : next;
    CGKQGroupData* group = m_document ? m_document->CurrentGroup() : nullptr;
    rows.push_back(
        {end + 1, 0, LoadText(IDS_HEADER_PRINTED_GROUP), CString(group ? group->GetName() : "")});
    rows.push_back({end + 2, 0, LoadText(IDS_HEADER_PRINTED_RANGE), PrintedRange()});
    return rows;
}

// Reserves the height for the layout of BuildRows without building the texts. It counts sections
// by the same rule, so a change to the layout there needs one here too.
void CGKQPrintHeader::ArrangePrintChildren(int scale) {
    const int unit = RowUnit() * scale;
    m_printFont = GetFontBySize(unit, 0, 0);
    const BYTE* flags = GetPrintItemFlags();
    int n = 0, b = 0;
    for (int i = 0; flags && i < kItems; ++i)
        if (flags[i]) ++(i < kFirstSectionItems ? n : b);
    const int a = (n + 1) / 2;
    // For five and two items a is 3 and b is 2, so rows is 7 and the height 11 units. BuildRows
    // ends at row 8, which leaves two units spare.
    const int rows = a && b ? a + b + 2 : a ? a + 1 : b ? b + 1 : 0;
    SetPrintHeight((rows + 4) * unit);
}

void CGKQPrintHeader::DrawPrint(CDC* dc, CPrintInfo* info) {
    if (!dc) return;
    // The panes printed before the header leave the context clipped to
    // their area.
    if (!info || !info->m_bPreview) ClipToPrintVisible(dc);
    const int s = GetPrintScale();
    const int unit = RowUnit() * s;
    CRect area;
    GetPrintRectInRoot(area);
    // The font is the one made in ArrangePrintChildren, which therefore has to run before
    // printing.
    CFont* font = CGFont::GetFontHandle(m_printFont);
    const int middle = (area.left + area.right) / 2;
    // The rows are built anew on each draw, so the printed values are those of the document at
    // that moment. Row numbers become positions by multiplying with the scaled row unit.
    for (const Row& row : BuildRows()) {
        const int x = row.column ? middle : area.left;
        const int top = area.top + unit * row.row;
        const int bottom = top + unit;
        DrawTextInRect(dc, x, top, area.right, bottom, 1, kBlack, font, row.label);
        DrawTextInRect(dc, x + ColonOffset() * s, top, area.right, bottom, 1, kBlack, font, ":");
        DrawTextInRect(dc, x + ValueOffset() * s, top, area.right, bottom, 1, kBlack, font,
                       row.value);
    }
}
