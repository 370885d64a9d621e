#include "platform/CString.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
class JapaneseBuild : public ::testing::Test {
protected:
    void SetUp() override { kq::SetBuildFlavour(kq::BuildFlavour::Japanese); }
    void TearDown() override { kq::SetBuildFlavour(kq::BuildFlavour::English); }
};

// "日本語のテキスト" in UTF-8 and in code page 932.
const char kJapaneseUtf8[] = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3"
                             "\x82\xAD\xE3\x82\xB9\xE3\x83\x88";
const char kJapanese932[] = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67";
} // namespace

TEST(Text, LeadBytesOfCodePage932) {
    struct Case {
        BYTE byte;
        BOOL lead;
    } cases[] = {{0x41, FALSE}, {0x80, FALSE}, {0x81, TRUE}, {0x9F, TRUE}, {0xA0, FALSE},
                 {0xB1, FALSE}, {0xDF, FALSE}, {0xE0, TRUE}, {0xFC, TRUE}, {0xFD, FALSE}};
    for (auto c : cases) {
        EXPECT_EQ(IsDBCSLeadByteEx(932, c.byte), c.lead) << int(c.byte);
        EXPECT_FALSE(IsDBCSLeadByteEx(1252, c.byte));
    }
}

TEST_F(JapaneseBuild, LeadByteFollowsTheBuildFlavour) {
    EXPECT_TRUE(IsDBCSLeadByte(0x93));
    EXPECT_TRUE(_ismbblead(0x93));
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    EXPECT_FALSE(IsDBCSLeadByte(0x93));
}

TEST(Text, JapaneseTextRoundTripsThroughUtf8) {
    EXPECT_EQ(kq::FromUtf8(kJapaneseUtf8, 932), kJapanese932);
    EXPECT_EQ(kq::ToUtf8(kJapanese932, 932), kJapaneseUtf8);
    EXPECT_EQ(kq::ToUtf8(kq::FromUtf8(kJapaneseUtf8, 932), 932), kJapaneseUtf8);
}

TEST(Text, CodePage1252ConversionKeepsEveryByte) {
    EXPECT_EQ(kq::ToUtf8("caf\xE9 \x80", 1252), "caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(kq::FromUtf8("caf\xC3\xA9 \xE2\x82\xAC", 1252), "caf\xE9 \x80");
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(kq::FromUtf8(kq::ToUtf8(all, 1252), 1252), all);
}

TEST(Text, UnconvertibleTextIsReplacedNotDropped) {
    // A Japanese character has no place in 1252; a lone lead byte is not text.
    EXPECT_EQ(kq::FromUtf8("a\xE6\x97\xA5z", 1252), "a?z");
    EXPECT_EQ(kq::ToUtf8("a\x93", 932), "a\xEF\xBF\xBD");
}

TEST_F(JapaneseBuild, CaseInsensitiveCompareLeavesTrailBytesAlone) {
    // 0x83 0x61 and 0x83 0x41 are different katakana whose trail bytes look
    // like 'a' and 'A'.
    EXPECT_EQ(_stricmp("\x83\x61", "\x83\x41"), 0);
    EXPECT_NE(_mbsicmp("\x83\x61", "\x83\x41"), 0);
    EXPECT_EQ(_mbsicmp("ReSuLt\x83\x61", "RESULT\x83\x61"), 0);
    EXPECT_LT(_stricmp("abc", "ABD"), 0);
    EXPECT_EQ(_strnicmp("abcX", "ABCy", 3), 0);
    EXPECT_EQ(CString("x\x83\x61").MakeUpper(), "X\x83\x61");
}

TEST_F(JapaneseBuild, CopiesAndStepsNeverSplitADoubleByteCharacter) {
    const char text[] = "ab\x93\xFA"
                        "c";
    char out[4];
    EXPECT_EQ(kq::CopyText(out, sizeof out, text), 2u);
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(CharNext(text + 2), text + 4);
    EXPECT_EQ(CharPrev(text, text + 4), text + 2);
    EXPECT_EQ(kq::MbcsPrefixLength(text, 3), 2u);
    char plain[4];
    lstrcpyn(plain, "abcdef", sizeof plain);
    EXPECT_STREQ(plain, "abc");
}

TEST(CStringTest, PiecesAndSearches) {
    CString s("  Hello, World \r\n");
    s.Trim();
    EXPECT_EQ(s, "Hello, World");
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Right(5), "World");
    EXPECT_EQ(s.Mid(7, 100), "World");
    EXPECT_EQ(s.Mid(100), "");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Find('o'), 4);
    EXPECT_EQ(s.Find("o", 5), 8);
    EXPECT_EQ(s.ReverseFind('o'), 8);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.CompareNoCase("hello, world"), 0);
    EXPECT_EQ(s.Replace("o", "00"), 2);
    EXPECT_EQ(s, "Hell00, W00rld");
}

