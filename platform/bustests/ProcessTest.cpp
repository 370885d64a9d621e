/*
 * Checks command lines, child processes, named mutexes and worker threads of the platform layer
 * against real children and threads. The process tests start the helper program kqbus_tool through
 * Start, or through StartOutsideProgram, wait with WaitExit and release the handles with
 * CloseBoth. What a child saw comes back through a text file under HOME, which the parent reads
 * once the child has ended, or polls for while the child must stay alive. The build flavour and
 * the last error are shared state, so tests set or clear them right around the call they examine.
 */
#include "platform/Errors.h"
#include "platform/Flavour.h"
#include "platform/Mutex.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// HOME must be set, because a std::string cannot be built from a null pointer.
std::string TempPath(const char* name) {
    return std::string(std::getenv("HOME")) + "/" + name;
}

// A file that cannot be opened gives an empty string, just as an empty file does; WaitForFile
// relies on this to poll for a file that does not exist yet.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts a program by command line; the handles go to info.
bool Start(std::string line, PROCESS_INFORMATION& info, STARTUPINFO* si = nullptr) {
    STARTUPINFO plain{};
    plain.cb = sizeof(plain);
    // CreateProcess takes a writable buffer, so the line is held by value and passed through
    // data(). With no application name given, the program comes from the first word of the line.
    return CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         si ? si : &plain, &info);
}

// Waits at most ten seconds and leaves the handle open, so callers can query it again. The checks
// are EXPECT because ASSERT cannot be used in a function that returns a value.
DWORD WaitExit(HANDLE process) {
    EXPECT_EQ(WaitForSingleObject(process, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    return code;
}

// The fields of info keep their old values, which lets a test ask about a handle after it was
// closed.
void CloseBoth(PROCESS_INFORMATION& info) {
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

std::string WaitForFile(const std::string& path) {
    // A thousand tries of 5 ms give the writer about five seconds. The first non-empty text is
    // returned even if more is to follow, so this suits one short write.
    for (int i = 0; i < 1000; ++i) {
        std::string text = ReadText(path);
        if (!text.empty()) return text;
        Sleep(5);
    }
    return {};
}

TEST(CommandLine, SplitsAsWindowsPrograms) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog   a\tb  ", {"prog", "a", "b"}},
        {R"("C:\My Dir\prog.exe" /IFN="a b.kqd" /TYP=1)",
         {R"(C:\My Dir\prog.exe)", "/IFN=a b.kqd", "/TYP=1"}},
        {R"(p a\\b \"q\" "x\"y" a\\\"b "a\\" c)",
         {"p", R"(a\\b)", R"("q")", R"(x"y)", R"(a\"b)", R"(a\)", "c"}},
        {R"(p "a""b" "")", {"p", R"(a"b)", ""}},
        {R"(C:\dir\p.exe x)", {R"(C:\dir\p.exe)", "x"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kq::SplitCommandLine(c.line), c.words) << c.line;
}

// A quoted value after a switch splits back to the switch and the value
// unchanged, and never adds or changes a following argument.
TEST(CommandLine, QuotedArgumentsSplitBackUnchanged) {
    // The hard cases end in backslashes, which would escape the closing quote if copied unchanged,
    // or hold quotes that would end the value early and turn the rest into a switch of its own.
    const std::string texts[] = {
        "plain",
        "with blank",
        R"(C:\My Dir\a.kqd)",
        R"(C:\dir\)",
        R"(dir\\)",
        R"(a"b)",
        R"(a\"b)",
        R"(" /OFN=x.kqs)",
        R"(end\" /TYP=1)",
        "",
        "\t tab",
        R"(\\server\share\)",
        "two  blanks ",
    };
    for (const std::string& text : texts) {
        std::string quoted;
        ASSERT_TRUE(kq::QuoteCommandArgument(text, &quoted)) << text;
        // The value follows the switch without a blank, so switch and value must come back as one
        // word; /TYP=0 behind it shows that the value ended where it should.
        const std::vector<std::string> words =
            kq::SplitCommandLine("MergelyE.EXE /IFN=" + quoted + " /TYP=0");
        const std::vector<std::string> expected{"MergelyE.EXE", "/IFN=" + text, "/TYP=0"};
        EXPECT_EQ(words, expected) << text << " quoted as " << quoted;
    }
    std::string untouched = "kept";
    // The length is given because a plain literal would stop at the zero byte. A refused text must
    // leave the output string alone.
    EXPECT_FALSE(kq::QuoteCommandArgument(std::string("a\0b", 3), &untouched));
    EXPECT_EQ(untouched, "kept");
}

TEST(CreateProcess, PassesArgumentsAndReportsExitCode) {
    std::string out = TempPath("args.txt");
    PROCESS_INFORMATION info{};
    // The tool writes each argument after the file name on its own line. The upper-case name with
    // .EXE here and the bare lower-case name below both have to find it.
    ASSERT_TRUE(Start("KQBUS_TOOL.EXE args \"" + out + "\" /IFN=\"a b\" \"x\\\"y\" plain", info));
    EXPECT_NE(info.dwProcessId, 0u);
    EXPECT_EQ(WaitExit(info.hProcess), 0u);
    EXPECT_EQ(ReadText(out), "/IFN=a b\nx\"y\nplain\n");
    CloseBoth(info);

    // The first number keeps the child alive long enough to be seen running, the second is its
    // exit code.
    ASSERT_TRUE(Start("kqbus_tool sleep 300 7", info));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitExit(info.hProcess), 7u);
    // Asking again after the child was reaped gives the same answer.
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 7u);
    CloseBoth(info);
    // The handle is closed by now, so the query has to fail instead of repeating the 7.
    EXPECT_FALSE(GetExitCodeProcess(info.hProcess, &code));
}

