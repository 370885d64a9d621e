// Starting sibling programs with posix_spawn and following them by pid.
#include "platform/Process.h"

#include "FileInternal.h"
#include "ProcessBusWire.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WaitPump.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <limits>
#include <unistd.h>

extern char** environ;

namespace kq {
namespace {

// A process handle. Our own children are reaped here; a process opened by
// id is only watched.
class ProcessObject : public Waitable {
public:
    ProcessObject(pid_t pid, bool child) : pid_(pid), child_(child) {}
    ~ProcessObject() override {
        // Poll reaps a child that has already ended; one still running is left to a thread, so
        // that closing the handle neither blocks nor leaves a zombie.
        if (!child_ || Poll()) return;
        // Nobody will ask again: reap the child when it ends.
        pid_t pid = pid_;
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    pid_t Pid() const { return pid_; }
    // True once the process has ended (its exit code is then known).
    bool Poll() override {
        // A child can be reaped only once. The lock and ended_ make a second thread find the
        // stored exit code instead of a failing waitpid.
        std::lock_guard lock(mutex_);
        if (ended_) return true;
        if (child_) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                ended_ = true;
                // A child killed by a signal reports 128 plus the signal's number, as shells do:
                // SIGKILL (9) gives 137.
                exitCode_ = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                              : 128u + static_cast<DWORD>(WTERMSIG(status));
            } else if (r < 0 && errno == ECHILD) {
                ended_ = true;
            }
        } else if (kill(pid_, 0) != 0 && errno == ESRCH) {
            // Only ESRCH proves the end: EPERM means that the process exists but may not be
            // signalled by us. A process that is only watched gives no status to read, so its exit
            // code stays 0.
            ended_ = true;
        }
        return ended_;
    }
    // The value means something only once Poll has returned true, after which it no longer
    // changes.
    DWORD ExitCode() const { return exitCode_; }

private:
    std::mutex mutex_;
    pid_t pid_;
    bool child_;
    bool ended_ = false;
    DWORD exitCode_ = 0;
};

// A program from outside the suite: it never serves a window bus.
class OutsideProcessObject : public ProcessObject {
public:
    using ProcessObject::ProcessObject;
};

bool IsExecutable(const std::string& path) {
    struct stat st {};
    // A folder can pass the X_OK test too (there it means search permission), hence the check for
    // a regular file.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::vector<std::string> ArgumentsFromNative(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 0; i < argc && argv && argv[i]; ++i) {
        words.push_back(FromUtf8Name(argv[i]));
        // A name the code page cannot hold keeps its '?', which every file
        // call refuses; the user is told why the name will not open.
        if (i > 0 && !NativeNameHeld(argv[i])) {
            const char* program = argv[0] ? std::strrchr(argv[0], '/') : nullptr;
            program = program ? program + 1 : argv[0] ? argv[0] : "";
            std::fprintf(stderr,
                         "%s: invalid name (error %d): \"%s\" holds a character that code "
                         "page %u cannot hold\n",
                         program, static_cast<int>(ERROR_INVALID_NAME), argv[i], GetACP());
        }
    }
    return words;
}

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0, n = line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < n && blank(line[i]))
        ++i;
    if (i >= n) return words;
    // A double-byte character is taken whole: its trail byte may be a
    // backslash or a quote-like byte that must not act as one.
    const UINT cp = GetACP();
    auto takeDoubleByte = [&](std::string& word) {
        if (i + 1 >= n || !IsDBCSLeadByteEx(cp, static_cast<BYTE>(line[i]))) return false;
        word.append(line, i, 2);
        i += 2;
        return true;
    };
    // The program word: quotes group, backslashes are plain.
    {
        // As a backslash is plain here, "C:\my dir\" closes at its second quote and keeps its last
        // backslash; as a later argument the same text would run on past that quote.
        std::string word;
        bool quoted = false;
        while (i < n && (quoted || !blank(line[i]))) {
            if (takeDoubleByte(word)) continue;
            if (line[i] == '"')
                quoted = !quoted;
            else
                word += line[i];
            ++i;
        }
        words.push_back(word);
    }
    for (;;) {
        while (i < n && blank(line[i]))
            ++i;
        if (i >= n) break;
        std::string word;
        bool quoted = false;
        while (i < n && (quoted || !blank(line[i]))) {
            if (takeDoubleByte(word)) continue;
            if (line[i] == '\\') {
                // A run of backslashes matters only before a quote: each pair becomes one
                // backslash, and an odd one left over makes the quote literal. Three and a quote
                // give \" while two and a quote give one backslash, and the quote, not yet
                // consumed, opens or closes on the next pass. In \\host\dir the runs stay as they
                // are.
                size_t count = 0;
                while (i < n && line[i] == '\\')
                    ++count, ++i;
                if (i < n && line[i] == '"') {
                    word.append(count / 2, '\\');
                    if (count % 2) {
                        word += '"';
                        ++i;
                    }
                } else {
                    word.append(count, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                // Inside quotes a doubled quote stands for one, and the quoting goes on: "a""b"
                // gives a"b.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    word += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

bool QuoteCommandArgument(const std::string& text, std::string* quoted) {
    if (text.find('\0') != std::string::npos) return false;
    std::string out = "\"";
    size_t backslashes = 0;
    const UINT cp = GetACP();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A double-byte character goes whole; a trail byte is no backslash.
        if (i + 1 < text.size() && IsDBCSLeadByteEx(cp, static_cast<BYTE>(c))) {
            out.append(backslashes, '\\');
            backslashes = 0;
            out.append(text, i, 2);
            ++i;
            continue;
        }
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are escapes; elsewhere they are plain.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote follows: the trailing run is doubled.
    out.append(2 * backslashes, '\\');
    out += '"';
    *quoted = std::move(out);
    return true;
}

std::string ResolveSuiteProgram(const std::string& name) {
    // Only the file name counts: a folder in the command line never leads
    // outside the suite's bin folder.
    size_t cut = kq::LastSeparator(name);
    std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
    // "Tool.EXE" becomes "Tool"; a bare ".exe" is kept, as nothing would be left of it.
    if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".exe") == 0)
        base.resize(base.size() - 4);
    if (base.empty() || base == "." || base == "..") return {};
    std::string folder = SuiteBinFolder();
    if (folder.empty()) return {};
    // The exact spelling wins; otherwise the folder is searched without regard to case, so TOOL
    // finds tool. Of several such programs the first that readdir yields is taken.
    if (IsExecutable(folder + base)) return folder + base;
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (strcasecmp(e->d_name, base.c_str()) == 0 && IsExecutable(folder + e->d_name)) {
                found = folder + e->d_name;
                break;
            }
        }
        closedir(dir);
    }
    return found;
}

bool StartedHidden() {
    const char* v = std::getenv(kStartHiddenVariable);
    // CreateProcess sets the variable to 1 for a hidden start and leaves it out of the child's
    // environment otherwise.
    return v && std::strcmp(v, "1") == 0;
}

} // namespace kq

