// The address-setting program's command line (words separated by NUL
// bytes), parsed and run through the program's shell-command step. The
// program opens at most one file, exactly the parsed name, and a print or
// an unregister request ends it.
#include "FuzzCommandLine.h"
#include "addrelapp/AddrelApp.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
class FuzzApp : public CAddrelApp {
public:
    CDocument* OpenDocumentFile(LPCTSTR fileName) override {
        opened.push_back(fileName ? fileName : "");
        return nullptr;
    }
    std::vector<std::string> opened;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzApp* app = new FuzzApp;
    FuzzCommandLine line(data, size, "AddrelE");
    app->opened.clear();
    app->SetArguments(line.argc(), line.argv.data());
    CCommandLineInfo info;
    app->ParseCommandLine(info);
    const auto command = info.m_nShellCommand;
    const std::string parsed = info.m_strFileName.str();
    const BOOL goOn = app->ProcessShellCommand(info);
    if (app->opened.size() > 1) std::abort();
    const bool opens = command == CCommandLineInfo::FileOpen ||
                       command == CCommandLineInfo::FilePrint ||
                       command == CCommandLineInfo::FilePrintTo;
    if (opens && (app->opened.size() != 1 || app->opened[0] != parsed)) std::abort();
    if (!opens && !app->opened.empty()) std::abort();
    // Nothing opened here, so no start may go on.
    if (goOn && command != CCommandLineInfo::FileDDE && command != CCommandLineInfo::FileNothing)
        std::abort();
    return 0;
}
