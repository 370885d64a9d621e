// The resource compiler on small inline scripts: what the parser makes of
// expressions, styles and conditions, and how the kqrc tool reports bad
// input.
#include "RcCompiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// Parses in memory: files maps each path to its content.
kqrc::Script Parse(const std::map<std::string, std::string>& files,
                   const std::vector<std::string>& defines = {}) {
    // A path missing from the map gives nullopt, not an empty string, so a header that cannot be
    // found stays distinct from an empty one. The lambda holds files by reference, so the map must
    // live until ParseScript returns.
    kqrc::FileLoader loader = [&files](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    kqrc::CompileOptions options;
    // With /inc as the only include directory, a test supplies a header by keying it as /inc/name
    // in the map.
    options.includeDirs = {"/inc"};
    options.defines = defines;
    return kqrc::ParseScript("/src/a.rc", loader, options);
}

kqrc::Script ParseOne(const std::string& script, const std::vector<std::string>& defines = {}) {
    return Parse({{"/src/a.rc", script}}, defines);
}

// Each expression stands where a string table entry has its id, so the id of the parsed string
// shows the value it came to.
TEST(RcParser, ExpressionsResolveDefinesAndArithmetic) {
    struct Case {
        const char* expression;
        uint32_t expected;
    };
    // NEXT expands through BASE to 1080 + 4 = 1084, and 100/3 - 100%3 is 33 - 1 = 32 in integer
    // arithmetic. The last row also has the L suffix accepted: 16 + 63 = 79.
    const Case cases[] = {
        {"(WM_USER+1)", 0x401}, {"BASE + 3", 1083},    {"NEXT", 1084},
        {"0x10 | 0x01", 0x11},  {"2*3+1", 7},          {"-1 & 0xFFFF", 0xFFFF},
        {"~0 & 0xF0", 0xF0},    {"100/3 - 100%3", 32}, {"(1 << 4) + 0x3fL", 79},
    };
    for (const Case& c : cases) {
        std::string script = "#define BASE 1080\n#define NEXT (BASE+4)\nSTRINGTABLE\nBEGIN\n  " +
                             std::string(c.expression) + " \"x\"\nEND\n";
        kqrc::Script parsed = ParseOne(script);
        ASSERT_EQ(parsed.strings.size(), 1u) << c.expression;
        EXPECT_EQ(parsed.strings[0].id, c.expected) << c.expression;
    }
}

TEST(RcParser, ConditionsChooseTheActiveBranch) {
    struct Case {
        const char* condition;
        bool active;
    };
    // JA comes from the define list and LEVEL from the script, while EN and UNKNOWN_NAME are
    // defined nowhere. An unknown name in #if counts as 0, so its branch is inactive and not an
    // error.
    const Case cases[] = {
        {"#ifdef JA", true},
        {"#ifndef JA", false},
        {"#if defined(JA) && !defined(EN)", true},
        {"#if LEVEL >= 2 || defined EN", true},
        {"#if LEVEL == 3", false},
        {"#if UNKNOWN_NAME", false},
    };
    for (const Case& c : cases) {
        // The condition of #elif 1 holds in each case, so that branch is taken when the first one
        // fails and must be skipped when the first one is active. The #else text is no valid
        // statement and has to be passed over unparsed.
        std::string script = "#define LEVEL 2\n" + std::string(c.condition) +
                             "\nSTRINGTABLE BEGIN 1 \"yes\" END\n#elif 1\nSTRINGTABLE BEGIN 1 "
                             "\"elif\" END\n#else\nnot a statement at all\n#endif\n";
        kqrc::Script parsed = ParseOne(script, {"JA"});
        ASSERT_EQ(parsed.strings.size(), 1u) << c.condition;
        EXPECT_EQ(parsed.strings[0].text, c.active ? "yes" : "elif") << c.condition;
    }
}

TEST(RcParser, ScriptDefinitionsReplaceBuiltInSymbols) {
    // Undefining IDCANCEL opens the #ifndef block. The table inside it needs the built-in
    // WS_TABSTOP still in place: 0x10000 >> 8 = 256.
    kqrc::Script parsed =
        ParseOne("#define IDOK 5\n#undef IDCANCEL\nSTRINGTABLE BEGIN IDOK \"a\" END\n"
                 "#ifndef IDCANCEL\nSTRINGTABLE BEGIN WS_TABSTOP >> 8 \"b\" END\n#endif\n");
    ASSERT_EQ(parsed.strings.size(), 2u);
    EXPECT_EQ(parsed.strings[0].id, 5u);
    EXPECT_EQ(parsed.strings[1].id, 256u);
}

TEST(RcParser, HeadersContributeOnlyTheirDirectives) {
    // The loader has no windows.h, yet the parse goes through. The C++ line in ids.h must be
    // ignored, and IDS_B may refer to IDS_A before that is defined because nothing expands IDS_B.
    kqrc::Script parsed = Parse({
        {"/src/a.rc",
         "#include \"ids.h\"\n#include <windows.h>\nSTRINGTABLE BEGIN IDS_A \"a\" END\n"},
        {"/inc/ids.h",
         "#ifndef IDS_H\n#define IDS_H\n#include \"more.h\"\n"
         "#if __has_include(\"more.h\") && !__has_include(<nothere.h>)\n"
         "#define IDS_A 7\n#endif\nconstexpr int x = 'q'; struct S { int a; };\n#endif\n"},
        // Headers that include each other are read once each.
        {"/inc/more.h", "#include \"ids.h\"\n#define IDS_B (IDS_A + 1)\n"},
    });
    ASSERT_EQ(parsed.strings.size(), 1u);
    EXPECT_EQ(parsed.strings[0].id, 7u);
    // The list keeps the order of first reading, names ids.h once although two files include it,
    // and leaves out windows.h, which the loader could not supply.
    EXPECT_EQ(parsed.dependencies,
              (std::vector<std::string>{"/src/a.rc", "/inc/ids.h", "/inc/more.h"}));
}

TEST(RcParser, UndefinedIdAsResourceNameIsAStringNameWithAWarning) {
    // Neither name is a defined symbol, but a single warning is expected, for IDD_MISSING; the
    // mixed-case AboutBox has to pass without one.
    kqrc::Script parsed = ParseOne("IDD_MISSING DIALOG 0, 0, 10, 10\nBEGIN\nEND\n"
                                   "AboutBox DIALOG 0, 0, 10, 10\nBEGIN\nEND\n");
    ASSERT_EQ(parsed.dialogs.size(), 2u);
    EXPECT_TRUE(parsed.dialogs[0].name.isString);
    EXPECT_EQ(parsed.dialogs[0].name.text, "IDD_MISSING");
    ASSERT_EQ(parsed.warnings.size(), 1u);
    EXPECT_NE(parsed.warnings[0].find("/src/a.rc:1: warning: 'IDD_MISSING'"), std::string::npos);
}

TEST(RcParser, MenuExKeepsTypeStateAndHelpIds) {
    // After its text a MENUEX popup gives id, type, state and help id, which makes 77 the help id.
    // The separator leaves its id blank between two commas, and its type must still be read from
    // the place after it.
    kqrc::Script parsed = ParseOne(
        "1 MENUEX\nBEGIN\n POPUP \"&Edit\", 0, 0, 0, 77\n BEGIN\n"
        "  MENUITEM \"&Copy\", 100, MFT_STRING, MFS_GRAYED | MFS_CHECKED\n"
        "  MENUITEM \"\", , MFT_SEPARATOR\n  MENUITEM \"R\", 101, MFT_RADIOCHECK\n END\nEND\n");
    ASSERT_EQ(parsed.menus.size(), 1u);
    const kqrc::MenuItem& popup = parsed.menus[0].items.at(0);
    EXPECT_EQ(popup.flags, 0x10u);
    EXPECT_EQ(popup.helpId, 77u);
    ASSERT_EQ(popup.children.size(), 3u);
    // Type and state share one flags word: MFS_GRAYED (0x3) with MFS_CHECKED (0x8) gives 0xB,
    // while 0x800 and 0x200 below are the separator and radio check types.
    EXPECT_EQ(popup.children[0].flags, 0xBu);
    EXPECT_EQ(popup.children[1].flags, 0x800u);
    EXPECT_EQ(popup.children[2].flags, 0x200u);
}

TEST(RcParser, GeneratedSourceEscapesEveryNonPrintableByte) {
    // The C++ literal is split before the 1 because \xAC would otherwise take that digit into its
    // hex escape. In the script itself the doubled quote stands for one quote character.
    kqrc::Script parsed = ParseOne("STRINGTABLE BEGIN 1 \"a\\x07\"\"?\\\\\xE2\x82\xAC"
                                   "1\" END\n");
    std::string source = kqrc::EmitSource(parsed, "a.rc");
    // \007 then the quote, ?, backslash and the euro's bytes; "1" after an
    // octal escape cannot extend it.
    EXPECT_NE(source.find("\"a\\007\\\"\\?\\\\\\342\\202\\2541\""), std::string::npos) << source;
}

// ---- The kqrc tool on bad input -------------------------------------------

struct ToolResult {
    // The wait status as pclose returns it, not a plain exit code, or -1 if the pipe could not be
    // opened; the tests only compare it with 0.
    int status;
    std::string output;
};

// Runs the tool as a separate process on files in the rc directory under HOME. The fixture deletes
// nothing between tests, so a test that checks for a file's absence must remove it first.
class KqrcTool : public testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("HOME");
        // A fatal failure in SetUp makes gtest skip the test body, so Write and Run are not
        // reached with m_dir unset.
        ASSERT_NE(home, nullptr);
        m_dir = std::filesystem::path(home) / "rc";
        std::filesystem::create_directories(m_dir);
    }
    void Write(const std::string& name, const std::string& content) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the tool opens it.
        std::ofstream(m_dir / name, std::ios::binary) << content;
    }
    ToolResult Run(const std::string& script) {
        Write("s.rc", script);
        // The quotes carry spaces in the paths through the shell. Since popen reads standard
        // output alone, 2>&1 is needed to catch error messages as well.
        std::string command = std::string("'") + KQRC_PATH + "' -o '" +
                              (m_dir / "out.cpp").string() + "' -d '" + (m_dir / "out.d").string() +
                              "' '" + (m_dir / "s.rc").string() + "' 2>&1";
        ToolResult result{-1, ""};
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return result;
        char buffer[512];
        size_t n;
        // Reads up to end of file before pclose, so the tool can finish writing however long its
        // messages are.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.output.append(buffer, n);
        result.status = pclose(pipe);
        return result;
    }
    std::filesystem::path m_dir;
};

