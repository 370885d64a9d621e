// The program itself, started in a medium folder with every box answered by
// its default (KQ_NONINTERACTIVE=1): what it tells and that it ends.
#include "LauncherFixture.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace {

using installtest::LauncherTest;

// Runs Install in the folder with the locale; answers what it wrote to
// standard error and its exit status.
std::string RunInstall(const std::string& folder, const char* lang, int& status) {
    std::string command = "cd '" + folder + "' && LC_ALL= LC_MESSAGES= LANG=" + lang +
                          " KQ_NONINTERACTIVE=1 QT_QPA_PLATFORM=offscreen '" INSTALL_PROGRAM
                          "' 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    std::string out;
    std::array<char, 512> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    status = pclose(pipe);
    return out;
}

TEST_F(LauncherTest, TheProgramReportsAndEnds) {
    struct Case {
        const char* ini; // null: no file
        const char* lang;
        const char* says;
    } cases[] = {
        {nullptr, "en_US.UTF-8", "INSTALL: Setup file not found."},
        {"[AREA]\nDefault=EN\n", "ja_JP.UTF-8", "INSTALL: unright setup file."},
        {"[AREA]\nDefault=EN\n\n[WINDOW SETTING EN]\nSECTION_NUM=1\n\n[INSTALL FILE]\n",
         "ja_JP.UTF-8", "INSTALL CD: Section Infomation is invalid"},
    };
    for (const Case& c : cases) {
        if (c.ini) WriteIni(c.ini);
        int status = -1;
        std::string said = RunInstall(m_folder, c.lang, status);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        ASSERT_TRUE(WIFEXITED(status)) << said;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

} // namespace
