/*
 * Builds synthetic ring data files in memory, writes them to disk and opens them as documents for
 * the data model's tests. ChannelsFile makes the description, Write turns it into a file and
 * returns its path, and Open takes that path through header, channels, time bases and groups in
 * that order. SetSamples skips the file and fills a channel's buffer directly, with FloatBits
 * supplying raw values for float channels. OpenCounter watches file calls through a process-wide
 * hook.
 */
#include "ModelFixture.h"

#include "GKQChannelData.h"
#include "GKQChannelDataReader.h"
#include "GKQChannelManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace modeltest {

// The name is appended as it stands, so one ending in a slash gives a folder prefix; the folder
// itself is not created here.
std::string TempPath(const std::string& name) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    return std::string(cache ? cache : "/tmp") + "/" + name;
}

std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

kqfixture::File ChannelsFile(int channels, int scans, int fifos, int32_t type) {
    kqfixture::File f;
    f.creator = 6;
    f.startTime[0] = kStartSeconds;
    f.endTime[0] = kStartSeconds + (scans - 1) / 10;
    // The last scan lies (scans - 1) * 100 ms after the start: 3000 scans end 299 s and 900 ms
    // later.
    f.endTime[1] = ((scans - 1) % 10) * 100;
    f.startPC = kStartPC;
    f.endPC = kStartPC + int64_t{scans - 1} * 100;
    kqfixture::Unit unit;
    unit.fifos.resize(fifos);
    // Next free position in each FIFO. With 4 channels in 2 FIFOs, channel 3 goes to FIFO 1 at
    // position 1, behind channel 1.
    std::vector<int> inFifo(fifos, 0);
    for (int c = 0; c < channels; ++c) {
        kqfixture::Channel ch;
        ch.type = type;
        ch.number = c;
        ch.fifo = c % fifos;
        ch.scanPosition = inFifo[ch.fifo]++;
        ch.tag = "TAG" + std::to_string(c);
        f.channels.push_back(ch);
    }
    for (int fi = 0; fi < fifos; ++fi) {
        kqfixture::Fifo& fifo = unit.fifos[fi];
        fifo.interval = 100;
        fifo.firstTime[0] = kStartSeconds;
        fifo.lastTime[0] = f.endTime[0];
        fifo.lastTime[1] = f.endTime[1];
        for (int s = 0; s < scans; ++s) {
            kqfixture::Scan scan;
            scan.pcTime = kStartPC + int64_t{s} * 100;
            scan.seconds = kStartSeconds + s / 10;
            scan.milliseconds = (s % 10) * 100;
            // Samples must be pushed in the order the scanPosition values were given out, so this
            // steps through the same channels: FIFO 1 of 2 takes 1, 3, 5.
            for (int c = fi; c < channels; c += fifos)
                scan.samples.push_back({0, s * 10 + c});
            fifo.scans.push_back(scan);
        }
    }
    // The unit is copied here, so its FIFOs have to be filled before this.
    f.units = {unit};
    return f;
}

std::string Write(const kqfixture::File& file, const std::string& name) {
    const std::string path = TempPath(name);
    DWORD error = 0;
    const int rc = kqfixture::WriteThroughFilacio(file, path, &error);
    EXPECT_EQ(rc, 0) << "writing " << path << " failed, error " << error;
    return rc == 0 ? path : std::string();
}

std::unique_ptr<CGKQDocument> Open(const std::string& path, int chosenUnit) {
    auto doc = std::make_unique<CGKQDocument>(nullptr);
    CFilacio access;
    EXPECT_EQ(access.openReadFileInfo(path.c_str()), 0) << path;
    // HasFailure covers the whole test so far, so an expectation that failed before this call also
    // gives null.
    if (::testing::Test::HasFailure()) return nullptr;
    doc->SplitPath(path.c_str());
    doc->ReadHeader(access);
    doc->m_chosenUnit = chosenUnit;
    doc->BuildChannelManager(access);
    doc->GetChannelManager()->BuildTimeBases(access, doc->m_timeBases);
    EXPECT_EQ(doc->LoadGroups(access), 1);
    return doc;
}

void SetSamples(CGKQChannel& channel, const std::vector<RawSample>& samples) {
    CGKQChannelData* data = channel.GetChannelData();
    if (!data) data = new CGKQChannelData(&channel, 0);
    const int valueSize = channel.GetDataType() & 0xFF;
    // A fatal assertion leaves only this function; the caller carries on unless it checks for
    // failure itself.
    ASSERT_TRUE(data->AllocateSamples(static_cast<int>(samples.size()), valueSize));
    for (size_t i = 0; i < samples.size(); ++i) {
        BYTE* p = data->Buffer() + i * data->GetSampleSize();
        std::memcpy(p, &samples[i].status, 2);
        if (valueSize == 2) {
            // Keeping the low 16 bits serves signed and unsigned channels alike: 65535 and -1 both
            // store FF FF.
            const int16_t v = static_cast<int16_t>(samples[i].value);
            std::memcpy(p + 2, &v, 2);
        } else {
            const uint32_t v = static_cast<uint32_t>(samples[i].value);
            std::memcpy(p + 2, &v, 4);
        }
    }
}

int64_t FloatBits(float value) {
    // Going through an unsigned type keeps the upper half zero: -0.0f gives 0x80000000, not a
    // negative number.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

OpenCounter::OpenCounter(const std::string& path) : m_path(path) {
    kq::SetFileFaultHook([this](const char* call, const char* file) -> DWORD {
        // The path is compared as text, so another spelling of the same file is not counted. The
        // null test comes first because a string cannot be compared with null.
        if (!file || m_path != file) return 0;
        if (std::string(call) == "CreateFile") ++m_opens;
        if (std::string(call) == "ReadFile") ++m_reads;
        return 0;
    });
}

OpenCounter::~OpenCounter() {
    // The hook holds this object's address and must not outlive it. An earlier hook is not put
    // back.
    kq::SetFileFaultHook(nullptr);
}

} // namespace modeltest
