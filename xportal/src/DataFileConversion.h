// One conversion run: reads the facts, channels, groups and marks of one data
// file, sizes the sheet and writes it cell by cell.
#pragma once

#include "ConvChannel.h"
#include "ConvertCall.h"
#include "DisplaySettingFile.h"
#include "RowBlock.h"
#include "Filacio.h"
#include "Sheetcvt.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDataFileConversion {
public:
    explicit CDataFileConversion(const ConvertCall& request);
    ~CDataFileConversion();
    CDataFileConversion(const CDataFileConversion&) = delete;
    CDataFileConversion& operator=(const CDataFileConversion&) = delete;

    // The whole run: 0, 5, 7, a refusal of the arguments or the data file's
    // access result.
    int Run();

private:
    enum TimeForm { kAbsolute = 1, kRelative = 2 };

    void AbandonOutput();
    int CheckArguments() const;
    int ReadFileInfo();
    void ComputeClockRatio();
    int FindDataBlock();
    void ReadDisplaySettings();
    int SelectChannels();
    void SelectGroupSlots();
    int ReadMarks();
    int ReadReferencedFiles();
    void SizeOutput();

    KQTime GetRecordTime(LONGLONG record) const;
    LONGLONG MarkTimeToMs(const KQFileMarkR0100& mark) const;
    int GetMarkKind(LONGLONG record) const;
    // True when no mark lies near the time of any record from first to last,
    // so that none of them shows a mark; false when one may.
    bool NoMarkNear(LONGLONG first, LONGLONG last) const;

    // Writing (the sheet layout).
    int WriteAll();
    int WriteHeaderBlock();
    int WriteColumnHeaders();
    int WriteDataRows();
    int WriteTransposedHeaderRows();
    int WriteTransposedRows();

    // Cells are gathered into blocks of rows (CRowBlock) and handed to the
    // writer at once. The value cell of a decoded sample, and the value
    // cells of one channel for count records from first, every step-th.
    SheetcvtCell MakeValueCell(CRowBlock& block, double value, int status, bool exponent,
                               int decimals) const;
    void MakeValueCells(CRowBlock& block, const CConvChannel& channel, LONGLONG first,
                        LONGLONG step, size_t count, SheetcvtCell* cells) const;
    // The date (or days) and clock cells of a record's time, and its seconds.
    // The texts are formatted once for every record of the same second.
    void MakeTimeCells(CRowBlock& block, LONGLONG record, int dayDigits, SheetcvtCell* date,
                       SheetcvtCell* clock, double* seconds) const;
    // The cells of the data rows of records first + k x step, k from k0 on.
    void MakeDataRows(CRowBlock& block, const std::vector<CConvChannel*>& channels, LONGLONG k0,
                      size_t rows) const;

    // The body of the normal layout flows through the threads of the
    // process's pool in items of rows; chunks of records are read into a
    // few slots, each with its own reader and channel buffers; the rows
    // reach the writer in record order.
    struct ChunkSlot;
    struct BodyFlow;
    bool PrepareSlot(ChunkSlot& slot, bool own, int chunkRecords);
    ChunkSlot* SlotFor(BodyFlow& flow, LONGLONG item, std::unique_lock<std::mutex>& lock);
    void RunItems(BodyFlow& flow);

    int PutString(int row, int column, const char* text);
    int PutLabel(int row, int column, int id);
    int PutCells(int row, int column, int rowCount, int columnCount, const SheetcvtCell* cells);
    // The block without progress.
    int WriteBlock(int row, int column, int rowCount, int columnCount,
                   const SheetcvtCell* cells) const;
    int PutNumber(int row, int column, double value, int decimals);
    int PutExp(int row, int column, double value);
    void PostProgress(int row);

    ConvertCall m_request;
    std::string m_inputPath, m_outputPath, m_displaySettingPath;
    std::string m_fileName; // name and extension of the input, without its folder
    int m_sheetType;
    int m_timeForm;

    std::unique_ptr<CDisplaySettingFile> m_reader;
    DWORD m_settingType;
    // The display slots of the reader's 50 groups, kept when it was read.
    std::vector<KQFileDispChR0100> m_settingSlots;
    bool m_settingMarks;

    // File facts.
    SHORT m_headerFlags;
    LONG m_creator;
    LONG m_syncProcessed;
    GUID m_guid;
    LONGLONG m_fileNumber;
    LONG m_startCondition, m_endCondition;
    LONGLONG m_startPC, m_endPC;
    KQTime m_startTime, m_endTime;
    std::string m_comment;
    LONG m_channelCount, m_groupCount, m_slotsPerGroup, m_markCount, m_refFileCount, m_unitCount;
    KQTime m_roundedStart, m_roundedEnd;

    LONG m_dataBlock;
    KQFileUnitHeaderR0100 m_unitHeader;
    KQFileFifoHeaderR0102 m_fifoHeader;

    std::vector<KQFileChannelR0102> m_fifoChannels;
    std::vector<std::unique_ptr<CConvChannel>> m_channels;
    std::vector<KQFileDispChR0100> m_groupSlots;
    std::vector<KQFileMarkR0100> m_marks;
    std::vector<LONGLONG> m_markMs; // mark times in ms, stored order
    std::vector<LONGLONG> m_refFiles;

    LONGLONG m_recordCount;
    double m_clockRatio;
    int m_handle;
    CConvFile m_file;
    int m_rows, m_columns;
    int m_lastPercent;
    CRowBlock m_block; // blocks of the heading rows and the transposed layout
};
