// Writing a conversion request and reading it back.
#include "ConversionRequest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// Gives each test a folder of its own under the system's temporary directory, so that FileCount
// sees only what that test has made.
class ConversionRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kqrequest.XXXXXX").string();
        // mkdtemp replaces the six X's in place, so the template has to be a writable string, and
        // m_folder may take it only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        // The overload with an error code doesn't throw, so a failed cleanup doesn't fail the
        // test.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }
    static std::string ReadText(const std::string& path) {
        // Binary mode keeps the "\r\n" line ends as stored. A file that can't be opened gives an
        // empty string.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Counts the entries directly in the folder, which shows up a temporary left behind by a
    // write.
    size_t FileCount() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder))
            ++n;
        return n;
    }
    // A request whose output path already has its kind's extension.
    ConversionRequest Base() const {
        // Neither file is created. The reader therefore takes the branch for a missing output
        // path, which demands the kind's extension, and SameFile answers false because stat fails.
        ConversionRequest r;
        r.inputPath = Path("data.kqd");
        r.outputPath = Path("data.kqd.txt");
        return r;
    }

    std::string m_folder;
};

// A field added to ConversionRequest must be added here too, or its loss on the way through the
// file goes unnoticed.
void ExpectSame(const ConversionRequest& a, const ConversionRequest& b) {
    EXPECT_EQ(a.inputPath, b.inputPath);
    EXPECT_EQ(a.outputPath, b.outputPath);
    EXPECT_EQ(a.displaySettingPath, b.displaySettingPath);
    EXPECT_EQ(a.resultPath, b.resultPath);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.byChannel, b.byChannel);
    EXPECT_EQ(a.firstGroup, b.firstGroup);
    EXPECT_EQ(a.lastGroup, b.lastGroup);
    EXPECT_EQ(a.firstChannel, b.firstChannel);
    EXPECT_EQ(a.lastChannel, b.lastChannel);
    EXPECT_EQ(a.unit, b.unit);
    EXPECT_EQ(a.fifo, b.fifo);
    EXPECT_EQ(a.firstRecord, b.firstRecord);
    EXPECT_EQ(a.lastRecord, b.lastRecord);
    EXPECT_EQ(a.step, b.step);
    EXPECT_EQ(a.transpose, b.transpose);
    EXPECT_EQ(a.showProgress, b.showProgress);
    EXPECT_EQ(a.overwrite, b.overwrite);
    EXPECT_EQ(a.deleteRequest, b.deleteRequest);
    EXPECT_EQ(a.packageName, b.packageName);
    EXPECT_EQ(a.packageVersion, b.packageVersion);
    EXPECT_EQ(a.softwareName, b.softwareName);
    EXPECT_EQ(a.softwareVersion, b.softwareVersion);
    EXPECT_EQ(a.parentWindow, b.parentWindow);
    EXPECT_EQ(a.hasComment, b.hasComment);
    EXPECT_EQ(a.resultComment, b.resultComment);
}

