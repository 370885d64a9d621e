// Data files for the data model's tests, written through the access
// library's writer, and a document opened on them the way the open sequence
// builds it (header, channels, time bases, sample buffers, groups).
#pragma once

#include "GKQDocument.h"

#include "FixtureWriter.h"
#include "KqFixture.h"

#include "platform/Files.h"

#include <memory>
#include <string>
#include <vector>

class CGKQChannel;

namespace modeltest {

// The application document's side of a data document: keeps the path,
// notes the modified flag and counts the times it was set, and answers the
// save question with yes.
class NotedLink : public CGKQDocumentLink {
public:
    CString GetPathName() const override { return path; }
    void SetPathName(const char* p, BOOL) override { path = p; }
    BOOL SetModifiedFlag(BOOL m) override {
        modified = m;
        if (m) ++modifiedCalls;
        return TRUE;
    }
    BOOL AskSaveModified() override { return TRUE; }
    CString path;
    BOOL modified = FALSE;
    int modifiedCalls = 0;
};

constexpr int32_t kStartSeconds = 1767225600;
constexpr int64_t kStartPC = 1767225600000LL;

// A path in the test's private cache folder.
std::string TempPath(const std::string& name);

// What a shell command prints on its standard output (empty when it cannot
// be started).
std::string CommandOutput(const std::string& command);

// `channels` channels of one type numbered from 0 in unit 0, spread over
// `fifos` ring FIFOs (channel c in FIFO c % fifos), each FIFO with `scans`
// scans 100 ms apart; channel c's sample at scan s is s * 10 + c with
// status 0.
kqfixture::File ChannelsFile(int channels, int scans, int fifos = 1, int32_t type = 0x0002);

// Writes the file; an empty path when the writer failed (the test fails).
std::string Write(const kqfixture::File& file, const std::string& name);

// A document opened on the file (no message is shown; a failed step fails
// the test and gives null).
std::unique_ptr<CGKQDocument> Open(const std::string& path, int chosenUnit = 0);

// One stored sample: the status word and the raw value.
struct RawSample {
    uint16_t status;
    int64_t value; // int16, uint16, int32, uint32 or the bits of a float
};
// Gives the channel a buffer (its first child, made when missing) holding
// these samples.
void SetSamples(CGKQChannel& channel, const std::vector<RawSample>& samples);
// The bits of a float, for a RawSample of a float channel.
int64_t FloatBits(float value);

// Counts the data file opens (CreateFile of that path) and reads while it
// lives.
class OpenCounter {
public:
    explicit OpenCounter(const std::string& path);
    ~OpenCounter();
    int Opens() const { return m_opens; }
    int Reads() const { return m_reads; }

private:
    std::string m_path;
    int m_opens = 0;
    int m_reads = 0;
};

} // namespace modeltest