// Arguments in the program's code page reach the child as the UTF-8 the
// system passes, in both flavours; undefined bytes as their escapes.
TEST(CreateProcess, ConvertsArgumentsToUtf8) {
    // In code page 1252 the byte E9 is U+00E9, which is C3 A9 in UTF-8. The byte 80 is undefined
    // in code page 932 and becomes ED B2 80, the three-byte form of U+DC80.
    struct Case {
        kq::BuildFlavour flavour;
        const char* word;
        const char* utf8;
    } cases[] = {
        {kq::BuildFlavour::English, "/IFN=r\xE9sum\xE9.kqd", "/IFN=r\xC3\xA9sum\xC3\xA9.kqd"},
        {kq::BuildFlavour::Japanese, "\x91\xaa\x92\xe8", "\xE6\xB8\xAC\xE5\xAE\x9A"},
        {kq::BuildFlavour::Japanese, "a\x80", "a\xED\xB2\x80"},
    };
    const std::string out = TempPath("utf8args.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        kq::SetBuildFlavour(c.flavour);
        PROCESS_INFORMATION info{};
        const bool started = Start("kqbus_tool args \"" + out + "\" \"" + c.word + "\"", info);
        // The flavour is put back before the assertion, so that a failed start cannot leave the
        // Japanese one set for later tests. The arguments must therefore be converted during
        // Start.
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        ASSERT_TRUE(started);
        EXPECT_EQ(WaitExit(info.hProcess), 0u);
        EXPECT_EQ(ReadText(out), std::string(c.utf8) + "\n");
        CloseBoth(info);
    }
}

TEST(CreateProcess, FindsProgramsOnlyInTheSuiteFolder) {
    const char* missing[] = {"no_such_program", "/bin/sh -c true", "sh -c true", ""};
    for (const char* line : missing) {
        PROCESS_INFORMATION info{};
        // Clears the last error so that the code checked below comes from this start and not from
        // the round before.
        SetLastError(0);
        EXPECT_FALSE(Start(line, info)) << line;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << line;
    }
    // A folder in front of the name is ignored: the suite's own program runs.
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(Start("\"C:\\Program Files\\Maker\\kqbus_tool.exe\" exit 3", info));
    EXPECT_EQ(WaitExit(info.hProcess), 3u);
    CloseBoth(info);
}

TEST(CreateProcess, PassesHiddenStartOn) {
    for (bool hidden : {false, true}) {
        std::string out = TempPath(hidden ? "hidden1.txt" : "hidden0.txt");
        STARTUPINFO si{};
        si.cb = sizeof(si);
        if (hidden) {
            // wShowWindow counts only when this flag is set; the plain round leaves both at zero.
            si.dwFlags = STARTF_USESHOWWINDOW;
            si.wShowWindow = 0; // SW_HIDE
        }
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(Start("kqbus_tool hidden " + out, info, &si));
        EXPECT_EQ(WaitExit(info.hProcess), 0u);
        EXPECT_EQ(ReadText(out), hidden ? "1" : "0");
        CloseBoth(info);
    }
}

