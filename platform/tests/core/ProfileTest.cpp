/*
 * Checks reading and writing of INI profiles: which line a lookup finds, how results are cut to
 * the buffer, what a write changes or refuses, and how the file is replaced. Each test starts from
 * the same small profile in its own folder; lookups go through the profile calls, while the raw
 * bytes are compared to see what a write left alone. The build flavour and the file fault hook are
 * shared by the whole process, so a test that sets one puts it back.
 */
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Flavour.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// The folder holds nothing but settings.ini at the start, so tests can also count or list its
// entries to find files left behind.
class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kqini.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        file = (root / "settings.ini").string();
        // Written in binary so that the CR LF pairs arrive as they stand. HostName comes twice and
        // the section Network twice, each time differing only in case, which lets tests tell the
        // first match from a later one.
        std::ofstream(file, std::ios::binary) << "; a comment line\r\n"
                                                 "[Network]\r\n"
                                                 "HostName = unit-7 \r\n"
                                                 "Port=5000\r\n"
                                                 "hostname=second\r\n"
                                                 "Quoted=\"  spaced  \"\r\n"
                                                 "Negative=-12abc\r\n"
                                                 "\r\n"
                                                 "[network]\r\n"
                                                 "Extra=ignored\r\n"
                                                 "[Other]\r\n"
                                                 "Key=other\r\n";
    }
    void TearDown() override {
        // With an error code remove_all doesn't throw, so a failed cleanup can't hide the test's
        // own result.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The fallback "def" is no value in the sample, so getting it back means that the lookup found
    // nothing.
    std::string Read(const char* section, const char* key, const char* def = "def") {
        char buffer[256];
        GetPrivateProfileString(section, key, def, buffer, sizeof buffer, file.c_str());
        return buffer;
    }
    // Gives the bytes as they are on the disk, with comments, blank lines and line ends that a
    // lookup never shows.
    std::string Contents() {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path root;
    std::string file;
};
} // namespace

TEST_F(Profile, LookupIgnoresCaseAndTakesTheFirstMatch) {
    // Blanks around a plain value are dropped, but those inside quotes stay while the quotes go.
    // Extra stands only in the second [network], and a lookup searches just the first section that
    // matches, so it gives the default.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Network", "HostName", "unit-7"}, {"NETWORK", "hostname", "unit-7"},
        {"network", "PORT", "5000"},       {"Network", "Quoted", "  spaced  "},
        {"Network", "Extra", "def"},       {"Other", "key", "other"},
        {"Missing", "Key", "def"},         {"Network", "Missing", "def"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.section, c.key), c.value) << c.key;
    EXPECT_EQ(GetPrivateProfileInt("Network", "port", 7, file.c_str()), 5000u);
    // Reading stops at the first character that is no digit, so "-12abc" gives -12. The call
    // returns an unsigned number, and the cast brings the sign back.
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileInt("Network", "Negative", 7, file.c_str())), -12);
    // A key that exists but holds no number gives 0. The default is only for a missing key or a
    // missing file.
    EXPECT_EQ(GetPrivateProfileInt("Network", "HostName", 7, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Network", "None", 7, file.c_str()), 7u);
    const std::string missing = (root / "none.ini").string();
    EXPECT_EQ(GetPrivateProfileInt("Network", "Port", 9, missing.c_str()), 9u);
}

TEST_F(Profile, BuffersAreCutAsWindowsDoes) {
    char buffer[4];
    // Four bytes hold "uni" and the NUL of "unit-7"; the answer counts the characters without the
    // NUL.
    EXPECT_EQ(
        GetPrivateProfileString("Network", "HostName", "", buffer, sizeof buffer, file.c_str()),
        3u);
    EXPECT_STREQ(buffer, "uni");
    // Defaults lose trailing blanks.
    char def[16];
    EXPECT_EQ(GetPrivateProfileString("x", "y", "dflt  ", def, sizeof def, file.c_str()), 4u);
    EXPECT_STREQ(def, "dflt");

    // Lists: NUL-separated names, a final extra NUL; when cut, size - 2.
    char list[64];
    // A null section asks for the section names. The second [network] is not listed again:
    // "Network" and "Other" with a NUL each make 8 + 6 = 14, and the extra NUL at the end isn't
    // counted.
    DWORD n = GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, file.c_str());
    EXPECT_EQ(std::string(list, n), std::string("Network\0Other\0", 14));
    EXPECT_EQ(list[n], '\0');
    // A null key asks for the keys of the section. The second hostname is left out, so the lengths
    // are 9 + 5 + 7 + 9 = 30.
    n = GetPrivateProfileString("Network", nullptr, "", list, sizeof list, file.c_str());
    EXPECT_EQ(std::string(list, n), std::string("HostName\0Port\0Quoted\0Negative\0", 30));
    char small[8];
    // Of 8 bytes the last two are kept for the closing NULs, which leaves six for names: "HostNa".
    // An answer of size - 2 tells the caller that the list was cut.
    EXPECT_EQ(GetPrivateProfileString("Network", nullptr, "", small, sizeof small, file.c_str()),
              6u);
    EXPECT_EQ(small[6], '\0');
    EXPECT_EQ(small[7], '\0');
}

