// A measurement whose path holds characters beyond ASCII, named on the
// command line as the system passes it (UTF-8), in both flavours.
#include "SyncFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {
using namespace synctest;

TEST(MergelyArguments, NonAsciiPathsOnTheCommandLineOpenTheirFiles) {
    struct Case {
        const char* program;
        const char* name; // UTF-8, as on the command line
        const char* showMessages;
    };
    const Case cases[] = {
        {"MergelyE", "mesure_\xC3\xA9t\xC3\xA9", "0"},
        {"MergelyJ", "\xE6\xB8\xAC\xE5\xAE\x9A", "0"}, // 測定
        {"MergelyJ", "\xE6\xB8\xAC\xE5\xAE\x9A\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF",
         "1"}, // 測定データ
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.name);
        const std::string folder = FreshFolder(std::string("args_") + c.program);
        FileDesc first, second;
        first.number = 1;
        first.endCondition = 2;
        first.scans = 50;
        second.number = 2;
        second.startCondition = 0;
        second.firstScan = 50;
        second.scans = 50;
        WriteFile(folder, "p1.kqd", first);
        WriteFile(folder, "p2.kqd", second);
        const std::string input = folder + c.name + ".kqd";
        std::filesystem::rename(folder + "p1.kqd", input);

        EXPECT_EQ(RunProgram("'/IFN=" + input + "' /TYP=0 /SWF=" + c.showMessages, c.program), 0);
        EXPECT_TRUE(std::filesystem::exists(folder + c.name + ".kqs"));
    }
}

// A name the program's code page cannot hold is not a name it can open: it
// must fail as an open error, never open a file whose name has '?' instead.
TEST(MergelyArguments, ANameTheCodePageCannotHoldOpensNoOtherFile) {
    const std::string folder = FreshFolder("args_unheld");
    FileDesc only;
    only.number = 1;
    WriteFile(folder, "p1.kqd", only);
    std::filesystem::copy_file(folder + "p1.kqd", folder + "??.kqd");
    const std::string input = folder + "\xE6\xB8\xAC\xE5\xAE\x9A.kqd"; // 測定
    std::filesystem::rename(folder + "p1.kqd", input);
    EXPECT_EQ(RunProgram("'/IFN=" + input + "' /TYP=0 /SWF=0"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "??.kqs"));
}

// Standard error of a run with its message boxes answered unattended.
std::string RunForMessages(const std::string& arguments, const char* program, int* exitCode) {
    const std::string command = "KQ_NONINTERACTIVE=1 timeout -s KILL 60 '" + BinFolder() + program +
                                "' " + arguments + " 2>&1 >/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        const int status = pclose(pipe);
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
    return out;
}

// A command line the program refuses ends it with -1; with messages it says
// so first, in the build's language under the message library's caption.
TEST(MergelyArguments, AWrongCommandLineIsToldInTheBuildsLanguage) {
    struct Case {
        const char* program;
        const char* showMessages;
        const char* told; // UTF-8; null: nothing
    };
    const Case cases[] = {
        {"MergelyE", "1", "Error: E3156\nWrong command line parameter.\n"},
        {"MergelyJ", "1",
         "Error: "
         "E3156\n\u30b3\u30de\u30f3\u30c9\u30e9\u30a4\u30f3\u306e\u30d1\u30e9\u30e1\u30fc\u30bf"
         "\u304c\u6b63\u3057\u304f\u3042\u308a\u307e\u305b\u3093\u3002\n"}, // コマンドラインのパラメータが正しくありません。
        {"MergelyJ", "0", nullptr},
    };
    const std::string folder = FreshFolder("args_wrong");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " /SWF=" + c.showMessages);
        int exitCode = 0;
        // Mode 0 with a combined file's extension.
        const std::string told = RunForMessages(
            "'/IFN=" + folder +
                "\xE6\xB8\xAC\xE5\xAE\x9A.kqd' /OFN=x.kqc /TYP=0 /SWF=" + c.showMessages,
            c.program, &exitCode);
        EXPECT_EQ(exitCode, 255);
        if (c.told)
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
        else
            EXPECT_EQ(told.find("E3156"), std::string::npos) << told;
    }
}

} // namespace