TEST(CreateProcess, WaitForInputIdleIsBoundedAndFailsForEndedProcess) {
    PROCESS_INFORMATION info{};
    // A program without a message loop never becomes idle.
    ASSERT_TRUE(Start("kqbus_tool sleep 2000 0", info));
    EXPECT_EQ(WaitForInputIdle(info.hProcess, 100), static_cast<DWORD>(WAIT_TIMEOUT));
    kill(static_cast<pid_t>(info.dwProcessId), SIGKILL);
    DWORD code = WaitExit(info.hProcess);
    // A child ended by a signal reports 128 plus the signal number, here 128 + 9 = 137.
    EXPECT_EQ(code, 128u + SIGKILL);
    EXPECT_EQ(WaitForInputIdle(info.hProcess, 100), static_cast<DWORD>(WAIT_FAILED));
    CloseBoth(info);
}

TEST(CreateProcess, OpenProcessWatchesARunningProcess) {
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(Start("kqbus_tool sleep 200 0", info));
    HANDLE other = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, info.dwProcessId);
    ASSERT_NE(other, nullptr);
    // A timeout of zero only polls: the child must still be running here.
    EXPECT_EQ(WaitForSingleObject(other, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitExit(info.hProcess), 0u);
    // The end was already seen through the first handle; the second one must report it as well.
    EXPECT_EQ(WaitForSingleObject(other, 1000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(other);
    CloseBoth(info);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0), nullptr);
}

TEST(NamedMutex, ExistsWhileAHolderLives) {
    const char* name = "Kq Viewer/Main:Class";
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, FALSE, name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    std::string out = TempPath("mutex.txt");
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(Start(std::string("kqbus_tool mutex \"") + name + "\" " + out, info));
    // The child's text is the signal to go on; without this wait the parent could look for the
    // mutex before the child has made it.
    ASSERT_EQ(WaitForFile(out), "0");

    HANDLE opened = OpenMutex(MUTEX_ALL_ACCESS, FALSE, name);
    EXPECT_NE(opened, nullptr);
    CloseHandle(opened);
    // Creating a name that exists still gives a valid handle; only the last error tells the two
    // cases apart, so it is read before any other call.
    HANDLE second = CreateMutex(nullptr, TRUE, name);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Both handles of this process must be closed before the child is killed, or they would keep
    // the name alive and the OpenMutex below would succeed.
    CloseHandle(second);

    // The holder dies without closing anything: the name is free again.
    kill(static_cast<pid_t>(info.dwProcessId), SIGKILL);
    WaitExit(info.hProcess);
    CloseBoth(info);
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, FALSE, name), nullptr);
    HANDLE mine = CreateMutex(nullptr, TRUE, name);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // Another name is another mutex; the same name again exists.
    HANDLE other = CreateMutex(nullptr, FALSE, "Kq Viewer/Main:Clas");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE again = CreateMutex(nullptr, FALSE, name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // mine and again are the same mutex, so its name goes away only with the last of them.
    for (HANDLE h : {mine, other, again})
        CloseHandle(h);
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, FALSE, name), nullptr);
}

// Shared by the test and its worker, hence the atomics. -100 lies outside the range of nice values
// and means that the worker has not reported yet.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<int> nice{-100};
};

UINT Worker(LPVOID param) {
    auto* gate = static_cast<Gate*>(param);
    // On Linux this gives the nice value of the calling thread, not of the whole process.
    gate->nice = getpriority(PRIO_PROCESS, 0);
    while (!gate->open)
        Sleep(1);
    return 42;
}

TEST(WorkerThread, ExitCodeAndPriority) {
    Gate gate;
    CWinThread* t =
        AfxBeginThread(Worker, &gate, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    // Must be set while the thread is still suspended; the test needs the object after the worker
    // has ended and deletes it itself.
    t->m_bAutoDelete = FALSE;
    EXPECT_NE(t->m_nThreadID, 0u);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    // The return value is the suspend count before the call.
    EXPECT_EQ(t->ResumeThread(), 1u);
    while (gate.nice == -100)
        Sleep(1);
    int base = getpriority(PRIO_PROCESS, 0);
    // Below normal adds 5 to the nice value, capped at 19: a base of 0 gives 5, a base of 17 gives
    // 19.
    EXPECT_EQ(gate.nice, std::min(base + 5, 19));
    ASSERT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    gate.open = true;
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    ASSERT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, 42u);
    // Copied because the object is gone after delete, which must also close the handle.
    HANDLE h = t->m_hThread;
    delete t;
    EXPECT_FALSE(GetExitCodeThread(h, &code));
}