TEST_F(Profile, WritesReadBackAndKeepTheRest) {
    // The names match without regard to case, so this changes the first HostName line instead of
    // adding a section or a key.
    EXPECT_TRUE(WritePrivateProfileString("network", "hostname", "unit-9", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Network", "NewKey", "new", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Fresh", "A", "1", file.c_str()));
    EXPECT_EQ(Read("Network", "HostName"), "unit-9");
    EXPECT_EQ(Read("Network", "NewKey"), "new");
    EXPECT_EQ(Read("Fresh", "a"), "1");
    EXPECT_EQ(Read("Other", "Key"), "other");
    const std::string text = Contents();
    EXPECT_NE(text.find("; a comment line\r\n"), std::string::npos);
    // A new key goes after the last key of its section but before the blank line, so the gap to
    // the next section stays.
    EXPECT_NE(text.find("NewKey=new\r\n\r\n[network]"), std::string::npos) << text;

    // A null value deletes the key, a null key the section.
    EXPECT_TRUE(WritePrivateProfileString("Network", "Port", nullptr, file.c_str()));
    EXPECT_EQ(Read("Network", "Port"), "def");
    EXPECT_TRUE(WritePrivateProfileString("NETWORK", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(Read("Network", "HostName"), "def");
    // Extra stood in the second [network]. Had only the first section been deleted, this lookup
    // would now find the second one and give "ignored"; both have to go.
    EXPECT_EQ(Read("Network", "Extra"), "def");
    EXPECT_EQ(Read("Fresh", "A"), "1");

    // A new file is made in place, with no temporary file left beside it.
    const std::string other = (root / "new.ini").string();
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "V", other.c_str()));
    EXPECT_EQ(kq::GetProfileText(other, "s", "k", ""), "V");
    // Two entries are settings.ini and new.ini; a leftover temporary file would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
    // Deleting from a profile that does not exist does not make one.
    const std::string absent = (root / "absent.ini").string();
    // Deleting what isn't there counts as done, so both calls succeed.
    EXPECT_TRUE(WritePrivateProfileString("S", nullptr, nullptr, absent.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("S", "K", nullptr, absent.c_str()));
    EXPECT_FALSE(fs::exists(absent));
}

TEST_F(Profile, LineBreaksAndBrokenNamesAreRefused) {
    const std::string before = Contents();
    // Each of these would change the meaning of the file if written as it is. A line break in a
    // value could start a section such as [Admin], a ']' would end the section name early, a '='
    // would cut the key short, and a '[' at the start would make the key look like a section.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Network", "HostName", "evil\r\n[Admin]"},
        {"Network", "HostName", "a\nb"},
        {"Net\nwork", "K", "v"},
        {"Network", "Ho\rst", "v"},
        {"Net]work", "K", "v"},
        {"Network", "K=ey", "v"},
        {"Network", "[K", "v"},
    };
    for (const auto& c : cases) {
        // Cleared first so that the error left by the case before can't pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(Contents(), before);
}

TEST_F(Profile, RegistryProfileLivesInAPrivateConfigFolder) {
    const std::string path = kq::RegistryProfilePath("HALVERN Vistaro", "Calibrator");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path,
              std::string(std::getenv("XDG_CONFIG_HOME")) + "/HALVERN Vistaro/Calibrator.ini");
    struct stat st;
    // Nothing has been written yet, so the folder must already have been made when the path was
    // asked for.
    ASSERT_EQ(stat(fs::path(path).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(kq::WriteProfileText(path, "Network", "HostName", "unit-3"));
    EXPECT_TRUE(kq::WriteProfileNumber(path, "Calibrator", "Count", 12));
    EXPECT_EQ(kq::GetProfileText(path, "network", "hostname", ""), "unit-3");
    EXPECT_EQ(kq::GetProfileNumber(path, "Calibrator", "Count", 0), 12);
    EXPECT_EQ(kq::GetProfileNumber(path, "Calibrator", "None", -1), -1);
    // Names never lead out of the folder.
    EXPECT_EQ(fs::path(kq::RegistryProfilePath("../x", "..")).parent_path().filename(), ".._x");
}

TEST_F(Profile, JapaneseNamesKeepTrailBytesThatLookLikeBrackets) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    // 0x83 0x5D is one katakana character whose trail byte is ']'.
    const char section[] = "\x83\x5D\x83\x5D";
    EXPECT_TRUE(WritePrivateProfileString(section, "Key", "V", file.c_str()));
    EXPECT_EQ(Read(section, "key"), "V");
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    // In the English flavour each byte is a character of its own, so the same name now holds a
    // real ']' and is refused.
    EXPECT_FALSE(WritePrivateProfileString(section, "Key", "V", file.c_str()));
}

TEST_F(Profile, WritersInSeveralProcessesLoseNothing) {
    std::vector<pid_t> children;
    for (int c = 0; c < 4; ++c) {
        // Real processes are needed here, since threads would share one process and whatever locks
        // it holds.
        pid_t pid = fork();
        if (pid == 0) {
            for (int k = 0; k < 10; ++k) {
                const std::string key = "C" + std::to_string(c) + "K" + std::to_string(k);
                // A write reads the profile, changes it and puts a whole new file in place. If two
                // processes did this at once without waiting for each other, the later one would
                // put back a text without the other's key.
                if (!WritePrivateProfileString("Many", key.c_str(), "1", file.c_str())) _exit(1);
            }
            // _exit skips the rest of the test in the child. A child that went on would run
            // TearDown and delete the folder under the others.
            _exit(0);
        }
        children.push_back(pid);
    }
    // All writers must have ended before the keys are counted, and a child whose write failed
    // shows up here by its exit code of 1.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // All 40 keys, C0K0 to C3K9, must be there; a single one missing means that a write was lost.
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 10; ++k) {
            const std::string key = "C" + std::to_string(c) + "K" + std::to_string(k);
            EXPECT_EQ(GetPrivateProfileInt("Many", key.c_str(), 0, file.c_str()), 1u) << key;
        }
}

