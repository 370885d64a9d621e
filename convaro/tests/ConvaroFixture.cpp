/*
 * Gives convertor tests a scratch folder of their own, helpers that write requests and data files,
 * and readers for what a job leaves behind. SmallFile describes a recording in memory,
 * WriteDataFile turns it into bytes on disk, and ReadCells splits a converted text file into rows
 * and cells for comparison. SetUp must have made the folder before the file helpers are of use.
 */
#include "ConvaroFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void ConvaroTest::SetUp() {
    std::string pattern =
        (fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") / "convaro.XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
}

void ConvaroTest::TearDown() {
    std::error_code ec;
    // With an error code remove_all reports a failed removal without throwing, so leftovers do not
    // fail the test.
    fs::remove_all(m_folder, ec);
}

std::string ConvaroTest::WriteRequest(const RequestLines& lines, const std::string& name) {
    std::ofstream out(Path(name), std::ios::binary);
    // The stream is binary so that the CR LF line ends reach the file as written.
    out << "[KQDataFileConversion]\r\n";
    for (const auto& [key, value] : lines)
        out << key << "=" << value << "\r\n";
    return Path(name);
}

std::string ConvaroTest::WriteDataFile(const kqfixture::File& file, const std::string& name) {
    EXPECT_TRUE(kqfixture::SaveBytes(Path(name), kqfixture::Build(file)));
    return Path(name);
}

void ConvaroTest::Touch(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so check Exists where the difference
// matters.
std::string ConvaroTest::ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ConvaroTest::Exists(const std::string& path) {
    return fs::exists(path);
}

std::vector<std::string> ConvaroTest::Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

kqfixture::File SmallFile(int channels, int scans, int secondScans) {
    using namespace kqfixture;
    constexpr int32_t kStart = 1767225600; // 2026-01-01 00:00:00 UTC
    constexpr int64_t kStartPC = 1767225600000LL;
    File f;
    // With creator 6, CGKQCVFifo::SetRange does not look for a last record stamped after the
    // file's end.
    f.creator = 6;
    f.guid[0] = 0x5A;
    f.fileNumber = 7;
    f.startPC = kStartPC;
    // Scans lie 100 ms apart, so 12 scans end 1100 ms after the start, stored below as 1 s and 100
    // ms. Taking at least 1 keeps the end of an empty recording at its start.
    f.endPC = kStartPC + int64_t{std::max(scans, 1) - 1} * 100;
    f.startTime[0] = kStart;
    f.endTime[0] = kStart + (std::max(scans, 1) - 1) / 10;
    f.endTime[1] = ((std::max(scans, 1) - 1) % 10) * 100;
    Group group;
    group.name = "G1";
    for (int c = 0; c < channels; ++c) {
        Channel ch;
        ch.type = 0x0002;
        ch.number = c;
        ch.tag = "T" + std::to_string(c);
        ch.comment = "C" + std::to_string(c);
        ch.unitText = "V";
        ch.scanPosition = c;
        ch.decimals = 1;
        f.channels.push_back(ch);
        // A group has 32 slots; further channels are in the file but in no group.
        if (c < 32) group.slots[c].channel = c;
    }
    // Unused slots need -1, because 0 is the number of a real channel.
    for (int c = channels; c < 32; ++c)
        group.slots[c].channel = -1;
    f.groups = {group};
    Unit unit;
    Fifo fifo;
    fifo.interval = 100;
    fifo.word52 = channels; // the FIFO's channel count
    fifo.firstTime[0] = kStart;
    fifo.lastTime[0] = f.endTime[0];
    fifo.lastTime[1] = f.endTime[1];
    for (int k = 0; k < scans; ++k) {
        Scan s;
        s.pcTime = kStartPC + int64_t{k} * 100;
        s.seconds = kStart + k / 10;
        s.milliseconds = (k % 10) * 100;
        // The value tells where a sample came from: scan 3 of channel 2 holds 32. Values stay
        // distinct for up to 10 channels.
        for (int c = 0; c < channels; ++c)
            s.samples.push_back(Sample{0, k * 10 + c});
        fifo.scans.push_back(s);
    }
    unit.fifos = {fifo};
    // The second FIFO's channels 100 and 101 are not put in the group, so a selection by the
    // file's own groups misses them unless the first FIFO has those numbers too.
    if (secondScans > 0) {
        for (int c = 0; c < 2; ++c) {
            Channel ch;
            ch.type = 0x0002;
            ch.number = 100 + c;
            ch.fifo = 1;
            ch.scanPosition = c;
            f.channels.push_back(ch);
        }
        Fifo slow;
        slow.interval = 500;
        slow.word52 = 2;
        slow.firstTime[0] = kStart;
        for (int k = 0; k < secondScans; ++k) {
            Scan s;
            s.pcTime = kStartPC + int64_t{k} * 500;
            s.seconds = kStart + k / 2;
            s.milliseconds = (k % 2) * 500;
            s.samples = {Sample{0, k}, Sample{0, -k}};
            slow.scans.push_back(s);
        }
        unit.fifos.push_back(slow);
    }
    f.units = {unit};
    return f;
}

std::vector<std::vector<std::string>> ReadCells(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(ConvaroTest::ReadText(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        size_t start = 0;
        for (;;) {
            size_t tab = line.find('\t', start);
            // At the last cell tab is npos, and the huge length makes substr take the rest of the
            // line. An empty line gives one empty cell.
            cells.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        rows.push_back(cells);
    }
    return rows;
}