std::atomic<int> g_autoRuns{0};
UINT CountRun(LPVOID) {
    ++g_autoRuns;
    return 0;
}

TEST(WorkerThread, AutoDeleteClosesTheHandle) {
    CWinThread* t = AfxBeginThread(CountRun, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    // The handle is copied before the thread runs; after ResumeThread the object may delete itself
    // at any time, so t is not used again.
    HANDLE h = t->m_hThread;
    t->ResumeThread();
    DWORD code = 0;
    // Polls until the query fails, which is the sign that the handle was closed.
    for (int i = 0; i < 2000 && GetExitCodeThread(h, &code); ++i)
        Sleep(1);
    EXPECT_FALSE(GetExitCodeThread(h, &code));
    EXPECT_EQ(g_autoRuns, 1);
}

// A program outside the suite: its path relative to the given folder (either
// separator), its words passed as they stand, no shell, no PATH search.
TEST(StartOutsideProgram, RunsThePathWithItsWordsAndNothingElse) {
    std::string bin = kq::SuiteBinFolder();
    // The folder ends in a slash, so the search starts one character before it: "/opt/kq/bin/"
    // gives the parent "/opt/kq/" and the name "bin".
    std::string parent = bin.substr(0, bin.find_last_of('/', bin.size() - 2) + 1);
    std::string binName = bin.substr(parent.size(), bin.size() - parent.size() - 1);
    std::string out = TempPath("outside.txt");
    std::string marker = TempPath("marker");
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(kq::StartOutsideProgram(binName + "\\kqbus_tool args \"" + out +
                                            "\" \"a b\" ; touch " + marker + " $HOME `id` |",
                                        parent, &info));
    EXPECT_EQ(WaitExit(info.hProcess), 0u);
    CloseBoth(info);
    EXPECT_EQ(ReadText(out), "a b\n;\ntouch\n" + marker + "\n$HOME\n`id`\n|\n");
    // A shell would have run touch and made the marker.
    EXPECT_NE(access(marker.c_str(), F_OK), 0);

    struct Case {
        const char* line;
        DWORD error;
    } failures[] = {
        {"true", ERROR_FILE_NOT_FOUND},       // not looked for in PATH
        {"sh -c true", ERROR_FILE_NOT_FOUND}, // nor is sh
        {"missing\\setup.exe", ERROR_FILE_NOT_FOUND},
        {"", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : failures) {
        EXPECT_FALSE(kq::StartOutsideProgram(c.line, parent, &info)) << c.line;
        EXPECT_EQ(GetLastError(), c.error) << c.line;
    }
    // A folder is no program.
    EXPECT_FALSE(kq::StartOutsideProgram(binName, parent, &info));
}

// Such a program counts as ready at once, and it is reaped when it ends
// after its handles were closed.
TEST(StartOutsideProgram, IsReadyAtOnceAndReapedWhenItEnds) {
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(kq::StartOutsideProgram("kqbus_tool sleep 400 0", kq::SuiteBinFolder(), &info));
    DWORD start = GetTickCount();
    // Even without a time limit this must return at once, and the checks below show that the child
    // was still running then.
    EXPECT_EQ(WaitForInputIdle(info.hProcess, INFINITE), 0u);
    EXPECT_LT(GetTickCount() - start, 200u);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    pid_t pid = static_cast<pid_t>(info.dwProcessId);
    // From here no handle is left to wait on, so reaping the child is up to the platform layer.
    CloseBoth(info);
    std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    bool gone = false;
    // The entry under /proc stays while the child is a zombie, so it vanishes only after reaping.
    // The loop allows about five seconds.
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = access(stat.c_str(), F_OK) != 0;
        if (!gone) Sleep(10);
    }
    EXPECT_TRUE(gone) << "the ended program was left a zombie";
}

} // namespace
