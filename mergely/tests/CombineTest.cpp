// Combining the per-FIFO file series of one measurement into one file: the
// groups and sets a run takes, the combined header, the gap entries between
// files, existing combined files, read back through the data file library.
#include "SyncFixtures.h"

#include "CombineFile.h"
#include "MergelyJob.h"
#include "SPDocument.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
using namespace synctest;
namespace fs = std::filesystem;

int64_t Numbered(int key, int64_t number) {
    return (int64_t{key} << 32) | number;
}

// A file of group `key`: one FIFO of `channels` int16 channels whose values
// tell group, channel and global scan apart.
FileDesc GroupFile(int key, int64_t number, int64_t firstScan, int32_t scans, int32_t start = 1,
                   int32_t end = 1, int channels = 2, int32_t interval = 100) {
    FileDesc s;
    s.number = Numbered(key, number);
    s.firstScan = firstScan;
    s.scans = scans;
    s.startCondition = start;
    s.endCondition = end;
    s.fifos = {FifoDesc{interval, 1, std::vector<int32_t>(channels, 0x0002)}};
    s.value = [key](int c, int64_t k) { return static_cast<int32_t>(key * 1000 + c * 100 + k); };
    return s;
}

std::string Write(const std::string& folder, const FileDesc& s) {
    return WriteFile(folder,
                     "g" + std::to_string(s.number >> 32) + "_" +
                         std::to_string(s.number & 0xffffffff) + ".kqd",
                     s);
}

int Combine(const std::string& input, const std::string& output = "",
            std::string* outputPath = nullptr) {
    CHeadlessViewerLink headless;
    CHeadlessStatusDisplay status;
    CMergelyDlg dialog(&headless, &status);
    dialog.SetShowMessages(false);
    dialog.SetMode(kModeCombine);
    EXPECT_EQ(dialog.SetupCommandLine(input.c_str(), output.c_str(), 0), 0);
    dialog.OnStartCombine();
    dialog.WaitForWorker();
    if (outputPath) *outputPath = dialog.OutputPath();
    return dialog.Result();
}

struct Sample {
    uint16_t status;
    int16_t value;
};

std::vector<Sample> Column(CFilacio& file, int fifo, int position) {
    KQFileFifoHeaderR0102 h{};
    EXPECT_EQ(file.GetKqFileFifoHeader(0, fifo, &h), 0);
    const int n = static_cast<int>(h.lastScan - h.firstScan + 1);
    std::vector<Sample> out(n);
    EXPECT_EQ(
        file.GetKqFileFifoDataByIndex(0, fifo, position, nullptr, nullptr, out.data(), n, 4, 0), 0);
    return out;
}

std::vector<KQTime> Times(CFilacio& file, int fifo) {
    KQFileFifoHeaderR0102 h{};
    EXPECT_EQ(file.GetKqFileFifoHeader(0, fifo, &h), 0);
    const int n = static_cast<int>(h.lastScan - h.firstScan + 1);
    std::vector<KQTime> out(n);
    EXPECT_EQ(file.GetKqFileFifoDataByIndex(0, fifo, 0, nullptr, out.data(), nullptr, n, 0, 0), 0);
    return out;
}

// Group 1 holds 4, 5, 6 and a stray 8; group 2 holds 5 and 6. File 5 is
// divided at both ends, so the run walks both ways from it. Group 1's file 6
// starts three scans after its file 5 ended.
struct Measurement {
    std::string folder, input;
    explicit Measurement(const std::string& name) {
        folder = FreshFolder(name);
        Write(folder, GroupFile(1, 4, 0, 10, 1, 2));
        input = Write(folder, GroupFile(1, 5, 10, 10, 0, 2));
        Write(folder, GroupFile(1, 6, 23, 10, 0, 1));
        Write(folder, GroupFile(1, 8, 40, 10, 0, 1));
        // Group 2 was written first and has a slower scan.
        Write(folder, GroupFile(2, 5, 5, 5, 0, 2, 3, 200));
        Write(folder, GroupFile(2, 6, 10, 5, 0, 1, 3, 200));
    }
};

