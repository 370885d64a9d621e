// A measurement whose path holds characters beyond ASCII, named on the
// command line as the system passes it (UTF-8), in both flavours.
#include "SyncFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
using namespace synctest;

TEST(MergelyArguments, NonAsciiPathsOnTheCommandLineOpenTheirFiles) {
    struct Case {
        const char* program;
        const char* name; // UTF-8, as on the command line
    };
    const Case cases[] = {
        {"MergelyE", "mesure_\xC3\xA9t\xC3\xA9"}, {"MergelyJ", "\xE6\xB8\xAC\xE5\xAE\x9A"}, // 測定
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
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

        EXPECT_EQ(RunProgram("'/IFN=" + input + "' /TYP=0 /SWF=0", c.program), 0);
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

} // namespace