TEST_F(KqrcTool, BadScriptsFailWithFileAndLine) {
    Write("bad.h", "#define OK_ID 5\n#if\n");
    Write("notpicture.bmp", "hello");
    // These 22 bytes starting with BM are enough to be taken as a BMP. The duplicate icon case
    // relies on that, so that its first two entries load and only the third fails.
    Write("x.bmp", std::string("BM") + std::string(20, '\0'));
    struct Case {
        const char* script;
        const char* where; // file:line
        const char* message;
    };
    const Case cases[] = {
        {"STRINGTABLE\nBEGIN\n 1 \"a\"\n", "s.rc:3:", "missing END"},
        {"1 MENU\nBEGIN\n MENUITEM \"x\", ID_NOWHERE\nEND\n",
         "s.rc:3:", "undefined symbol 'ID_NOWHERE'"},
        {"STRINGTABLE BEGIN\n 1 \"open\nEND\n", "s.rc:2:", "unterminated string"},
        {"1 DIALOGEX 0,0,10,10\nBEGIN\n  SPINNER \"x\",1,0,0,1,1\nEND\n",
         "s.rc:3:", "unknown control statement"},
        {"\n#include \"nothere.h\"\n", "s.rc:2:", "cannot open include file 'nothere.h'"},
        {"1 BITMAP \"missing.png\"\n", "s.rc:1:", "cannot open file 'missing.png'"},
        {"1 BITMAP \"notpicture.bmp\"\n", "s.rc:1:", "not a PNG, BMP, ICO or CUR file"},
        {"STRINGTABLE BEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", "s.rc:3:", "duplicate string id 1"},
        {"#ifdef X\n1 BITMAP \"a.png\"\n", "s.rc:3:", "missing #endif"},
        {"STRINGTABLE BEGIN\n 1 \"\xFF\"\nEND\n", "s.rc:2:", "not valid UTF-8"},
        {"STRINGTABLE BEGIN\n 1/0 \"a\"\nEND\n", "s.rc:2:", "division by zero"},
        {"#define F(x) x\nSTRINGTABLE BEGIN\n F(1) \"a\"\nEND\n",
         "s.rc:3:", "function-like macro 'F'"},
        {"#include \"bad.h\"\n", "bad.h:2:", "#if needs an expression"},
        {"1 ACCELERATORS\nBEGIN\n \"ab\", 5\nEND\n", "s.rc:3:", "one character"},
        {"1 DIALOG 0, 0, 70000, 10\nBEGIN\nEND\n", "s.rc:1:", "out of range"},
        {"1 MENU\nBEGIN\n MENUITEM \"a\", 1, SHINY\nEND\n", "s.rc:3:", "unknown menu option"},
        {"1 MENU\nBEGIN\nEND\n1 MENU\nBEGIN\nEND\n", "s.rc:4:", "duplicate menu resource 1"},
        {"70000 MENU\nBEGIN\nEND\n", "s.rc:1:", "does not fit 16 bits"},
        {"1 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP\nBEGIN\n LTEXT \"a\" 1, 0, 0, 5, 5\nEND\n",
         "s.rc:4:", "expected ','"},
        {"#error stop here\n", "s.rc:1:", "#error stop here"},
        {"1 DIALOGX 0, 0, 10, 10\nBEGIN\nEND\n", "s.rc:1:", "unknown resource type 'DIALOGX'"},
        {"\n#include \"s.rc\"\n", "s.rc:2:", "includes itself"},
        {"1 ICON \"x.bmp\"\n2 ICON \"x.bmp\"\n1 ICON \"x.bmp\"\n",
         "s.rc:3:", "duplicate icon resource 1"},
    };
    for (const Case& c : cases) {
        // Clears what an earlier run may have left, so that the existence check below speaks of
        // this script alone.
        std::filesystem::remove(m_dir / "out.cpp");
        ToolResult result = Run(c.script);
        SCOPED_TRACE(c.script);
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.output.find(c.where), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_FALSE(std::filesystem::exists(m_dir / "out.cpp")) << "partial output left behind";
    }
}

