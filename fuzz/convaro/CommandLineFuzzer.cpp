// libFuzzer target: command lines. The input, split at NUL bytes, is the
// argv the system hands the convertor (UTF-8); it is taken into the code
// page of each flavour and the request path is picked as the program does.
// The same bytes as one Windows-style line are split as CreateProcess
// splits them and converted back to UTF-8. A name taken in and given back
// must stay the same name.
#include "ConvaroApp.h"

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
        std::vector<char*> takenArgv;
        for (std::string& word : taken)
            takenArgv.push_back(word.data());
        takenArgv.push_back(nullptr);
        RequestPathFromCommandLine(static_cast<int>(taken.size()), takenArgv.data());
        // A name in the code page that went to the system and came back is
        // the same name there.
        for (const std::string& word : taken) {
            const std::string native = kq::ToUtf8Name(word);
            if (kq::ToUtf8Name(kq::FromUtf8Name(native)) != native) std::abort();
        }
        for (const std::string& word : kq::SplitCommandLine(words[0]))
            kq::ToUtf8Name(word);
    }
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    return 0;
}
