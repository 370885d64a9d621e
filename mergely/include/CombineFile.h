// The combined output (".kqc"): files of one measurement and one unit that
// the unit wrote one FIFO per series (the series told apart by the group key
// in the file number's high word) joined into one file. Each group becomes a
// FIFO holding its files' records end to end in file-number order, time gaps
// between files filled with "no value" samples; nothing is resampled.
#pragma once

#include "LinkFileInfo.h"

#include <memory>
#include <string>
#include <vector>

class CGKQSPDocument;

// The group key of a file number: the low 16 bits of its high word.
inline LONG GroupKey(LONGLONG fileNumber) {
    return static_cast<LONG>((static_cast<unsigned long long>(fileNumber) >> 32) & 0xFFFF);
}

// Replace current by candidate when it lies earlier (or later); a time
// whose seconds are 0 counts as unset.
void TakeEarlier(KQTime* current, const KQTime& candidate);
void TakeLater(KQTime* current, const KQTime& candidate);

// One group: the files of one group key, ascending by number.
class CGKQCFFifo {
public:
    const CGKQLinkFileInfo* FileNumbered(LONGLONG number) const;

    LONG m_key = 0;
    int m_index = 0;
    LONG m_interval = 0, m_factor = 0;
    std::vector<KQFileChannelR0102> m_channels; // of its first file, FIFO index = group index
    std::vector<std::unique_ptr<CGKQLinkFileInfo>> m_files;
};

// The input and the groups of its measurement found beside it.
class CGKQCFFileManager {
public:
    explicit CGKQCFFileManager(CGKQSPDocument* document) : m_document(document) {}
    // 0, a read error of the input, or 16.
    int Collect(const char* inputPath);

    int SetInput(const char* inputPath);
    void ScanFolder();
    void ClassifyFile(const std::string& name);
    void KeepInputGroups();
    void SortAndIndex();

    LONGLONG InputNumber() const;
    int GroupCount() const { return static_cast<int>(m_groups.size()); }

    CGKQSPDocument* m_document;
    CGKQLinkFileInfo m_input;
    std::string m_folder, m_name;
    std::vector<std::unique_ptr<CGKQCFFifo>> m_groups;
    int m_master = 0;
};

// One file number with the file of each group (null where a group has none).
class CGKQCFFileSet {
public:
    bool IsComplete() const;
    // 0 same group keys, -1 the other's a proper subset, 1 a proper superset,
    // 2 otherwise.
    int CompareGroups(const CGKQLinkFileInfo& other) const;

    LONGLONG m_number = 0;
    std::vector<const CGKQLinkFileInfo*> m_files;
};

class CGKQCFCombFile;
// The combined file's writer. Channel columns are filled a piece at a time,
// so the write position moves between the pieces.
using CombineOutputWriter = CFilacio;

// Reads one FIFO's data over the file sets and puts it into the combined
// file's time and channel columns. Each source file is read once, a piece of
// scans at a time with every channel of the FIFO, and each piece of each
// column is written at its own place in the output, so memory stays at two
// pieces however long the columns are: while one piece is written (on a
// thread of its own) the next is read.
class CombineChannelReader {
public:
    explicit CombineChannelReader(CGKQCFCombFile* file);
    virtual ~CombineChannelReader();

    // Lays out the FIFO's columns for its channel count and sizes the piece
    // buffers; 0 or a result.
    int Setup(LONG channels);
    // Times and channels of FIFO m_fifo over the sets. The writer stands at
    // the start of the FIFO's data and is left at its end; 0, a read result
    // (*error 0) or a writer result with its system error.
    int WriteFifo(CombineOutputWriter& writer, DWORD* error);

    CGKQCFCombFile* m_file;
    std::vector<KQDllChReadBuffer> m_descriptors;
    LONG m_columnLength = 0;
    LONG m_channelCount = 0;
    LONG m_pieceScans = 0;
    int m_fifo = 0;
    LONG m_flags = 0;
    LONG m_samplesWritten = 0;
    double m_progress = 0, m_step = 0;

private:
    struct Output;
    class PieceWriter;
    // One piece of every column: channel samples column after column, PC
    // times, KQTimes; its first scan and scan count.
    struct Piece {
        BYTE* samples = nullptr; // in m_sampleMemory