TEST_F(ConversionRequestTest, WhatIsWrittenReadsBackTheSame) {
    const struct {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the folder is passed
        // in.
        void (*change)(ConversionRequest&, const std::string& folder);
    } cases[] = {
        {"defaults", [](ConversionRequest&, const std::string&) {}},
        {"groups of one FIFO into a workbook",
         [](ConversionRequest& r, const std::string& folder) {
             r.kind = XPORTAL_EXCEL;
             // The extension has to change with the kind: this path doesn't exist, so ".txt" would
             // be refused for XPORTAL_EXCEL.
             r.outputPath = folder + "/out.xls";
             r.byChannel = false;
             r.firstGroup = 2;
             r.lastGroup = 7;
             // The reader looks at the FIFO only when the unit is 0 or more, and at the record
             // range only when the FIFO is too. Without both, the records would come back as -1.
             r.unit = 1;
             r.fifo = 3;
             r.firstRecord = 10;
             r.lastRecord = 2000;
             r.step = 4;
             r.transpose = r.showProgress = r.overwrite = r.deleteRequest = true;
         }},
        {"channel ranges and their open ends",
         [](ConversionRequest& r, const std::string&) {
             r.firstChannel = 0;
             // Written as 42 and lowered to 41 again, while the open end 0 is written as 0.
             r.lastChannel = 41;
         }},
        {"channels from the second",
         [](ConversionRequest& r, const std::string&) {
             // Written as 2 and lowered to 1; kAllChannels passes both ways unchanged.
             r.firstChannel = 1;
             r.lastChannel = kqreq::kAllChannels;
         }},
        {"texts, paths and the comment",
         [](ConversionRequest& r, const std::string& folder) {
             r.displaySettingPath = folder + "/data.kqd.kqv";
             r.resultPath = folder + "/result.txt";
             r.packageName = "Package";
             r.packageVersion = "1.00";
             r.softwareName = "Viewer";
             r.softwareVersion = "2.10";
             r.parentWindow = 4660;
             r.hasComment = true;
             // The longest comment accepted; one byte more is refused in the test of overlong
             // texts.
             r.resultComment = std::string(1023, 'c');
         }},
        {"texts with blanks at the ends and in quotes",
         [](ConversionRequest& r, const std::string& folder) {
             // This blank is inside the value, not at its end, so the path is written without
             // quotes.
             r.outputPath = folder + "/ out.txt";
             r.packageName = " padded ";
             // Written with a second pair of quotes around it, of which the profile reader removes
             // one.
             r.softwareName = "\"quoted\"";
             r.hasComment = true;
             r.resultComment = "a = b; [c]";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionRequest written = Base();
        c.change(written, m_folder);
        const std::string path = Path("request.ini");
        // The cases share one path, so each write after the first also replaces an existing file.
        ASSERT_TRUE(WriteParameterFile(path.c_str(), written));
        ConversionRequest read;
        ASSERT_EQ(ReadParameterFile(path.c_str(), read), kJobOk);
        ExpectSame(read, written);
    }
}

// Writer and reader share the key constants, so a changed key would still pass the round trip; the
// literal texts here catch it.
TEST_F(ConversionRequestTest, KeysAreWrittenUnderTheSection) {
    const std::string path = Path("request.ini");
    ASSERT_TRUE(WriteParameterFile(path.c_str(), Base()));
    const std::string text = ReadText(path);
    // Searching backwards from position 0 can match only at the very start of the file.
    EXPECT_EQ(text.rfind("[KQDataFileConversion]\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nInputFile=" + Path("data.kqd") + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nDisplaySettingFile=NONE\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nConversionType=ASCII\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nPackageName=NOINFO\r\n"), std::string::npos);
}

TEST_F(ConversionRequestTest, TextsTooLongForTheirBuffersOrWithLineBreaksAreNotWritten) {
    const std::string path = Path("request.ini");
    ASSERT_TRUE(WriteParameterFile(path.c_str(), Base()));
    // The good file written first is the reference that every refused write must leave untouched.
    const std::string before = ReadText(path);
    const struct {
        const char* name;
        void (*change)(ConversionRequest&);
    } cases[] = {
        {"line break in a path", [](ConversionRequest& r) { r.inputPath += "\nUnitNO=3"; }},
        {"carriage return in a text", [](ConversionRequest& r) { r.softwareName = "a\rb"; }},
        {"path of 260 bytes", [](ConversionRequest& r) { r.resultPath = std::string(260, 'p'); }},
        {"comment of 1024 bytes",
         [](ConversionRequest& r) {
             // Without this flag "NONE" would be written and the long text never checked.
             r.hasComment = true;
             r.resultComment = std::string(1024, 'c');
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionRequest r = Base();
        c.change(r);
        EXPECT_FALSE(WriteParameterFile(path.c_str(), r));
        EXPECT_EQ(ReadText(path), before);
        // Only request.ini itself, so no temporary remains.
        EXPECT_EQ(FileCount(), 1u);
    }
}

TEST_F(ConversionRequestTest, AFailedWriteLeavesTheOldFile) {
    // The request's folder is a file: no temporary can be made there.
    const std::string blocker = Path("blocker");
    // The unnamed stream closes at the end of the statement, so the "x" is on disk before the
    // write is tried.
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(WriteParameterFile((blocker + "/request.ini").c_str(), Base()));
    EXPECT_FALSE(WriteParameterFile("", Base()));
    EXPECT_EQ(ReadText(blocker), "x");
    EXPECT_EQ(FileCount(), 1u);
}

} // namespace
