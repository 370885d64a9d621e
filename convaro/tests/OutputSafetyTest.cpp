// The outputs of ConvaroE and ConvaroJ as processes: names in the program's
// code page, replacement with Overwrite, and what a stopped or killed
// conversion leaves beside its output.
#include "ConvaroFixture.h"

#include "platform/Files.h"
#include "platform/SafeFile.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Program(const char* name) {
    const char* bin = std::getenv("KQ_BIN_DIR");
    return std::string(bin ? bin : ".") + "/" + name;
}

pid_t Start(const char* program, const std::string& request) {
    const std::string path = Program(program);
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(request.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

// Exit code, or 128 + signal.
int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunProgram(const char* program, const std::string& request) {
    pid_t pid = Start(program, request);
    return pid > 0 ? Wait(pid) : -1;
}

class OutputSafetyTest : public ConvaroTest {
protected:
    // Names in the work folder that begin with the output's temporary form.
    std::vector<std::string> Leftovers(const std::string& output) const {
        std::vector<std::string> found;
        const std::string prefix = fs::path(output).filename().string() + kq::kTemporaryInfix;
        for (const std::string& name : Files())
            if (name.rfind(prefix, 0) == 0) found.push_back(name);
        return found;
    }
    // Waits until the conversion has written part of its output.
    bool WaitForPartialOutput(const std::string& output) const {
        for (int i = 0; i < 2000; ++i) {
            for (const std::string& name : Leftovers(output)) {
                std::error_code ec;
                if (fs::file_size(Path(name), ec) > 100000) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

// An output named in the code page gets the data under that name (as UTF-8
// on the disk) in both flavours, also when it replaces an older file; the
// request's own non-ASCII path on the command line is found.
TEST_F(OutputSafetyTest, CodePageOutputNamesGetTheData) {
    struct Case {
        const char* program;
        const char* codePageName;
        const char* diskName;
    };
    const Case cases[] = {
        {"ConvaroE", "r\xE9sum\xE9.txt", "r\xC3\xA9sum\xC3\xA9.txt"},
        {"ConvaroJ", "\x91\xaa\x92\xe8.txt", "\xE6\xB8\xAC\xE5\xAE\x9A.txt"}, // 測定
    };
    const std::string input = WriteDataFile(SmallFile(2, 12));
    for (const Case& c : cases) {
        for (const char* overwrite : {"NO", "YES"}) {
            SCOPED_TRACE(std::string(c.program) + " Overwrite=" + overwrite);
            const std::string onDisk = Path(c.diskName);
            if (std::string(overwrite) == "YES") Touch(onDisk, "old");
            // The request itself is named on the command line in UTF-8.
            const std::string request = WriteRequest({{"InputFile", input},
                                                      {"OutputFile", Path(c.codePageName)},
                                                      {"ResultFile", Path("result.txt")},
                                                      {"Overwrite", overwrite}},
                                                     std::string(c.diskName) + ".ini");
            ASSERT_EQ(RunProgram(c.program, request), 0);
            ASSERT_EQ(ReadCells(onDisk).size(), 26u + 12);
            EXPECT_EQ(ReadText(Path("result.txt")), "1\n" + Path(c.codePageName) + "\n");
            EXPECT_EQ(Files(), (std::vector<std::string>{"data.kqd", "result.txt", c.diskName,
                                                         std::string(c.diskName) + ".ini"}));
            fs::remove(onDisk);
            fs::remove(request);
        }
    }
}

// With Overwrite, an output that another program holds without letting it
// be deleted is not replaced: the job ends with 5 and the file stays whole.
TEST_F(OutputSafetyTest, AHeldOutputIsNotReplaced) {
    const std::string input = WriteDataFile(SmallFile(2, 12));
    const std::string output = Path("held.txt");
    Touch(output, "old");
    const std::string request =
        WriteRequest({{"InputFile", input}, {"OutputFile", output}, {"Overwrite", "YES"}});
    HANDLE held = CreateFile(output.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunProgram("ConvaroE", request), 5);
    CloseHandle(held);
    EXPECT_EQ(ReadText(output), "old");
    EXPECT_TRUE(Leftovers(output).empty());
    EXPECT_EQ(RunProgram("ConvaroE", request), 0);
    EXPECT_NE(ReadText(output), "old");
}

// Request names on the command line in both flavours: a name the program's
// code page holds is read whole, one it cannot hold is refused (19, with a
// message naming the invalid name) and never read as another file, even
// when a file of the '?' it would become lies beside it; a FIFO as request
// is refused at once instead of holding the program.
TEST_F(OutputSafetyTest, RequestNamesAreReadWholeOrRefused) {
    const std::string input = WriteDataFile(SmallFile(1, 3));
    // What a character the code page cannot hold would have become.
    WriteRequest({{"InputFile", input}, {"OutputFile", Path("wrong.txt")}}, "?.ini");
    ASSERT_EQ(::mkfifo(Path("fifo.ini").c_str(), 0600), 0);
    struct Case {
        const char* program;
        const char* diskName; // UTF-8, as the command line carries it
        int exitCode;
    } cases[] = {
        {"ConvaroE", "Données.ini", 0},
        {"ConvaroJ", "\xE3\x82\xBD\xE8\xA1\xA8.ini", 0},             // ソ表: trail bytes '\\'
        {"ConvaroJ", "\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88.ini", 0}, // ポート: trail '|'
        {"ConvaroJ", "\xC3\xBC.ini", 19},                            // ü: not in code page 932
        {"ConvaroE", "\xE6\xB8\xAC.ini", 19},                        // 測: not in code page 1252
        {"ConvaroE", "fifo.ini", 19},
        {"ConvaroJ", "fifo.ini", 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.diskName);
        const std::string output = Path("out.txt");
        fs::remove(output);
        std::string request = Path(c.diskName);
        if (c.exitCode == 0)
            request = WriteRequest({{"InputFile", input}, {"OutputFile", output}}, c.diskName);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunProgram(c.program, request), c.exitCode);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(fs::exists(output), c.exitCode == 0);
        EXPECT_FALSE(fs::exists(Path("wrong.txt")));
    }
}

// kill -9 in the middle of a job leaves the old output and result file whole
// and their temporaries behind; the next run for that output removes them. SIGTERM
// and SIGINT take the temporaries with them at once.
TEST_F(OutputSafetyTest, StoppedConversionsLeaveNoTemporaries) {
    const std::string input = WriteDataFile(SmallFile(8, 400000));
    const std::string output = Path("out.txt");
    const std::string result = Path("result.txt");
    const std::string request = WriteRequest({{"InputFile", input},
                                              {"OutputFile", output},
                                              {"ResultFile", result},
                                              {"Overwrite", "YES"}});
    Touch(output, "old");
    Touch(result, "old result");

    pid_t pid = Start("ConvaroE", request);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForPartialOutput(output));
    kill(pid, SIGKILL);
    ASSERT_EQ(Wait(pid), 128 + SIGKILL);
    EXPECT_EQ(ReadText(output), "old");
    EXPECT_EQ(ReadText(result), "old result");
    EXPECT_FALSE(Leftovers(output).empty());
    EXPECT_EQ(Leftovers(result).size(), 1u);

    // A temporary of another output and a foreign file of the same form stay.
    const std::string other = Path("other.txt.~abcdef");
    Touch(other, "other");
    fs::create_directory(Path("out.txt.~folder"));
    const std::string small =
        WriteRequest({{"InputFile", WriteDataFile(SmallFile(1, 3), "small.kqd")},
                      {"OutputFile", output},
                      {"ResultFile", result},
                      {"Overwrite", "YES"}},
                     "small.ini");
    ASSERT_EQ(RunProgram("ConvaroE", small), 0);
    EXPECT_EQ(Leftovers(output), (std::vector<std::string>{"out.txt.~folder"}));
    EXPECT_TRUE(Leftovers(result).empty());
    EXPECT_EQ(ReadText(result), "1\n" + output + "\n");
    EXPECT_TRUE(Exists(other));

    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string before = ReadText(output);
        pid = Start("ConvaroE", request);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForPartialOutput(output));
        kill(pid, signal);
        EXPECT_EQ(Wait(pid), 128 + signal);
        EXPECT_EQ(ReadText(output), before);
        EXPECT_EQ(Leftovers(output), (std::vector<std::string>{"out.txt.~folder"}));
        EXPECT_TRUE(Leftovers(result).empty());
    }
}

} // namespace