TEST(CombineRun, JoinsTheGroupsSetsInNumberOrderWithGapEntries) {
    Measurement m("combine_run");
    std::string output;
    ASSERT_EQ(Combine(m.input, "", &output), 0);
    EXPECT_EQ(output, m.folder + "g1_5.kqc");
    EXPECT_FALSE(TemporaryLeftBeside(output));

    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
    CGKQLinkFileInfo header;
    ASSERT_EQ(header.ReadHeaders(output.c_str()), 0);
    EXPECT_EQ(header.m_processed, 2);
    EXPECT_EQ(header.m_creator, 5);
    EXPECT_EQ(header.m_unitCount, 1);
    EXPECT_EQ(header.m_units[0].fifoCount, 2);
    EXPECT_EQ(header.GetUnitId(), 0x1234);
    // Set 4 lacks group 2 and 8 breaks group 1's run: sets 5 and 6.
    EXPECT_EQ(header.m_refFiles, (std::vector<LONGLONG>{Numbered(1, 5), Numbered(2, 5),
                                                        Numbered(1, 6), Numbered(2, 6)}));
    EXPECT_EQ(header.m_endCondition, 1);
    ASSERT_EQ(header.m_channels.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(header.m_channels[i].fifoIndex, i < 2 ? 0 : 1) << i;
        EXPECT_EQ(header.m_channels[i].scanPosition, i < 2 ? i : i - 2) << i;
    }

    // FIFO 0 is group 1 (the lower key): 10 scans, 3 missing, 10 scans.
    const std::vector<Sample> ch1 = Column(file, 0, 1);
    ASSERT_EQ(ch1.size(), 23u);
    for (int i = 0; i < 23; ++i) {
        SCOPED_TRACE(i);
        if (i >= 10 && i < 13) {
            EXPECT_EQ(ch1[i].status, kMissingStatus);
            EXPECT_EQ(ch1[i].value, 0);
        } else {
            EXPECT_EQ(ch1[i].status, 0);
            EXPECT_EQ(ch1[i].value, 1000 + 100 + 10 + i);
        }
    }
    const std::vector<KQTime> times = Times(file, 0);
    ASSERT_EQ(times.size(), 23u);
    EXPECT_EQ(TimeMillis(times[9]), (int64_t{kStartSeconds} * 1000) + 1900);
    for (int i = 10; i < 13; ++i) {
        EXPECT_EQ(times[i].seconds, 0);
        EXPECT_EQ(times[i].milliseconds, -1);
    }
    EXPECT_EQ(TimeMillis(times[13]), (int64_t{kStartSeconds} * 1000) + 2300);

    // FIFO 1 is group 2: ten scans without a gap, three channels.
    const std::vector<Sample> ch2 = Column(file, 1, 2);
    ASSERT_EQ(ch2.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ch2[i].value, 2000 + 200 + 5 + i) << i;
}

TEST(CombineRun, InputKindsAndGroupLimits) {
    struct Case {
        int32_t creator;
        int32_t processed; // applies to creator 5 only
        int expected;
    };
    const Case cases[] = {
        {1, 0, 0},  {6, 0, 0},  {7, 0, 0},  {-2, 0, 0}, {-1, 0, 16}, {0, 0, 16},
        {2, 0, 16}, {3, 0, 16}, {4, 0, 16}, {5, 0, 16}, {5, 1, 16},  {5, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.creator);
        const std::string folder = FreshFolder("combine_kind");
        Write(folder, GroupFile(1, 1, 0, 5));
        FileDesc in = GroupFile(2, 1, 0, 5);
        in.creator = c.creator;
        kqfixture::File image = MakeFile(in);
        image.processing = c.processed;
        const std::string input = folder + "in.kqd";
        DWORD error = 0;
        ASSERT_EQ(kqfixture::WriteThroughFilacio(image, input, &error), 0);
        EXPECT_EQ(Combine(input), c.expected);
    }

    // A synchronised output as input: refused.
    {
        const std::string folder = FreshFolder("combine_synced");
        Write(folder, GroupFile(1, 1, 0, 5));
        kqfixture::File synced = MakeFile(GroupFile(1, 1, 0, 5));
        synced.creator = 5;
        synced.processing = 1;
        DWORD error = 0;
        ASSERT_EQ(kqfixture::WriteThroughFilacio(synced, folder + "s.kqs", &error), 0);
        EXPECT_EQ(Combine(folder + "s.kqs", folder + "s.kqc"), 16);
    }
    // Five groups do not fit the output's FIFOs: refused, nothing written.
    {
        const std::string folder = FreshFolder("combine_five");
        for (int key = 1; key <= 5; ++key)
            Write(folder, GroupFile(key, 1, 0, 5));
        EXPECT_EQ(Combine(folder + "g1_1.kqd"), 16);
        EXPECT_FALSE(fs::exists(folder + "g1_1.kqc"));
        EXPECT_FALSE(TemporaryLeftBeside(folder + "g1_1.kqc"));
    }
    // Files of another unit or measurement form no group of their own.
    {
        const std::string folder = FreshFolder("combine_other");
        const std::string input = Write(folder, GroupFile(1, 1, 0, 5));
        FileDesc otherUnit = GroupFile(2, 1, 0, 5);
        otherUnit.unitIdentity = 0x999;
        Write(folder, otherUnit);
        FileDesc otherGuid = GroupFile(3, 1, 0, 5);
        otherGuid.guid = 9;
        Write(folder, otherGuid);
        std::string output;
        ASSERT_EQ(Combine(input, "", &output), 0);
        CGKQLinkFileInfo header;
        ASSERT_EQ(header.ReadHeaders(output.c_str()), 0);
        EXPECT_EQ(header.m_units[0].fifoCount, 1);
    }
}