TEST_F(Profile, HeldProfileIsNotRewritten) {
    // This handle lets others read but not write or delete, so the profile can't be replaced while
    // it is open.
    HANDLE held =
        CreateFile(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string before = Contents();
    EXPECT_FALSE(WritePrivateProfileString("Network", "Port", "1", file.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(Read("Network", "Port"), "5000"); // reading alongside is allowed
    CloseHandle(held);
    // The same write now succeeds, so the refusal came from the open handle and nothing else.
    EXPECT_TRUE(WritePrivateProfileString("Network", "Port", "1", file.c_str()));
}

// The profile is replaced whole: its mode stays, a link at its name is
// replaced rather than followed, and a failed replacement leaves the old
// file and no temporary behind.
TEST_F(Profile, ReplacedWholeWithoutFollowingALink) {
    // Sorted because a directory iterator gives its entries in no fixed order.
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(root))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    // A mode other than the usual one for a new file, so that a replacement which didn't copy the
    // old mode would be noticed.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    EXPECT_TRUE(WritePrivateProfileString("Network", "Port", "6000", file.c_str()));
    struct stat st {};
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(names(), std::vector<std::string>{"settings.ini"});

    // The write can fail at two points: when the temporary file is made and when it takes the
    // profile's name. In the second case the temporary file already exists, so the list of names
    // also shows that it was removed.
    for (const char* call : {"CreateTemporary", "CommitTemporary"}) {
        kq::SetFileFaultHook([call](const char* c, const char*) -> DWORD {
            return std::strcmp(c, call) == 0 ? ERROR_DISK_FULL : 0;
        });
        const std::string before = Contents();
        EXPECT_FALSE(WritePrivateProfileString("Network", "Port", "7000", file.c_str())) << call;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL)) << call;
        // Cleared before the checks, so that they and the next round run without the fault.
        kq::SetFileFaultHook(nullptr);
        EXPECT_EQ(Contents(), before) << call;
        EXPECT_EQ(names(), std::vector<std::string>{"settings.ini"}) << call;
    }

    const std::string precious = (root / "precious.txt").string();
    std::ofstream(precious) << "precious\n";
    // The name must be free before the link can be made. The link's target is relative and so is
    // looked up in the same folder.
    fs::remove(file);
    fs::create_symlink("precious.txt", file);
    EXPECT_TRUE(WritePrivateProfileString("Network", "Port", "8000", file.c_str()));
    std::ifstream in(precious);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious\n");
    // lstat looks at the name itself. stat would follow a link to precious.txt and report a
    // regular file even if the link were still there.
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link is replaced, its target left alone";
    EXPECT_EQ(Read("Network", "Port"), "8000");
}

