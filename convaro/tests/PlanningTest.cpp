// How a FIFO is split into output files, and the order and names of the
// calls that write them.
#include "ConvaroFixture.h"
#include "CvDocument.h"

namespace {

// Numbers run without gaps from firstNumber, so Channels(300) holds 0 to 299. A count of 0 gives
// an empty list; a negative one would turn into a huge size in the cast.
std::vector<KQFileChannelR0102> Channels(int count, int firstNumber = 0) {
    std::vector<KQFileChannelR0102> channels(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        channels[i].number = firstNumber + i;
    return channels;
}

TEST(Planning, RecordChunks) {
    // Both ends of a chunk are inclusive record numbers, and perFile counts the records left after
    // stepping. With step 3 the records are 0, 3, 6 and 9, so the second file starts at 3 + 3 = 6.
    // A last record below the first gives no chunks at all.
    struct Case {
        int first, last, step, perFile;
        ChunkList expected;
    } cases[] = {
        {0, 99999, 1, 65510, {{0, 65509}, {65510, 99999}}},
        {0, 999, 1, 252, {{0, 251}, {252, 503}, {504, 755}, {756, 999}}},
        // Step 3 over 0..10 reaches 9; per file 2 records.
        {0, 10, 3, 2, {{0, 3}, {6, 9}}},
        {5, 5, 1, 8166, {{5, 5}}},
        {0, -1, 1, 8166, {}},
        {500, 99, 1, 8166, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordChunkList(c.first, c.last, c.step, c.perFile), c.expected)
            << c.first << ".." << c.last << " step " << c.step;
}

TEST(Planning, ChannelChunksFollowTheSortedNumbers) {
    EXPECT_EQ(ChannelChunkList(Channels(300), 252), (ChunkList{{0, 251}, {252, 299}}));
    // Chunk ends are channel numbers, not positions in the list: the first file ends at 1000 +
    // 8166 - 1 = 9165.
    EXPECT_EQ(ChannelChunkList(Channels(9000, 1000), 8166),
              (ChunkList{{1000, 9165}, {9166, 9999}}));
    EXPECT_EQ(ChannelChunkList(Channels(0), 252), ChunkList{});
}

TEST(Planning, GroupChunksPackGroupsGreedily) {
    auto thirtyTwo = [](int) { return 32; };
    // Seven groups of 32 make 224 channels; an eighth would make 256, over the limit of 252, so it
    // opens the next chunk.
    EXPECT_EQ(GroupChunkList(1, 9, 252, thirtyTwo), (ChunkList{{1, 7}, {8, 9}}));
    EXPECT_EQ(GroupChunkList(3, 3, 252, thirtyTwo), (ChunkList{{3, 3}}));
    // Exactly at the limit stays in one chunk; empty groups ride along.
    auto mixed = [](int g) { return g == 2 ? 0 : 126; };
    // Groups 1 to 3 add up to 126 + 0 + 126 = 252, which still fits; group 4 would bring 378.
    EXPECT_EQ(GroupChunkList(1, 4, 252, mixed), (ChunkList{{1, 3}, {4, 4}}));
    EXPECT_EQ(GroupChunkList(4, 3, 252, thirtyTwo), ChunkList{});
}

// A document whose job is one FIFO planned by hand, with a converter that
// records its calls instead of writing files.
struct PlannedJob {
    CGKQCVDocument document;
    std::vector<ConvertCall> calls;

    // The FIFO is planned before it moves into the document, because the local pointer is empty
    // afterwards. The converter captures this, so a PlannedJob must stay where it was built: a
    // copy would go on recording into the first object's calls.
    PlannedJob(int kind, bool transpose, int channels, int records, const std::string& output) {
        document.m_request.kind = kind;
        document.m_request.transpose = transpose;
        document.m_request.outputPath = output;
        auto fifo = std::make_unique<CGKQCVFifo>(2, 0, 1, 0, records - 1);
        // Numbers start at 2000 so that a list position passed by mistake in place of a channel
        // number shows up in the checks.
        fifo->m_channels = Channels(channels, 2000);
        fifo->PlanOutputFiles(document.m_request, [](int) { return 0; });
        document.m_fifos.push_back(std::move(fifo));
        document.CountOutputFiles();
        document.SetConverter([this](const ConvertCall& call) {
            calls.push_back(call);
            return 0;
        });
    }
};

TEST_F(ConvaroTest, ExcelSplitsRecordsOutsideAndChannelsInside) {
    PlannedJob job(XPORTAL_EXCEL, false, 300, 100000, Path("big.xls"));
    // Two record chunks (65510 + 34490) times two channel chunks (252 + 48) make four files.
    ASSERT_EQ(job.document.m_plannedFiles, 4);
    ASSERT_EQ(job.document.ConvertFifo(*job.document.m_fifos[0]), 0);
    ASSERT_EQ(job.calls.size(), 4u);
    // Each row holds first record, last record, first channel, last channel. Channels change
    // fastest.
    const int expected[4][4] = {{0, 65509, 2000, 2251},
                                {0, 65509, 2252, 2299},
                                {65510, 99999, 2000, 2251},
                                {65510, 99999, 2252, 2299}};
    for (int i = 0; i < 4; ++i) {
        const ConvertCall& c = job.calls[i];
        EXPECT_EQ(c.kind, XPORTAL_EXCEL);
        EXPECT_EQ(c.unit, 2);
        EXPECT_EQ(c.fifo, 1);
        // No group range applies when channels are selected; -1 stands for that.
        EXPECT_EQ(c.firstGroup, -1);
        EXPECT_EQ(c.firstRecord, expected[i][0]);
        EXPECT_EQ(c.lastRecord, expected[i][1]);
        EXPECT_EQ(c.firstChannel, expected[i][2]);
        EXPECT_EQ(c.lastChannel, expected[i][3]);
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"big.0000.xls", "big.0001.xls", "big.0002.xls",
                                                 "big.0003.xls"}));
}

TEST_F(ConvaroTest, LotusTransposedSplitsRecordsBy252AndChannelsByRows) {
    // Transposed, the 1000 records are what the limit of 252 divides: three full files and one of
    // 244.
    PlannedJob job(XPORTAL_LOTUS, true, 10, 1000, Path("t.wrk"));
    EXPECT_EQ(job.document.m_plannedFiles, 4);
    ASSERT_EQ(job.document.ConvertFifo(*job.document.m_fifos[0]), 0);
    ASSERT_EQ(job.calls.size(), 4u);
    EXPECT_EQ(job.calls[3].firstRecord, 756);
    EXPECT_EQ(job.calls[3].lastRecord, 999);
    EXPECT_EQ(job.calls[3].transpose, 1);

    // Here the channels overflow instead: 9000 = 8166 + 834, while ten records need no split.
    PlannedJob wide(XPORTAL_LOTUS, true, 9000, 10, Path("w.wrk"));
    ASSERT_EQ(wide.document.m_plannedFiles, 2);
    ASSERT_EQ(wide.document.ConvertFifo(*wide.document.m_fifos[0]), 0);
    EXPECT_EQ(wide.calls[0].lastChannel, 2000 + 8165);
    EXPECT_EQ(wide.calls[1].firstChannel, 2000 + 8166);
}

TEST_F(ConvaroTest, TextIsOneFileWhateverItsSize) {
    PlannedJob job(XPORTAL_TEXT, false, 300, 100000, Path("all.txt"));
    EXPECT_EQ(job.document.m_plannedFiles, 1);
    ASSERT_EQ(job.document.ConvertFifo(*job.document.m_fifos[0]), 0);
    ASSERT_EQ(job.calls.size(), 1u);
    EXPECT_EQ(job.calls[0].firstRecord, 0);
    EXPECT_EQ(job.calls[0].lastRecord, 99999);
    // Text gets the request's open channel range, not the FIFO's own numbers 2000 to 2299.
    EXPECT_EQ(job.calls[0].firstChannel, 0);
    EXPECT_EQ(job.calls[0].lastChannel, 99999);
    EXPECT_EQ(Files(), std::vector<std::string>{"all.txt"});
}

TEST(Planning, GroupModeChunksByGroups) {
    ConversionRequest request;
    request.kind = XPORTAL_EXCEL;
    request.byChannel = false;
    request.firstGroup = 1;
    request.lastGroup = 9;
    CGKQCVFifo fifo(0, 0, 0, 0, 99);
    // Nine groups of 32 channels, matching the count that the callback below reports for each
    // group.
    fifo.m_channels = Channels(288);
    fifo.PlanOutputFiles(request, [](int) { return 32; });
    EXPECT_EQ(fifo.m_groups, (ChunkList{{1, 7}, {8, 9}}));
    EXPECT_EQ(fifo.GetFileCount(request), 2);
    // The groups planned for Excel stay in the FIFO; the count follows the kind in the request it
    // is given, so text still needs one file.
    request.kind = XPORTAL_TEXT;
    EXPECT_EQ(fifo.GetFileCount(request), 1);
}

} // namespace
