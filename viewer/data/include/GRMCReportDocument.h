// The document of a report file: the header values of CGRMVDocument and the
// blocks, each with its kind, time, status line and value lines.
#pragma once

#include "GRMVDocument.h"

#include <memory>

class CReportBlockList;
class CReportFileReader;

// Kind bits of a block's data kind (exact case); other kinds give 0.
enum {
    kReportKindFree = 1,
    kReportKindHourly = 2,
    kReportKindDaily = 4,
    kReportKindWeekly = 8,
    kReportKindMonthly = 16,
};
int ReportKindBit(const CString& dataKind);

class CGRMVReportDocument : public CGRMVDocument {
    GADGET_DECLARE_CLASS()

public:
    CGRMVReportDocument(CGCore* parent, int id, CGDocumentLink* document);

    // Fills the block lists from the reader's blocks.
    virtual void ReadReportBlocks(const CReportBlockList& blocks);

    // The number of value lines of the last block.
    int GetValueLinesPerBlock() const { return m_valueLinesPerBlock; }
    int GetKindMask() const { return m_kindMask; }
    const std::vector<int>& GetKinds() const { return m_kinds; }
    const ReportStringList& GetTimes() const { return m_times; }
    const ReportStringList& GetValueLines() const { return m_valueLines; }
    const ReportStringList& GetStatusLines() const { return m_statusLines; }
    // Each block's own number of value lines, and where its lines start in
    // the value-line list: blocks may differ in length.
    const std::vector<int>& GetBlockValueCounts() const { return m_blockValueCounts; }
    int GetBlockCount() const { return static_cast<int>(m_kinds.size()); }
    int GetBlockFirstValueLine(int block) const;
    // Value line i of a block; null past the block's own lines.
    const CString* GetBlockValueLine(int block, int line) const;

protected:
    int m_valueLinesPerBlock = 0;
    int m_kindMask = 0;
    std::vector<int> m_kinds;
    ReportStringList m_times;
    ReportStringList m_valueLines;
    ReportStringList m_statusLines;
    std::vector<int> m_blockValueCounts;
};

class CGRMCReportDocument : public CGRMVReportDocument {
    GADGET_DECLARE_CLASS()

public:
    CGRMCReportDocument(CGCore* parent, int id, CGDocumentLink* document);
    ~CGRMCReportDocument() override;

    // 1 loaded, 0 not: a document loads once, and a path too long for the
    // path fields or a file the report reader refuses leaves it empty.
    int LoadFile(const char* path) override;
    CDocTemplate* GetDocTemplate() const override;

    void SelectChannelLabels() { SetLabelMode(kRMChannelLabels); }
    void SelectTagLabels() { SetLabelMode(kRMTagLabels); }
    int GetLabelMode() const { return m_labelMode; }

    // The application registers the template of report files here.
    static void SetReportDocTemplate(CDocTemplate* docTemplate);

private:
    void SetLabelMode(int mode) {
        if (m_labelMode != mode) m_labelMode = mode;
    }

    int m_labelMode = kRMChannelLabels;
    std::unique_ptr<CReportFileReader> m_reader;
};
