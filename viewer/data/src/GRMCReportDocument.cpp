/*
 * Loads a report file and flattens its blocks into parallel lists: time, status, kind and value
 * count have one entry per block, while the value lines of all blocks run on in one list. The
 * per-block counts are what leads back from a block and line number to a place in that list. The
 * kinds found are also joined into one mask.
 */
#include "GRMCReportDocument.h"

#include "ReportReaders.h"

GADGET_IMPLEMENT_CLASS(CGRMVReportDocument, CGDocument);
GADGET_IMPLEMENT_CLASS(CGRMCReportDocument, CGRMVReportDocument);

namespace {
CDocTemplate* g_reportTemplate = nullptr;
}

int ReportKindBit(const CString& dataKind) {
    static const struct {
        const char* kind;
        int bit;
    } kBits[] = {{"Free", kReportKindFree},
                 {"Hourly", kReportKindHourly},
                 {"Daily", kReportKindDaily},
                 {"Weekly", kReportKindWeekly},
                 {"Monthly", kReportKindMonthly}};
    // The match is exact and case-sensitive, so "daily" gives 0, as does any unknown kind.
    for (const auto& b : kBits)
        if (dataKind.str() == b.kind) return b.bit;
    return 0;
}

CGRMVReportDocument::CGRMVReportDocument(CGCore* parent, int id, CGDocumentLink* document)
    : CGRMVDocument(parent, id, document, kRMReportDocument) {}

void CGRMVReportDocument::ReadReportBlocks(const CReportBlockList& blocks) {
    m_kindMask = 0;
    for (const auto& block : blocks) {
        const CReportTimeSection& time = block->GetTimeSection();
        m_times.push_back(ReportField(time.GetTime(), 1));
        m_statusLines.push_back(time.GetStatus());
        const CReportValueList& values = block->GetValues();
        // This member ends up with the count of the last block; lookups use m_blockValueCounts, as
        // blocks may differ in length.
        m_valueLinesPerBlock = static_cast<int>(values.GetCount());
        m_blockValueCounts.push_back(m_valueLinesPerBlock);
        int bit = ReportKindBit(ReportField(block->GetDataType(), 1));
        // An hourly and a daily block together leave both bits set. An unknown kind adds nothing
        // here but still gets its 0 in m_kinds, keeping the lists aligned.
        m_kindMask |= bit;
        m_kinds.push_back(bit);
        for (ReportPosition p = 0; p < values.End(); ++p)
            m_valueLines.push_back(values.At(p).GetText());
    }
}

int CGRMVReportDocument::GetBlockFirstValueLine(int block) const {
    int first = 0;
    for (int i = 0; i < block && i < static_cast<int>(m_blockValueCounts.size()); ++i)
        first += m_blockValueCounts[i];
    return first;
}

// The pointer refers into m_valueLines, so it holds only until that list changes. A block or line
// out of range gives null.
const CString* CGRMVReportDocument::GetBlockValueLine(int block, int line) const {
    if (block < 0 || block >= static_cast<int>(m_blockValueCounts.size())) return nullptr;
    if (line < 0 || line >= m_blockValueCounts[block]) return nullptr;
    size_t at = static_cast<size_t>(GetBlockFirstValueLine(block) + line);
    return at < m_valueLines.size() ? &m_valueLines[at] : nullptr;
}

CGRMCReportDocument::CGRMCReportDocument(CGCore* parent, int id, CGDocumentLink* document)
    : CGRMVReportDocument(parent, id, document) {}

CGRMCReportDocument::~CGRMCReportDocument() = default;

int CGRMCReportDocument::LoadFile(const char* path) {
    // One load per document: ReadReportBlocks appends to its lists without clearing them. The
    // reader is kept after a failed read too, so a retry needs a new document.
    if (m_reader || !PathFits(path)) return 0;
    m_reader = std::make_unique<CReportFileReader>();
    m_reader->Reset();
    CReportTextFile file(path);
    if (m_reader->Read(file) != kReportOk) return 0;
    TakeHeader(*m_reader);
    ReadReportBlocks(m_reader->GetBlocks());
    SetPath(path);
    return 1;
}

CDocTemplate* CGRMCReportDocument::GetDocTemplate() const {
    return g_reportTemplate;
}

void CGRMCReportDocument::SetReportDocTemplate(CDocTemplate* docTemplate) {
    g_reportTemplate = docTemplate;
}