TEST(CStringTest, FormatAndBuffers) {
    CString s;
    s.Format("%s=%d/%.3lf", "k", 42, 1.5);
    EXPECT_EQ(s, "k=42/1.500");
    std::string longText(5000, 'x');
    s.Format("[%s]", longText.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    char* buffer = s.GetBuffer(16);
    std::snprintf(buffer, 16, "abc");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(CString("a") + "b" + 'c', "abc");
}

// Names never collapse: every code-page byte string, defined or not, comes
// back from its UTF-8 name unchanged, and different names stay different.
TEST(Text, NamesKeepEveryByteInBothCodePages) {
    struct Case {
        UINT codePage;
        const char* name;
        const char* utf8;
    } cases[] = {
        {932, "a\x80z", "a\xED\xB2\x80z"}, // undefined single bytes
        {932, "a\xA0z", "a\xED\xB2\xA0z"},         {932, "a\xFFz", "a\xED\xB3\xBFz"},
        {932, "a\x85\x40z", "a\xED\xB2\x85\x40z"}, // a pair the code page leaves empty
        {932, "a\x93", "a\xED\xB2\x93"},           // a lone lead byte at the end
        {932, kJapanese932, kJapaneseUtf8},        {1252, "caf\xE9\x81", "caf\xC3\xA9\xC2\x81"},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kq::ToUtf8Name(c.name, c.codePage), c.utf8);
        EXPECT_EQ(kq::FromUtf8Name(c.utf8, c.codePage), c.name);
        if (c.codePage == 932) names.push_back(kq::ToUtf8Name(c.name, 932));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    // Those with undefined bytes are told apart: they name nothing.
    for (const Case& c : cases)
        EXPECT_EQ(kq::HoldsUndefinedBytes(c.name, c.codePage),
                  c.codePage == 932 && std::string(c.name) != kJapanese932)
            << c.name;
    // Every pair of bytes of code page 932 gets a name without a replacement
    // character that leads back to itself (characters the code page holds
    // twice, such as its NEC and IBM rows, come back in one spelling).
    for (int a = 1; a < 256; ++a) {
        for (int b = 1; b < 256; ++b) {
            const std::string name = {static_cast<char>(a), static_cast<char>(b)};
            const std::string utf8 = kq::ToUtf8Name(name, 932);
            ASSERT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << a << " " << b;
            ASSERT_EQ(kq::ToUtf8Name(kq::FromUtf8Name(utf8, 932), 932), utf8) << a << " " << b;
        }
    }
}

// Scans for a separator step over double-byte characters: in code page 932
// "ソ" (0x83 0x5C), "表" (0x95 0x5C) and "ポ" (0x83 0x7C) end in a byte equal
// to a backslash or '|'. In code page 1252 every byte is a character.
TEST(Text, SeparatorScansSkipTrailBytes) {
    const std::string text = "a\x83\x5C|b\x95\x5C\\c\x83\x7C";
    EXPECT_EQ(kq::FindCharacter(text, '\\', 0, 932), 7u);
    EXPECT_EQ(kq::FindCharacter(text, '|', 0, 932), 3u);
    EXPECT_EQ(kq::FindCharacter(text, '|', 4, 932), std::string::npos);
    EXPECT_EQ(kq::FindLastCharacter(text, '\\', 932), 7u);
    EXPECT_EQ(kq::FindLastOfCharacters(text, "|\\", 932), 7u);
    EXPECT_EQ(kq::FindAnyCharacter(text, "\\|", 4, 932), 7u);
    EXPECT_EQ(kq::FindCharacter(text, '\\', 0, 1252), 2u);
    EXPECT_EQ(kq::FindLastCharacter(text, '|', 1252), 10u);
}

TEST_F(JapaneseBuild, CStringSearchesSkipTrailBytes) {
    const CString path("C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C.kqd"); // C:\ソフト\表.kqd
    EXPECT_EQ(path.ReverseFind('\\'), 9);
    EXPECT_EQ(path.Find('\\', 3), 9);
    EXPECT_EQ(path.FindOneOf("|\\"), 2);
    EXPECT_EQ(CString("\x83\x7C|x").SpanExcluding("|"), CString("\x83\x7C"));
}

// A name the code page cannot hold is told apart from one it can: it has no
// code-page form that leads back to it.
TEST(Text, NativeNamesTheCodePageCannotHold) {
    struct Case {
        const char* utf8;
        UINT codePage;
        bool held;
    } cases[] = {
        {"plain.ini", 932, true},
        {"\xE6\xB8\xAC\xE5\xAE\x9A.kqd", 932, true}, // 測定
        {"\xC3\xBC.ini", 932, false},                // ü
        {"\xC3\xBC.ini", 1252, true},
        {"\xE6\xB8\xAC.kqd", 1252, false},
        {"\xF0\x9F\x98\x80.kqd", 932, false}, // an emoji
        {"\xFF\xFE.kqd", 1252, false},        // no UTF-8 at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(kq::NativeNameHeld(c.utf8, c.codePage), c.held) << c.utf8 << " " << c.codePage;
}