TEST(CombineRun, ExistingCombinedFilesAndTheOutputName) {
    Measurement m("combine_existing");
    std::string first;
    ASSERT_EQ(Combine(m.input, "", &first), 0);

    // An existing combined file covering every set: its path is the answer.
    std::string reported;
    EXPECT_EQ(Combine(m.input, "again.kqc", &reported), 21);
    EXPECT_EQ(reported, first);
    EXPECT_FALSE(fs::exists(m.folder + "again.kqc"));
    // The combined file as input: it already is the latest.
    EXPECT_EQ(Combine(first, "again.kqc"), 6);

    // One more set: the older combined file is a subset of the new run and
    // is deleted once the new file is in place.
    Write(m.folder, GroupFile(1, 6, 23, 10, 0, 2));
    Write(m.folder, GroupFile(2, 6, 10, 5, 0, 2, 3, 200));
    Write(m.folder, GroupFile(1, 7, 33, 5, 0, 1));
    Write(m.folder, GroupFile(2, 7, 15, 5, 0, 1, 3, 200));
    std::string longer;
    ASSERT_EQ(Combine(m.input, "longer.kqc", &longer), 0);
    EXPECT_TRUE(fs::exists(longer));
    EXPECT_FALSE(fs::exists(first));
    CGKQLinkFileInfo header;
    ASSERT_EQ(header.ReadHeaders(longer.c_str()), 0);
    EXPECT_EQ(header.m_refFiles.size(), 6u);

    // Another file at the output's name is kept: the run takes a new name.
    {
        std::FILE* f = std::fopen((m.folder + "taken.kqc").c_str(), "wb");
        std::fputs("not a data file", f);
        std::fclose(f);
        fs::remove(longer);
        std::string renamed;
        ASSERT_EQ(Combine(m.input, "taken.kqc", &renamed), 0);
        EXPECT_NE(renamed, m.folder + "taken.kqc");
        EXPECT_EQ(fs::file_size(m.folder + "taken.kqc"), 15u);
    }
}