// Files from outside are read only when they are disk files, and at once: a
// FIFO at a profile's name, or at any other outside file's, would hold the
// reader until a writer came. A name with the '?' that stands for a
// character the code page cannot hold never reads the file named "?".
TEST_F(Profile, FifosAndUnheldNamesAreRefusedAtOnce) {
    const std::string fifo = (root / "request.ini").string();
    // Nobody ever opens this FIFO for writing, so a plain blocking open for reading would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A file of this name really exists and holds the key that is looked up, so getting the
    // default shows that the name was refused and not just missing.
    std::ofstream((root / "?.ini").string()) << "[KQDataFileConversion]\nInputFile=other.kqd\n";
    const std::string unheld = (root / "?.ini").string();
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {{fifo, ERROR_ACCESS_DENIED}, {unheld, ERROR_INVALID_NAME}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char buffer[64];
        SetLastError(0);
        // The caller gets the default and its length, 4, just as for a missing key; only the last
        // error tells the two apart.
        EXPECT_EQ(GetPrivateProfileString("KQDataFileConversion", "InputFile", "NONE", buffer,
                                          sizeof buffer, c.path.c_str()),
                  4u);
        EXPECT_STREQ(buffer, "NONE");
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(GetPrivateProfileInt("S", "K", 7, c.path.c_str()), 7u);
        EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", c.path.c_str()));
        // Filled beforehand so that the check below shows a failed read empties the string and
        // leaves no old text to be taken for the file's.
        std::string contents = "left";
        EXPECT_FALSE(kq::ReadWholeFile(c.path.c_str(), contents));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_TRUE(contents.empty());
        EXPECT_EQ(kq::OpenOutsideFile(c.path.c_str()), -1);
    }
    // The refused write must not have put a regular file in the FIFO's place.
    EXPECT_TRUE(fs::is_fifo(fifo));
    std::string contents;
    // An ordinary profile still passes the same call, so the refusals above depend on the kind of
    // file and its name.
    ASSERT_TRUE(kq::ReadWholeFile(file.c_str(), contents));
    EXPECT_EQ(contents.substr(0, 16), "; a comment line");
}