TEST_F(KqrcTool, GoodScriptWritesSourceAndDepfile) {
    Write("ids.h", "#define IDB_X 3\n");
    Write("x.bmp", std::string("BM") + std::string(20, '\0'));
    ToolResult result =
        Run("#include \"ids.h\"\nIDB_X BITMAP \"x.bmp\"\nSTRINGTABLE BEGIN 1 \"a\" END\n");
    EXPECT_EQ(result.status, 0) << result.output;
    std::ifstream source(m_dir / "out.cpp");
    std::string text((std::istreambuf_iterator<char>(source)), {});
    EXPECT_NE(text.find("kq::RegisterResources"), std::string::npos);
    std::ifstream dep(m_dir / "out.d");
    std::string deps((std::istreambuf_iterator<char>(dep)), {});
    // rfind at position 0 tests for a prefix: the depfile must open with the -o path and a colon,
    // as a make rule does.
    EXPECT_EQ(deps.rfind((m_dir / "out.cpp").string() + ":", 0), 0u) << deps;
    // Script, header and image must all be listed, or a build would not rerun the tool after a
    // change to one of them.
    for (const char* name : {"s.rc", "ids.h", "x.bmp"})
        EXPECT_NE(deps.find((m_dir / name).string()), std::string::npos) << deps;
}

} // namespace
