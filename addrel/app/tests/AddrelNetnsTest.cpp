// The tool against a unit at the literal default target 255.255.255.255 and
// port 34323, inside two anonymous network namespaces that this test makes
// and joins with a veth pair (netns-run.sh builds them): 10.77.0.1/24 for
// the tool (with a default route through the veth, so the broadcast leaves
// there), 10.77.0.2/24 for the unit. Nothing is sent or configured in the
// machine's own namespace. The script runs as PID 1 of a PID namespace of
// its own, so the namespaces end with their processes whatever the outcome.
// Skipped where namespaces or veth pairs cannot be made.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

std::string Tool(const char* name) {
    for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
        std::string path = std::string(folder) + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

std::string BinFolder() {
    const char* bin = std::getenv("KQ_BIN_DIR");
    return bin ? bin : "";
}

// A child process with its output in a file; killed and reaped when the
// object goes unless it has ended.
class Child {
public:
    Child(std::vector<std::string> args, const std::string& outputFile) : m_output(outputFile) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { Kill(SIGKILL); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running() {
        if (m_pid <= 0 || m_status) return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
        return !m_status;
    }
    // The exit code once the process has ended within the wait; -1 for a
    // signal, nothing for still running.
    std::optional<int> Wait(std::chrono::milliseconds wait) {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (Running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        if (!m_status) return std::nullopt;
        return WIFEXITED(*m_status) ? WEXITSTATUS(*m_status) : -1;
    }
    void Kill(int signal) {
        if (!Running()) return;
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_status = status;
    }
    std::string Output() const {
        std::ifstream in(m_output);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
    std::string m_output;
};

TEST(AddrelNetnsTest, TheDefaultBroadcastFindsAndSetsAUnitAcrossAVethPair) {
    const std::string unshare = Tool("unshare");
    if (unshare.empty() || Tool("nsenter").empty() || Tool("ip").empty())
        GTEST_SKIP() << "unshare, nsenter or ip is missing";
    const char* home = std::getenv("HOME");
    const std::string work = home ? home : "/tmp";
    {
        std::ofstream out(work + "/unit.txt");
        out << "unit\nmodel 0x00100000\nfirmware 0x01050000\nserial NSU000001\n"
               "mac 00:80:4c:77:00:02\nprotocol 0x01030000\nrecord 7\n"
               "search-model 0x00100000\nhostname NETNS-UNIT\naddress 10.77.0.2\n"
               "mask 255.255.255.0\n";
    }

    Child world({unshare, "--pid", "--fork", "--mount-proc", "--kill-child", Tool("sh"),
                 KQ_NETNS_SCRIPT, BinFolder(), work},
                work + "/world.out");
    std::optional<int> code = world.Wait(60s);
    const std::string said = world.Output();
    ASSERT_TRUE(code.has_value()) << "the namespaces' script did not end: " << said;
    if (said.find("started") == std::string::npos)
        GTEST_SKIP() << "no PID namespace here: " << said;
    if (*code == 77) GTEST_SKIP() << said;

    EXPECT_NE(said.find("rows 1\n"), std::string::npos) << said;
    EXPECT_NE(said.find("first NETNS-UNIT NSU000001\n"), std::string::npos) << said;
    EXPECT_NE(said.find("apply 0\n"), std::string::npos) << said;
    EXPECT_NE(said.find("after NETNS-SET\n"), std::string::npos) << said;
    EXPECT_EQ(*code, 0) << said;
}

} // namespace