// Which numbers a run takes: forward while the last file is divided at its
// end, backward until a file that starts the measurement, only where every
// group has a file; the master group is the one with the fastest scan.
TEST(CombineSets, WalkFromTheInputWhileEveryGroupHasTheNumber) {
    struct Case {
        const char* name;
        int32_t inputStart, inputEnd;
        bool group2Has6;
        std::vector<LONGLONG> sets;
    };
    const Case cases[] = {
        {"both ways", 0, 2, true, {4, 5, 6}},
        {"input starts", 1, 2, true, {5, 6}},
        {"input ends", 0, 1, true, {4, 5}},
        {"incomplete set", 0, 2, false, {4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = FreshFolder("combine_sets");
        for (int key : {1, 2}) {
            const int32_t interval = key == 2 ? 50 : 100;
            Write(folder, GroupFile(key, 4, 0, 5, 1, 2, 1, interval));
            Write(folder, GroupFile(key, 5, 5, 5, c.inputStart, c.inputEnd, 1, interval));
            if (key == 1 || c.group2Has6)
                Write(folder, GroupFile(key, 6, 10, 5, 0, 1, 1, interval));
        }
        CHeadlessViewerLink viewer;
        CGKQSPDocument document(&viewer, nullptr);
        document.m_showMessages = false;
        CGKQCFFileManager files(&document);
        ASSERT_EQ(files.Collect((folder + "g1_5.kqd").c_str()), 0);
        EXPECT_EQ(files.m_master, 1);
        CGKQCFCombFile combined(&document, &files);
        ASSERT_EQ(combined.BuildHeader(), 0);
        std::vector<LONGLONG> numbers;
        for (const auto& set : combined.m_sets)
            numbers.push_back(set->m_number);
        EXPECT_EQ(numbers, c.sets);
        // The header is the master's (group 2) file of the input's number.
        EXPECT_EQ(combined.m_fileNumber, Numbered(2, 5));
        EXPECT_EQ(combined.m_refFiles.size(), 2 * c.sets.size());
        EXPECT_EQ(combined.m_refFiles.front(), Numbered(1, c.sets.front()));
    }
}

// A combined file's groups are the keys of its leading references of one
// number, compared with the run's groups of keys 1 and 2.
TEST(CombineSets, GroupComparisonWithAnExistingCombinedFile) {
    CGKQLinkFileInfo one, two;
    one.m_fileNumber = Numbered(1, 5);
    two.m_fileNumber = Numbered(2, 5);
    CGKQCFFileSet set;
    set.m_number = 5;
    set.m_files = {&one, &two};
    struct Case {
        std::vector<LONGLONG> refs;
        int expected;
    };
    const Case cases[] = {
        {{Numbered(1, 5), Numbered(2, 5), Numbered(1, 6), Numbered(2, 6)}, 0},
        {{Numbered(2, 4), Numbered(1, 4)}, 0},
        {{Numbered(1, 5), Numbered(1, 6)}, -1},
        {{Numbered(1, 5), Numbered(2, 5), Numbered(3, 5)}, 1},
        {{Numbered(1, 5), Numbered(3, 5)}, 2},
        {{}, 2},
    };
    for (const Case& c : cases) {
        CGKQLinkFileInfo existing;
        existing.m_refFiles = c.refs;
        EXPECT_EQ(set.CompareGroups(existing), c.expected) << c.refs.size();
    }
}

// Runs a combine through its objects, reading the sources in pieces of the
// given number of scans (0: the pieces the buffer holds).
int CombineInPieces(const std::string& input, const std::string& output, LONG pieceScans) {
    CHeadlessViewerLink viewer;
    CGKQSPDocument document(&viewer, nullptr);
    document.m_showMessages = false;
    CGKQCFFileManager files(&document);
    if (int rc = files.Collect(input.c_str())) return rc;
    CGKQCFCombFile combined(&document, &files);
    combined.BuildHeader();
    if (int rc = combined.Create(output.c_str())) return rc;
    combined.m_pieceScans = pieceScans;
    return combined.WriteData();
}

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint16_t GroupOneStatus(int64_t k) {
    return static_cast<uint16_t>(0x0100 | (k & 0x3F));
}

// Sources of every kind a piece can meet. Group 1: three channels of 4, 6 and
// 4 bytes with alarm bits in their status; file 2 starts three scans after
// file 1 ends and is a wrapped big-endian ring; file 3's FIFO says it ends two
// scans after its last record. Group 2: file 2 stores no PC times, file 3 is
// in channel blocks.
struct PieceMeasurement {
    std::string folder, input;
    explicit PieceMeasurement(const std::string& name) {
        folder = FreshFolder(name);
        auto groupOne = [&](int64_t number, int64_t firstScan, int32_t scans, int32_t start,
                            int32_t end) {
            FileDesc d = GroupFile(1, number, firstScan, scans, start, end, 3);
            d.fifos[0].types = {0x0002, 0x0004, 0x0002};
            d.value = [](int c, int64_t k) { return static_cast<int32_t>(c * 1000 + k); };
            kqfixture::File f = MakeFile(d);
            for (kqfixture::Scan& scan : f.units[0].fifos[0].scans)
                for (kqfixture::Sample& sample : scan.samples)
                    sample.status = GroupOneStatus(sample.value % 1000);
            return f;
        };
        auto save = [&](const kqfixture::File& f, const std::string& name) {
            DWORD error = 0;
            EXPECT_EQ(kqfixture::WriteThroughFilacio(f, folder + name, &error), 0) << name;
            return folder + name;
        };
        input = save(groupOne(1, 0, 6, 1, 2), "g1_1.kqd");
        kqfixture::File wrapped = groupOne(2, 9, 7, 0, 2);
        wrapped.order = kqfixture::Order::Big;
        wrapped.units[0].fifos[0].capacity = 9;
        wrapped.units[0].fifos[0].oldest = 5;
        save(wrapped, "g1_2.kqd");
        kqfixture::File late = groupOne(3, 16, 5, 0, 1);
        late.units[0].fifos[0].lastTime[0] = late.units[0].fifos[0].scans.back().seconds;
        late.units[0].fifos[0].lastTime[1] = late.units[0].fifos[0].scans.back().milliseconds + 200;
        save(late, "g1_3.kqd");

        Write(folder, GroupFile(2, 1, 0, 4, 1, 2, 2, 200));
        kqfixture::File noPc = MakeFile(GroupFile(2, 2, 4, 4, 0, 2, 2, 200));
        noPc.units[0].fifos[0].pcTimes = false;
        save(noPc, "g2_2.kqd");
        kqfixture::File blocks = MakeFile(GroupFile(2, 3, 8, 3, 0, 1, 2, 200));
        blocks.units[0].fifos[0].ring = false;
        save(blocks, "g2_3.kqd");
    }
};

TEST(CombinePieces, EverySourceKindReadsTheSameInAnyPieceSize) {
    PieceMeasurement m("combine_pieces");
    const std::string output = m.folder + "out.kqc";
    ASSERT_EQ(CombineInPieces(m.input, output, 0), 0);
    const std::vector<char> whole = Bytes(output);
    for (LONG piece : {1, 2, 5}) {
        SCOPED_TRACE(piece);
        fs::remove(output);
        ASSERT_EQ(CombineInPieces(m.input, output, piece), 0);
        EXPECT_TRUE(Bytes(output) == whole);
    }

    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
    // FIFO 0: scans 0-5, three missing, 9-15 from the wrapped ring, 16-20,
    // and two more to the end its last file's FIFO gives.
    KQFileFifoHeaderR0102 h{};
    ASSERT_EQ(file.GetKqFileFifoHeader(0, 0, &h), 0);
    const int n = static_cast<int>(h.lastScan - h.firstScan + 1);
    ASSERT_EQ(n, 23);
    std::vector<BYTE> wide(6 * n);
    ASSERT_EQ(file.GetKqFileFifoDataByIndex(0, 0, 1, nullptr, nullptr, wide.data(), n, 6, 0), 0);
    std::vector<LONGLONG> pc(n);
    std::vector<KQTime> kq(n);
    ASSERT_EQ(file.GetKqFileFifoDataByIndex(0, 0, 0, pc.data(), kq.data(), nullptr, n, 0, 0), 0);
    const std::vector<Sample> last = Column(file, 0, 2);
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        uint16_t status = 0;
        int32_t value = 0;
        std::memcpy(&status, &wide[6 * k], 2);
        std::memcpy(&value, &wide[6 * k + 2], 4);
        const bool gap = k >= 6 && k < 9, tail = k >= 21;
        if (gap || tail) {
            // "No value" keeping the last real sample's alarm bits.
            const int before = gap ? 5 : 20;
            EXPECT_EQ(status, kMissingStatus | (GroupOneStatus(before) & 0xFF));
            EXPECT_EQ(value, 0);
            EXPECT_EQ(last[k].status, kMissingStatus | (GroupOneStatus(before) & 0xFF));
            EXPECT_EQ(kq[k].seconds, 0);
            EXPECT_EQ(kq[k].milliseconds, -1);
            EXPECT_EQ(pc[k], kStartPC + 100 * before);
        } else {
            EXPECT_EQ(status, GroupOneStatus(k));
            EXPECT_EQ(value, 1000 + k);
            EXPECT_EQ(last[k].value, 2000 + k);
            EXPECT_EQ(pc[k], kStartPC + 100 * k);
            EXPECT_EQ(TimeMillis(kq[k]), int64_t{kStartSeconds} * 1000 + 100 * k);
        }
    }

    // FIFO 1: PC times of file 2 stay 0; file 3's channel blocks are read
    // column by column like the rings before them.
    ASSERT_EQ(file.GetKqFileFifoHeader(0, 1, &h), 0);
    ASSERT_EQ(h.lastScan - h.firstScan + 1, 11);
    std::vector<LONGLONG> pc1(11);
    ASSERT_EQ(file.GetKqFileFifoDataByIndex(0, 1, 0, pc1.data(), nullptr, nullptr, 11, 0, 0), 0);
    const std::vector<Sample> ch = Column(file, 1, 1);
    for (int k = 0; k < 11; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pc1[k], k >= 4 && k < 8 ? 0 : kStartPC + 200 * k);
        EXPECT_EQ(ch[k].value, 2000 + 100 + k);
        EXPECT_EQ(ch[k].status, 0);
    }
}

