// libFuzzer target: the sync-processor's command line. The input, split at
// NUL bytes, is the argv the system hands the program (UTF-8, the program
// name first); it is taken into the code page of each flavour, parsed for
// its switches and checked as the job would check it. Paths that pass keep
// their fields' size, and a name taken in goes back to the system as the
// same name.
#include "MergelyJob.h"

#include "platform/Flavour.h"
#include "FuzzCommandLine.h"
#include "platform/Process.h"
#include "platform/Text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCommandLine line(data, size);
    std::vector<std::string>& words = line.words;
    std::vector<char*>& argv = line.argv;

    for (auto flavour : {kq::BuildFlavour::English, kq::BuildFlavour::Japanese}) {
        kq::SetBuildFlavour(flavour);
        std::vector<std::string> taken =
            kq::ArgumentsFromNative(static_cast<int>(words.size()), argv.data());
        if (taken.size() != words.size()) std::abort();
        for (const std::string& word : taken) {
            const std::string native = kq::ToUtf8Name(word);
            if (kq::ToUtf8Name(kq::FromUtf8Name(native)) != native) std::abort();
        }
        taken.erase(taken.begin());
        CMergelyCommandLineInfo info;
        info.Parse(taken);
        if (info.m_tooLong) continue;
        if (info.m_input.size() >= MAX_PATH || info.m_output.size() >= MAX_PATH) std::abort();
        CHeadlessViewerLink viewer;
        CHeadlessStatusDisplay status;
        CMergelyDlg dialog(&viewer, &status);
        dialog.SetMode(info.m_mode);
        if (dialog.SetupCommandLine(info.m_input.c_str(), info.m_output.c_str(), 0) != 0) continue;
        if (dialog.OutputPath().empty() || dialog.OutputPath().size() >= MAX_PATH ||
            dialog.OutputBaseName().empty())
            std::abort();
    }
    return 0;
}