        std::vector<LONGLONG> pcTimes;
        std::vector<KQTime> kqTimes;
        LONG first = 0, count = 0;
    };

    int ReadFile(const CGKQLinkFileInfo& file, LONG count, PieceWriter& writer);
    int FillMissing(long long count, PieceWriter& writer);
    // Hands the filled piece to the writer and takes the other one.
    int Submit(LONG count, PieceWriter& writer);
    int WritePiece(const Piece& piece, Output& out);
    BYTE* Column(Piece& piece, LONG j) { return piece.samples + m_pieceOffsets[j]; }
    // Both pieces' samples in one uncleared block (on huge pages where the
    // system has them, so that filling it takes few page faults).
    struct FreeMemory {
        void operator()(BYTE* p) const;
    };
    std::unique_ptr<BYTE, FreeMemory> m_sampleMemory;
    std::size_t m_sampleBytes = 0; // of one piece

    Piece m_pieces[2];
    int m_filling = 0;                       // the piece being filled
    LONG m_produced = 0;                     // scans filled and handed over so far
    std::vector<std::size_t> m_pieceOffsets; // of each channel in a piece's samples
    std::vector<long long> m_columnOffsets;  // of each channel in the FIFO's data
    std::vector<uint16_t> m_lastStatus;      // of each channel's last sample
    std::vector<KQDllChReadBuffer> m_fields; // what one read takes from each record
    LONGLONG m_lastPc = 0;
};

class CGKQCFCombFile : public CGKQLinkFileInfo {
public:
    CGKQCFCombFile(CGKQSPDocument* document, CGKQCFFileManager* files);
    ~CGKQCFCombFile();

    int BuildHeader();
    // 0, 6, 12, 17 or 21.
    int Create(const char* outputPath);
    int WriteData();
    int MapWriteError(int writerResult, DWORD systemError);

    void CopyHeaderFromSet(const CGKQCFFileSet& set);
    bool AddSetToEstimate(const CGKQCFFileSet& set, bool initial);
    void StoreUnitLayout();
    void MergeSet(const CGKQCFFileSet& set);
    int CheckExistingOutput(const char* path);
    int CompareExisting(const CGKQLinkFileInfo& existing);
    bool CoversSets(const CGKQLinkFileInfo& existing) const;
    bool IsSubset(const CGKQLinkFileInfo& existing) const;

    const CGKQLinkFileInfo& MasterOf(const CGKQCFFileSet& set) const;
    const CGKQCFFileSet& InitialSet() const { return *m_sets[m_initialIndex]; }

    // The output, the temporary being written (empty when none) and the
    // output's folder.
    std::string m_finalPath, m_tempPath, m_outputFolder;
    CGKQCFFileManager* m_files;
    bool m_limitReached = false;
    std::vector<std::unique_ptr<CGKQCFFileSet>> m_sets; // ascending numbers
    std::size_t m_initialIndex = 0;
    // Scans per read piece; 0 sizes the pieces by the piece buffer.
    LONG m_pieceScans = 0;

    KQFileUnitHeaderR0100 m_workUnit{};
    long long m_workUnitSize = 0;
    long long m_workFifoSizes[kMaxOutputFifos] = {};
    KQFileFifoHeaderR0102 m_workFifos[kMaxOutputFifos] = {};
    LONG m_largestScans = 0;
    long long m_filesSoFar = 0, m_marksSoFar = 0;

    // Files this one supersedes; deleted once it is in place.
    std::vector<std::string> m_superseded;
    bool m_replaceFinal = false;

private:
    void SetUnitFromSet(const CGKQCFFileSet& set);
    void ShowLimitMessage(int id, int stringId);
    void Supersede(const std::string& path);
    int Finish();
    // Closes the writer and removes the unfinished temporary, if any.
    void DiscardTemporary();

    CGKQSPDocument* m_document;
    std::unique_ptr<CombineOutputWriter> m_writer;
    std::unique_ptr<CombineChannelReader> m_reader;
    bool m_built = false;
    friend class CombineChannelReader;
};
