/*
 * Builds recordings for the sync tests from short descriptions and gives the tests their
 * surroundings on disk. MakeFile expands a description into units, FIFOs, scans, channels and
 * marks, and WriteFile stores the result under a folder such as FreshFolder returns. RunProgram
 * then starts a program from BinFolder on such files and returns its exit code. The remaining
 * helpers look for a leftover temporary file and compose a backup number.
 */
#include "SyncFixtures.h"

#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace synctest {

kqfixture::File MakeFile(const FileDesc& desc) {
    kqfixture::File f;
    f.order = desc.order;
    f.guid.fill(0);
    f.guid[0] = desc.guid;
    f.refGuid = f.guid;
    f.creator = desc.creator;
    f.fileNumber = desc.number;
    f.startCondition = desc.startCondition;
    f.endCondition = desc.endCondition;
    f.comment = "sync test";
    int units = 0;
    for (const FifoDesc& fs : desc.fifos)
        units = std::max(units, fs.unit + 1);
    // Sized by the highest unit number before the loop takes references into it; a number no FIFO
    // uses leaves an empty unit.
    f.units.resize(units);
    // The file's start and end are the extremes over all FIFOs, whose steps may differ, so a
    // description needs at least one scan.
    int64_t firstMs = INT64_MAX, lastMs = INT64_MIN, firstPc = INT64_MAX, lastPc = INT64_MIN;
    int channelIndex = 0;
    for (std::size_t fi = 0; fi < desc.fifos.size(); ++fi) {
        const FifoDesc& fs = desc.fifos[fi];
        kqfixture::Unit& unit = f.units[fs.unit];
        unit.identity = desc.unitIdentity + fs.unit;
        unit.word = desc.unitWord;
        const int fifoIndex = static_cast<int>(unit.fifos.size());
        kqfixture::Fifo fifo;
        fifo.interval = fs.interval;
        fifo.recordFactor = fs.factor;
        fifo.word52 = static_cast<int32_t>(fs.types.size());
        fifo.firstScan = desc.firstScan;
        const int64_t step = int64_t{fs.interval} * fs.factor;
        const int64_t startMs = int64_t{kStartSeconds} * 1000;
        // A FIFO's scan count of 0 means the file's common count.
        const int32_t scans = fs.scans ? fs.scans : desc.scans;
        for (int32_t s = 0; s < scans; ++s) {
            // Counting from firstScan lets a file continue another: with firstScan 100 and a step
            // of 10 ms, its first scan lies 1000 ms after the common start.
            const int64_t k = desc.firstScan + s;
            kqfixture::Scan scan;
            const int64_t ms = startMs + k * step;
            // The PC time comes from the description and not from ms, so a test can let the two
            // clocks drift apart.
            scan.pcTime = desc.pcTime(k, step);
            scan.seconds = static_cast<int32_t>(ms / 1000);
            scan.milliseconds = static_cast<int32_t>(ms % 1000);
            for (std::size_t c = 0; c < fs.types.size(); ++c)
                scan.samples.push_back(
                    kqfixture::Sample{0, desc.value(static_cast<int>(channelIndex + c), k)});
            fifo.scans.push_back(scan);
            firstMs = std::min(firstMs, ms);
            lastMs = std::max(lastMs, ms);
            firstPc = std::min(firstPc, scan.pcTime);
            lastPc = std::max(lastPc, scan.pcTime);
        }
        if (!fifo.scans.empty()) {
            fifo.firstTime[0] = fifo.scans.front().seconds;
            fifo.firstTime[1] = fifo.scans.front().milliseconds;
            fifo.lastTime[0] = fifo.scans.back().seconds;
            fifo.lastTime[1] = fifo.scans.back().milliseconds;
        }
        for (std::size_t c = 0; c < fs.types.size(); ++c) {
            kqfixture::Channel ch;
            ch.type = fs.types[c];
            // Unit 1, FIFO 2, channel 3 gives 1203. Numbers stay distinct with up to 10 FIFOs per
            // unit and 100 channels per FIFO.
            ch.number = fs.unit * 1000 + fifoIndex * 100 + static_cast<int>(c);
            ch.tag = "CH" + std::to_string(channelIndex + c);
            ch.unit = fs.unit;
            ch.fifo = fifoIndex;
            ch.scanPosition = static_cast<int32_t>(c);
            f.channels.push_back(ch);
        }
        // Advanced only after the samples and the tags have used it, so both count channels across
        // the whole file.
        channelIndex += static_cast<int>(fs.types.size());
        unit.fifos.push_back(fifo);
    }
    f.startPC = firstPc;
    f.endPC = lastPc;
    f.startTime[0] = static_cast<int32_t>(firstMs / 1000);
    f.startTime[1] = static_cast<int32_t>(firstMs % 1000);
    f.endTime[0] = static_cast<int32_t>(lastMs / 1000);
    f.endTime[1] = static_cast<int32_t>(lastMs % 1000);
    for (int64_t pc : desc.markTimes) {
        kqfixture::Mark m;
        m.flags = 1;
        m.pcTime = pc;
        m.text = "mark";
        f.marks.push_back(m);
    }
    return f;
}

std::string WriteFile(const std::string& folder, const std::string& name, const FileDesc& desc) {
    // The folder must end in a slash, as FreshFolder's result does.
    const std::string path = folder + name;
    DWORD error = 0;
    EXPECT_EQ(kqfixture::WriteThroughFilacio(MakeFile(desc), path, &error), 0) << path;
    return path;
}

std::string FreshFolder(const std::string& name) {
    const char* home = std::getenv("HOME");
    std::filesystem::path p = std::filesystem::path(home ? home : "/tmp") / "sync" / name;
    // Deletes whatever an earlier run left, so two tests must not share a name.
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string() + "/";
}

bool TemporaryLeftBeside(const std::string& output) {
    const std::filesystem::path folder = std::filesystem::path(output).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (kq::IsTemporaryOf(entry.path().filename().string(), output)) return true;
    return false;
}

int64_t BackupNumber(int unitKey, int fifoKey, int32_t sequence) {
    // Bit 31 is set, the unit key fills the 15 bits below it and the FIFO key the low 16. Unit 2,
    // FIFO 3, sequence 5 gives 0x8002000300000005, negative as int64_t. The unsigned cast keeps a
    // negative sequence out of the upper half.
    const uint32_t high = 0x80000000u | (static_cast<uint32_t>(unitKey & 0x7FFF) << 16) |
                          static_cast<uint32_t>(fifoKey & 0xFFFF);
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) |
                                static_cast<uint32_t>(sequence));
}

std::string BinFolder() {
    if (const char* bin = std::getenv("KQ_BIN_DIR")) return std::string(bin) + "/";
    // Without the variable, a test at /build/tests/x looks in /build/bin/.
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string() +
           "/bin/";
}

int RunProgram(const std::string& arguments, const char* program) {
    // A hung program is killed after 60 seconds. The arguments reach the shell unquoted, so
    // callers quote them.
    const std::string command =
        "timeout -s KILL 60 '" + BinFolder() + program + "' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // The value -1000 lies outside the exit codes 0 to 255, so an abnormal end cannot be mistaken
    // for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

} // namespace synctest