using kq::detail::Fail;

BOOL CreateProcess(LPCSTR applicationName, LPSTR commandLine, SECURITY_ATTRIBUTES*,
                   SECURITY_ATTRIBUTES*, BOOL inheritHandles, DWORD creationFlags,
                   LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFO startupInfo,
                   LPPROCESS_INFORMATION info) {
    // Unsupported arguments are refused rather than ignored, so no caller believes that a folder,
    // a flag or an environment took effect.
    if (applicationName || !commandLine || inheritHandles || creationFlags || environment ||
        currentDirectory)
        return Fail(ERROR_INVALID_PARAMETER);
    std::vector<std::string> words = kq::SplitCommandLine(commandLine);
    if (words.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    std::string program = kq::ResolveSuiteProgram(words[0]);
    if (program.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    words[0] = program;
    for (size_t i = 1; i < words.size(); ++i)
        words[i] = kq::ToUtf8Name(words[i]);

    // The pointers lead into the strings of words, which must not change or move until the spawn
    // is done.
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    bool hidden = startupInfo && (startupInfo->dwFlags & STARTF_USESHOWWINDOW) &&
                  startupInfo->wShowWindow == 0 /* SW_HIDE */;
    std::vector<std::string> envText;
    std::string prefix = std::string(kq::kStartHiddenVariable) + "=";
    // An inherited hidden mark is left out, so a program that was started hidden can start a
    // visible one.
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) envText.emplace_back(*e);
    if (hidden) envText.push_back(prefix + "1");
    // Pointers are taken only once envText is complete, because its growth could move the strings.
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn returns the error number itself, so errno is not consulted.
    int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (rc != 0) return Fail(rc == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    HANDLE h = kq::RegisterHandle(std::make_shared<kq::ProcessObject>(pid, true));
    if (info) {
        info->hProcess = h;
        // The child's main thread has the process's id; its handle is the
        // process handle's twin so that closing both is harmless.
        info->hThread = kq::RegisterHandle(std::make_shared<kq::HandleObject>());
        info->dwProcessId = static_cast<DWORD>(pid);
        info->dwThreadId = static_cast<DWORD>(pid);
    } else {
        CloseHandle(h);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    // Poll has to run before ExitCode, because it fetches the code. The codes kept here fit in 0
    // to 255, so none equals STILL_ACTIVE, which is 259 on Windows.
    auto p = kq::LookupHandleAs<kq::ProcessObject>(process);
    if (!p || !exitCode) return Fail(ERROR_INVALID_HANDLE);
    *exitCode = p->Poll() ? p->ExitCode() : STILL_ACTIVE;
    return TRUE;
}

DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds) {
    auto p = kq::LookupHandleAs<kq::ProcessObject>(process);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // A program outside the suite has no message loop we could ask.
    if (std::dynamic_pointer_cast<kq::OutsideProcessObject>(p)) return 0;
    long long deadline = milliseconds == INFINITE ? std::numeric_limits<long long>::max()
                                                  : kq::bus::NowMs() + milliseconds;
    // On the GUI thread the windows stay painted: each ping is bounded by a
    // pump slice and the pause between pings pumps.
    const long long pingBound = kq::WaitPumpAppliesHere() ? 50 : 200;
    for (;;) {
        // A program that has ended will not answer, so this fails at once instead of pinging until
        // the time-out.
        if (p->Poll()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        long long left = deadline - kq::bus::NowMs();
        // At least one ping is tried, with 1 ms even for a time-out of 0. With 120 ms left it gets
        // 50 ms where the pump applies and all 120 elsewhere.
        if (kq::bus::Ping(p->Pid(), static_cast<int>(std::clamp<long long>(left, 1, pingBound))))
            return 0;
        left = deadline - kq::bus::NowMs();
        if (left <= 0) return WAIT_TIMEOUT;
        kq::PumpWhileWaiting();
        usleep(static_cast<useconds_t>(std::min<long long>(left, 10) * 1000));
    }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // Only Waitable objects qualify; a mutex handle holds no such object and gives WAIT_FAILED.
    auto p = kq::LookupHandleAs<kq::Waitable>(handle);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    long long deadline = milliseconds == INFINITE ? std::numeric_limits<long long>::max()
                                                  : kq::bus::NowMs() + milliseconds;
    const bool pumping = kq::WaitPumpAppliesHere();
    while (!p->Poll()) {
        // The state is tested before the time, so a time-out of 0 asks once and returns without
        // sleeping.
        if (kq::bus::NowMs() >= deadline) return WAIT_TIMEOUT;
        if (pumping) kq::PumpWhileWaiting();
        usleep(2000);
    }
    return WAIT_OBJECT_0;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    pid_t pid = static_cast<pid_t>(processId);
    // kill reads 0 and negative ids as process groups, so they are refused first; a processId
    // above 2147483647 turns negative here. Any failure of kill counts, so a process we may not
    // signal cannot be opened.
    if (pid <= 0 || kill(pid, 0) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Not marked as a child even if it is one, so that the handle made by CreateProcess remains
    // the one to reap it and read its status.
    return kq::RegisterHandle(std::make_shared<kq::ProcessObject>(pid, false));
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

DWORD GetCurrentThreadId() {
    return static_cast<DWORD>(syscall(SYS_gettid));
}

namespace kq {
// Unlike CreateProcess this accepts a program from any folder and passes the environment on
// unchanged. The handle is an OutsideProcessObject, which makes WaitForInputIdle return at once
// instead of pinging.
BOOL StartOutsideProgram(const std::string& commandLine, const std::string& folder,
                         PROCESS_INFORMATION* info) {
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty() || words[0].empty()) return Fail(ERROR_FILE_NOT_FOUND);
    std::string program = NativePath(words[0].c_str());
    // A relative program is taken from folder: "/opt/t" and "bin\run" give "/opt/t/bin/run". With
    // an empty folder the path stays relative to the current one.
    if (program.empty() || program[0] != '/') {
        std::string base = NativePath(folder.c_str());
        if (!base.empty() && base.back() != '/') base += '/';
        program = base + program;
    }
    words[0] = program;
    for (size_t i = 1; i < words.size(); ++i)
        words[i] = ToUtf8Name(words[i]);
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    // posix_spawn, not posix_spawnp: the path is used as it stands.
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0)
        return Fail(rc == ENOENT || rc == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    HANDLE h = RegisterHandle(std::make_shared<OutsideProcessObject>(pid, true));
    if (info) {
        info->hProcess = h;
        info->hThread = RegisterHandle(std::make_shared<HandleObject>());
        info->dwProcessId = static_cast<DWORD>(pid);
        info->dwThreadId = static_cast<DWORD>(pid);
    } else {
        CloseHandle(h);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
} // namespace kq
