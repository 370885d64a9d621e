// The viewer printing from its command line: "VistaroE /p <file>" opens the
// file, prints its Graph window without a dialog and ends with exit code 0.
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using namespace modeltest;

namespace {

TEST(GraphPrintCommand, SlashPPrintsTheGraphWithoutADialogAndEnds) {
    const std::string data = Write(ChannelsFile(8, 200, 2), "command.kqd");
    ASSERT_FALSE(data.empty());
    const std::string pdf = TempPath("command.pdf");
    std::remove(pdf.c_str());
    // A runtime folder of its own, so that no other running viewer takes
    // the file over.
    char runtime[] = "/tmp/kqprintXXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    const std::string command = std::string("XDG_RUNTIME_DIR='") + runtime +
                                "' QT_QPA_PLATFORM=offscreen KQ_PRINT_TO_PDF='" + pdf +
                                "' timeout 60 '" KQ_VIEWER_PROGRAM "' /p '" + data +
                                "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    int pages = -1;
    const size_t at = info.find("Pages:");
    if (at != std::string::npos) std::sscanf(info.c_str() + at, "Pages: %d", &pages);
    EXPECT_EQ(pages, 1) << info;
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(text.find("Printed Group"), std::string::npos) << text;
    EXPECT_NE(text.find("command.kqd"), std::string::npos) << text;
    std::system((std::string("rm -rf '") + runtime + "'").c_str());
}

} // namespace
