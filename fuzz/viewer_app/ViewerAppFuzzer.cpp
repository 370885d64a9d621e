// The first byte chooses the reader. Even: a copy-data record as another
// program may send it to the main frame (code, declared size, bytes), read
// as the frame reads it. Odd: a command line (words separated by NUL bytes)
// parsed and run through the viewer's shell-command step, which opens at
// most one file: the raw line, or for a print the parsed name.
#include "FuzzCommandLine.h"
#include "KQVWApp.h"
#include "ViewerCopyData.h"

#include "kqproto/Messages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
class FuzzApp : public CKQVWApp {
public:
    CDocument* OpenDocumentFile(LPCTSTR fileName) override {
        opened.push_back(fileName ? fileName : "");
        return nullptr;
    }
    std::vector<std::string> opened;
};

void ReadRecord(const uint8_t* data, size_t size) {
    if (size < 6) return;
    DWORD code = 0;
    std::memcpy(&code, data, 4);
    const bool accepted = data[4] & 1;
    const bool jobRunning = data[4] & 2;
    const DWORD declared = data[5] & 1 ? static_cast<DWORD>(size - 6) : kCopyDataBytes;
    std::vector<char> payload(data + 6, data + size);
    payload.resize(std::max<size_t>(payload.size(), declared) + 1, 0);
    COPYDATASTRUCT record{code, declared, payload.data()};
    const CopyDataRequest request = ReadCopyData(&record, accepted, jobRunning);
    if (request.kind == CopyDataKind::Ignored) return;
    // Taken only from a vouched sender, whole, and a result only in a job.
    if (!accepted || declared < static_cast<DWORD>(kCopyDataBytes)) std::abort();
    if (request.path.size() >= static_cast<size_t>(kCopyDataBytes)) std::abort();
    if (std::memcmp(request.path.data(), payload.data(), request.path.size()) != 0) std::abort();
    if (request.kind == CopyDataKind::JobResult && !jobRunning) std::abort();
}

void RunCommandLine(const uint8_t* data, size_t size) {
    static FuzzApp* app = new FuzzApp;
    FuzzCommandLine line(data, size, "VistaroE");
    app->opened.clear();
    app->SetArguments(line.argc(), line.argv.data());
    CCommandLineInfo info;
    app->ParseCommandLine(info);
    const auto command = info.m_nShellCommand;
    const std::string parsed = info.m_strFileName.str();
    app->RunCommandLine(info);
    if (app->opened.size() > 1) std::abort();
    if (command == CCommandLineInfo::FileOpen &&
        (app->opened.size() != 1 || app->opened[0] != (app->m_lpCmdLine ? app->m_lpCmdLine : "")))
        std::abort();
    if ((command == CCommandLineInfo::FilePrint || command == CCommandLineInfo::FilePrintTo) &&
        (app->opened.size() != 1 || app->opened[0] != parsed))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0)
        ReadRecord(data + 1, size - 1);
    else
        RunCommandLine(data + 1, size - 1);
    return 0;
}
