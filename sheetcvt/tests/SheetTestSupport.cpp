/*
 * Gives the sheet tests scratch folders, whole-file reads and writes, outside programs and shared
 * checks. A test takes a path from a TempFolder, writes a sheet there through the FCvt calls and
 * reads it back as raw bytes, as CSV fields from ssconvert or through a Python snippet. A file
 * that cannot be opened reads as empty text and a command that cannot be started has status -1, so
 * checks on the contents must catch both.
 */
#include "SheetTestSupport.h"

#include "platform/SafeFile.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace sheetcvt::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sheetcvt.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in pattern. If it fails, path_ stays empty,
    // which the destructor takes as nothing to remove.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

std::vector<std::string> TemporariesOf(const std::string& path) {
    std::vector<std::string> found;
    const std::filesystem::path target(path);
    // The listing throws when the parent folder does not exist, and also for a bare file name,
    // whose parent path is empty.
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
        if (kq::IsTemporaryOf(entry.path().string(), path)) found.push_back(entry.path().string());
    return found;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string GoldenPath(const std::string& name) {
    const char* source = std::getenv("KQ_SOURCE_DIR");
    std::string root = source ? std::string(source) + "/sheetcvt" : std::string(".");
    return root + "/tests/data/" + name;
}

CommandResult Run(const std::string& command) {
    CommandResult r{-1, {}};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 65536> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0)
        r.output.append(buffer.data(), n);
    int status = pclose(p);
    // A command ended by a signal has no exit code and gives -1, like one that could not be
    // started.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

namespace {
// Makes one shell word of s. A single quote cannot be escaped inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// Walks the text once, with quoted telling whether commas and line ends are data. The row being
// built holds at least one field, so row.back() is valid. The line a,"b""c" gives the fields a and
// b"c.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row(1);
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                row.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                row.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.emplace_back();
        } else if (c == '\n') {
            rows.push_back(std::move(row));
            row.assign(1, {});
        } else if (c != '\r') {
            row.back() += c;
        }
    }
    // Keeps a last line that has no newline; after a final newline, row is one empty field and
    // adds nothing.
    if (row.size() > 1 || !row.front().empty()) rows.push_back(std::move(row));
    return rows;
}
} // namespace

std::vector<std::vector<std::string>> ReadWithSsconvert(const std::string& path) {
    std::string csv = path + ".csv";
    // ssconvert may print GLib warnings; only the CSV matters.
    Run("ssconvert " + Quote(path) + " " + Quote(csv) + " >/dev/null 2>&1");
    return ParseCsv(ReadBytes(csv));
}

CommandResult RunXlrd(const std::string& path, const std::string& snippet) {
    std::string script = "import xlrd\npath = '" + path + "'\n" + snippet;
    return Run("/usr/bin/python3 -c " + Quote(script) + " 2>&1");
}

// The casts keep bytes from 0x80 up from being sign-extended; the bytes 06 04 give 0x0406. Both at
// and at + 1 must lie inside b.
uint32_t U16At(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t U32At(const std::string& b, size_t at) {
    return U16At(b, at) | (U16At(b, at + 2) << 16);
}

} // namespace sheetcvt::test

#include <gtest/gtest.h>

namespace sheetcvt::test {

void WriteTinySheet(const std::string& path, int type) {
    int16_t h = FCvtOpen(path.c_str(), type);
    ASSERT_GT(h, 0);
    ASSERT_EQ(FCvtInit(h, 0, 0, 4, 3), 0);
    ASSERT_EQ(FCvtWriteString(h, 0, 0, "Ch."), 0);
    ASSERT_EQ(FCvtWriteString(h, 0, 1, "Value"), 0);
    ASSERT_EQ(FCvtWriteString(h, 0, 2, "Exp"), 0);
    ASSERT_EQ(FCvtWriteDouble(h, 1, 1, 1.25, 2), 0);
    ASSERT_EQ(FCvtWriteString(h, 1, 0, "CH00001"), 0); // before column 1 of its row
    ASSERT_EQ(FCvtWriteExp(h, 1, 2, 12345.678, 4), 0);
    ASSERT_EQ(FCvtWriteDouble(h, 3, 1, -0.5, 0), 0);
    ASSERT_EQ(FCvtWriteString(h, 2, 0, ""), 0); // a row above the last one written
    ASSERT_EQ(FCvtWriteDouble(h, 2, 1, 0.001, 3), 0);
    ASSERT_EQ(FCvtClose(h), 0);
}

void ExpectGolden(const std::string& path, const std::string& goldenName) {
    std::string actual = ReadBytes(path);
    std::string golden = ReadBytes(GoldenPath(goldenName));
    ASSERT_FALSE(golden.empty()) << "missing golden file " << GoldenPath(goldenName);
    EXPECT_TRUE(actual == golden) << "bytes differ from " << goldenName << "; new bytes left in "
                                  << path;
}

void ExpectSameLines(const std::string& actual, const std::string& expected) {
    size_t a = 0, e = 0;
    while (a < actual.size() && e < expected.size()) {
        size_t aEnd = actual.find('\n', a), eEnd = expected.find('\n', e);
        ASSERT_EQ(actual.substr(a, aEnd - a), expected.substr(e, eEnd - e));
        a = aEnd + 1;
        e = eEnd + 1;
    }
    // The loop stops when either text runs out, so the sizes show whether the other has more.
    EXPECT_EQ(actual.size(), expected.size());
}

} // namespace sheetcvt::test