// The pieces are sized for the first FIFO and grow for a later one with
// wider scans and more of them; every column of the later FIFO comes whole.
TEST(CombinePieces, ALaterFifoWithWiderScansGrowsThePieces) {
    const std::string folder = FreshFolder("combine_growing_pieces");
    const std::string input = Write(folder, GroupFile(1, 1, 0, 3, 1, 1, 1));
    Write(folder, GroupFile(2, 1, 0, 40, 1, 1, 6));
    const std::string output = folder + "out.kqc";
    for (LONG piece : {0, 7}) {
        SCOPED_TRACE(piece);
        fs::remove(output);
        ASSERT_EQ(CombineInPieces(input, output, piece), 0);
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
        EXPECT_EQ(Column(file, 0, 0)[2].value, 1000 + 2);
        for (int c = 0; c < 6; ++c) {
            const std::vector<Sample> column = Column(file, 1, c);
            ASSERT_EQ(column.size(), 40u);
            for (int k = 0; k < 40; ++k)
                ASSERT_EQ(column[k].value, 2000 + 100 * c + k) << c << " " << k;
        }
    }
}

// Fails a system call on the paths holding `part` from its `after`-th call
// on.
class CallFault {
public:
    CallFault(const char* call, std::string part, DWORD error, int after) {
        kq::SetFileFaultHook([=, this](const char* c, const char* path) -> DWORD {
            const std::string p = path ? path : "";
            if (std::strcmp(c, call) != 0 || p.find(part) == std::string::npos) return 0;
            return ++m_calls > after ? error : 0;
        });
    }
    ~CallFault() { kq::SetFileFaultHook(nullptr); }

private:
    int m_calls = 0;
};

TEST(CombinePieces, AFailureBetweenPiecesLeavesNoFileBehind) {
    struct Case {
        const char* call;
        const char* part;
        DWORD error;
        int after;
        int result;
    };
    const Case cases[] = {
        {"WriteFile", ".kqc.~", ERROR_DISK_FULL, 8, SYNC_DISK_FULL},
        {"WriteFile", ".kqc.~", ERROR_ACCESS_DENIED, 8, SYNC_ACCESS_DENIED},
        {"SetFilePointerEx", ".kqc.~", ERROR_ACCESS_DENIED, 4, SYNC_WRITE_ERROR},
        {"ReadFile", "g1_2.kqd", ERROR_ACCESS_DENIED, 0, SYNC_READ_ERROR},
    };
    PieceMeasurement m("combine_faults");
    const std::string output = m.folder + "out.kqc";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.error));
        CHeadlessViewerLink viewer;
        CGKQSPDocument document(&viewer, nullptr);
        document.m_showMessages = false;
        CGKQCFFileManager files(&document);
        ASSERT_EQ(files.Collect(m.input.c_str()), 0);
        CGKQCFCombFile combined(&document, &files);
        combined.BuildHeader();
        ASSERT_EQ(combined.Create(output.c_str()), 0);
        combined.m_pieceScans = 2;
        {
            CallFault fault(c.call, c.part, c.error, c.after);
            EXPECT_EQ(combined.WriteData(), c.result);
        }
        EXPECT_FALSE(fs::exists(output));
        EXPECT_FALSE(TemporaryLeftBeside(output));
    }
}

TEST(CombineTimes, EarlierAndLaterSkipUnsetTimes) {
    struct Case {
        KQTime current, candidate;
        KQTime earlier, later;
    };
    const Case cases[] = {
        {{0, 0}, {100, 5}, {100, 5}, {100, 5}},
        {{100, 5}, {100, 4}, {100, 4}, {100, 5}},
        {{100, 5}, {101, 0}, {100, 5}, {101, 0}},
        {{100, 5}, {0, 0}, {100, 5}, {100, 5}},
    };
    for (const Case& c : cases) {
        KQTime e = c.current, l = c.current;
        TakeEarlier(&e, c.candidate);
        TakeLater(&l, c.candidate);
        EXPECT_EQ(TimeMillis(e), TimeMillis(c.earlier));
        EXPECT_EQ(TimeMillis(l), TimeMillis(c.later));
    }
}

} // namespace
