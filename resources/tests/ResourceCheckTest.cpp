// Every program's Japanese resource scripts against its English ones. The
// programs are found by listing resources/*/en, so a new program's scripts
// are checked as soon as they exist.
#include "RcCompiler.h"
#include "ScriptSource.h"
#include "ScriptCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KQ_SOURCE_DIR;

// Texts that read the same in both languages: the program's own name, its
// version line, and the words the Japanese system shows in Latin letters.
const std::set<std::string> kUntranslatedEverywhere = {"OK"};
const std::map<std::string, std::set<std::string>> kUntranslated = {
    {"addrel",
     {"Address Setting", "Address Setting R3.03.01", "Zorvex", "(Sp. %d)", "/Y2", "/F4", "/F7",
      "/Y5", "No.", "Addrel\n\nAddrel\n\n\nAddrel.Document\nAddrel Document"}},
    {"convaro", {"Convaro"}},
    // The viewer: the program's own name (window title, About line, the
    // creator "Data Viewer"), the names of products that create data files,
    // the key indicators, the ASCII placeholders the Conversion Details
    // dialog replaces at once, record intervals in milliseconds, the
    // statistics' "P-P" and "RMS", and the "No." column caption, which is
    // how Japanese tables head a number column too.
    {"viewer",
     {"Data Viewer", "Zorvex Viewer Data Viewer R3.03.01", "KQ400", "KQ400 Standard Logger",
      "Lognara Logger", "Corvane", "Zorvex", "CAP", "NUM", "SCRL", "CH00001", "CH99001", "10ms",
      "3600000ms", "86400000ms", "P-P", "RMS", "No."}},
    {"install", {"Omberlin Version 1.0"}},
    {"trimlo",
     {"Calibrator",
      "Zorvex Viewer Calibrator R3.03.01",
      "Trimlo\n\nTrimlo\n\n\nTrimlo.Document\nTrimlo Document",
      "KQ400",
      "Zorvex",
      "(Sp. %d)",
      "/VP",
      "/F4",
      "/F7",
      "/Y2",
      "/Y5",
      "KQ410-GLX-R21",
      "KQ410-GLX-T37",
      "KQ410-T3K-T52",
      "KQ412-WFO-T19",
      "KQ412-J58-T19",
      "KQ412-J27-T19",
      "KQ415-E71-R46",
      "KQ415-E43-R46",
      "KQ420-RZC-T63",
      "KQ420-HQY-T63",
      "KQ425-SGB-T37",
      "KQ418-XLU-T85",
      "KQ410-FNE-P85",
      "KQ414-OKW-T37",
      "Ch.1",
      "Ch.2",
      "Ch.3",
      "Ch.4",
      "Ch.5",
      "Ch.6",
      "Ch.7",
      "Ch.8",
      "0V",
      "20 mV",
      "60 mV",
      "200 mV",
      "1 V",
      "2 V",
      "6 V",
      "10V",
      "20 V",
      "100 V",
      "(%d)"}},
};

// Strings whose Japanese text takes its conversions in another order: the
// calibrator's step explanations, whose sentences name the module first,
// then the channel, then the value that goes to it (479 reorders three
// numbers, so its conversions read as the English ones).
const std::vector<rccheck::ReorderedString> kReordered = {
    {"trimlo", 470, {"d", "s"}},
    {"trimlo", 471, {"d", "d", "s", "d", "s"}},
    {"trimlo", 472, {"d", "s", "d", "s", "d", "s"}},
    {"trimlo", 474, {"d", "s", "d", "s", "d", "s"}},
    {"trimlo", 477, {"d", "s"}},
    {"trimlo", 479, {"d", "d", "d"}},
    {"trimlo", 481, {"d", "s"}},
    {"trimlo", 483, {"d", "s", "d", "s", "d", "s"}},
};

// Texts a program reads back, so that a translation would break it: the
// viewer's settings-section prefix (the product, program and version texts
// name the sections of its INI file, which both builds share) and its time
// formats. The keywords of report and manual-sample files are no resources:
// the reader holds them, and the views show the file's own words.
const std::map<std::string, std::set<std::string>> kKept = {
    {"viewer",
     {"Zorvex Viewer Software", "R3.03.01", "Data Viewer", "%Y/%m/%d %H:%M:%S.%%03d",
      "%D %H:%M:%S.%%03d", "%Y/%m/%d", "%H:%M:%S"}},
};

// The Japanese viewer writes the Japanese LOTUS worksheet: its extension and
// filter are fixed texts.
const std::vector<rccheck::FixedString> kFixed = {
    {"viewer", 298, ".wj2"},
    {"viewer", 301, "Lotus-J Files (*.wj2) |*.wj2|"},
};

kqrc::Script Parse(const std::string& program, const fs::path& script) {
    return rccheck::ParseProgramScript(kSource, program, script);
}

std::vector<std::string> Programs() {
    std::vector<std::string> programs;
    for (const fs::directory_entry& e : fs::directory_iterator(kSource / "resources"))
        if (fs::is_directory(e.path() / "en")) programs.push_back(e.path().filename().string());
    std::sort(programs.begin(), programs.end());
    return programs;
}

std::vector<fs::path> EnglishScripts(const std::string& program) {
    std::vector<fs::path> scripts;
    for (const fs::directory_entry& e :
         fs::directory_iterator(kSource / "resources" / program / "en"))
        if (e.path().extension() == ".rc") scripts.push_back(e.path());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

TEST(ResourceCheck, JapaneseScriptsMatchTheEnglishOnes) {
    int checked = 0;
    for (const std::string& program : Programs()) {
        rccheck::CheckRules rules;
        rules.program = program;
        rules.untranslated = kUntranslatedEverywhere;
        if (auto found = kUntranslated.find(program); found != kUntranslated.end())
            rules.untranslated.insert(found->second.begin(), found->second.end());
        rules.reordered = kReordered;
        if (auto found = kKept.find(program); found != kKept.end()) rules.kept = found->second;
        rules.fixed = kFixed;
        for (const fs::path& english : EnglishScripts(program)) {
            SCOPED_TRACE(english.string());
            const fs::path japanese = kSource / "resources" / program / "ja" / english.filename();
            ASSERT_TRUE(fs::exists(japanese)) << "no Japanese script for " << program;
            try {
                for (const std::string& problem : rccheck::CompareScripts(
                         Parse(program, english), Parse(program, japanese), rules))
                    ADD_FAILURE() << problem;
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The checker itself, on small scripts that each hold one fault.
kqrc::Script ParseText(const std::string& text) {
    kqrc::FileLoader loader = [&text](const std::string& path) -> std::optional<std::string> {
        if (path == "/a.rc") return text;
        return std::nullopt;
    };
    return kqrc::ParseScript("/a.rc", loader, {});
}

TEST(ResourceCheck, CheckerFindsEachKindOfMismatch) {
    const std::string english =
        "#pragma code_page(65001)\n"
        "STRINGTABLE\nBEGIN\n 1 \"Open %s\"\n 2 \"Ch.%05d of %s\"\n 3 \"OK\"\nEND\n"
        "1 MENU\nBEGIN\n POPUP \"&File\"\n BEGIN\n MENUITEM \"&Open\", 100\n END\nEND\n"
        "2 DIALOGEX 0, 0, 10, 10\nCAPTION \"Status\"\nFONT 9, \"Arial\"\nBEGIN\n"
        " LTEXT \"Name\", 10, 0, 0, 5, 5\nEND\n";
    struct Case {
        const char* fault;
        std::string japanese;
        const char* expected; // part of the one problem reported
    };
    const std::string menu =
        "1 MENU\nBEGIN\n POPUP \"ファイル(&F)\"\n BEGIN\n MENUITEM \"開く(&O)\", 100\n END\nEND\n";
    const std::string dialog =
        "2 DIALOGEX 0, 0, 10, 10\nCAPTION \"状態\"\nFONT 9, \"ＭＳ ゴシック\"\nBEGIN\n"
        " LTEXT \"名前\", 10, 0, 0, 5, 5\nEND\n";
    const std::string strings =
        "STRINGTABLE\nBEGIN\n 1 \"%s を開く\"\n 2 \"%s の Ch.%05d\"\n 3 \"OK\"\nEND\n";
    const std::string good =
        "STRINGTABLE\nBEGIN\n 1 \"%s を開く\"\n 2 \"Ch.%05d (%s)\"\n 3 \"OK\"\nEND\n";
    const std::string head = "#pragma code_page(65001)\n";
    const Case cases[] = {
        {"no fault", head + good + menu + dialog, nullptr},
        {"conversions swapped", head + strings + menu + dialog, "string 2: conversions differ"},
        {"string missing",
         head + "STRINGTABLE\nBEGIN\n 1 \"%s を開く\"\n 3 \"OK\"\nEND\n" + menu + dialog,
         "string 2: missing in Japanese"},
        {"text not in 932",
         head + "STRINGTABLE\nBEGIN\n 1 \"%s を開く\"\n 2 \"Ch.%05d (%s) é\"\n 3 \"OK\"\nEND\n" +
             menu + dialog,
         "string 2: Japanese text not held"},
        {"menu item id",
         head + good +
             "1 MENU\nBEGIN\n POPUP \"ファイル(&F)\"\n BEGIN\n MENUITEM \"開く(&O)\", 101\n "
             "END\nEND\n" +
             dialog,
         "id or flags differ"},
        {"left in English",
         head + good + menu +
             "2 DIALOGEX 0, 0, 10, 10\nCAPTION \"状態\"\nFONT 9, \"ＭＳ ゴシック\"\nBEGIN\n"
             " LTEXT \"Name\", 10, 0, 0, 5, 5\nEND\n",
         "control 10: left in English"},
        {"control id",
         head + good + menu +
             "2 DIALOGEX 0, 0, 10, 10\nCAPTION \"状態\"\nFONT 9, \"ＭＳ ゴシック\"\nBEGIN\n"
             " LTEXT \"名前\", 11, 0, 0, 5, 5\nEND\n",
         "id or class differs"},
        {"English face",
         head + good + menu +
             "2 DIALOGEX 0, 0, 10, 10\nCAPTION \"状態\"\nFONT 9, \"Arial\"\nBEGIN\n"
             " LTEXT \"名前\", 10, 0, 0, 5, 5\nEND\n",
         "not a Japanese Gothic face"},
    };
    rccheck::CheckRules rules;
    rules.program = "demo";
    rules.untranslated = {"OK"};
    const kqrc::Script en = ParseText(english);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::vector<std::string> problems =
            rccheck::CompareScripts(en, ParseText(c.japanese), rules);
        if (!c.expected) {
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems.front());
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
    // A listed reordering is what the Japanese text must show.
    rules.reordered = {{"demo", 2, {"s", "d"}}};
    EXPECT_TRUE(
        rccheck::CompareScripts(en, ParseText(head + strings + menu + dialog), rules).empty());
}

// What the program reads back from its texts: a translation that changes it
// would stop files opening by extension, break filters, lose accelerator
// hints or tips, or rename settings sections.
TEST(ResourceCheck, CheckerKeepsWhatTheProgramReadsBack) {
    const std::string head = "#pragma code_page(65001)\n";
    auto script = [&head](const std::string& strings, const std::string& item) {
        return head + "STRINGTABLE\nBEGIN\n" + strings + "END\n" +
               "1 MENU\nBEGIN\n POPUP \"ファイル(&F)\"\n BEGIN\n MENUITEM \"" + item +
               "\", 100\n END\nEND\n";
    };
    const std::string english =
        head +
        "STRINGTABLE\nBEGIN\n 1 \"\\nDoc\\nDoc\\nDoc File(*.doc)\\n.doc\\nDoc.Document\\nDoc "
        "Document\"\n 2 \"Doc Files (*.doc)|*.doc|All (*.*)|*.*|\"\n 3 \"Open a file\\nOpen\"\n"
        " 4 \".doc\"\n 5 \"Section\"\n 6 \"Lotus (*.wrk)|*.wrk|\"\nEND\n"
        "1 MENU\nBEGIN\n POPUP \"&File\"\n BEGIN\n MENUITEM \"&Open...\\tCtrl+O\", 100\n END\nEND\n";
    const std::string tmpl = " 1 \"\\nDoc\\nDoc\\n文書ファイル(*.doc)\\n.doc\\nDoc.Document\\nDoc Document\"\n";
    const std::string filter = " 2 \"文書 (*.doc)|*.doc|すべて (*.*)|*.*|\"\n";
    const std::string prompt = " 3 \"ファイルを開きます\\n開く\"\n";
    const std::string rest = " 4 \".doc\"\n 5 \"Section\"\n 6 \"Lotus-J (*.wj2)|*.wj2|\"\n";
    const std::string item = "開く(&O)...\\tCtrl+O";
    struct Case {
        const char* fault;
        std::string japanese;
        const char* expected;
    };
    const Case cases[] = {
        {"no fault", script(tmpl + filter + prompt + rest, item), nullptr},
        {"template extension",
         script(" 1 \"\\nDoc\\nDoc\\n文書ファイル(*.doc)\\n.文書\\nDoc.Document\\nDoc Document\"\n" +
                    filter + prompt + rest,
                item),
         "document-template field 4"},
        {"template type name",
         script(" 1 \"\\nDoc\\nDoc\\n文書ファイル(*.doc)\\n.doc\\n文書.Document\\nDoc Document\"\n" +
                    filter + prompt + rest,
                item),
         "document-template field 5"},
        {"filter pattern",
         script(tmpl + " 2 \"文書 (*.doc)|*.txt|すべて (*.*)|*.*|\"\n" + prompt + rest, item),
         "file patterns differ"},
        {"filter field lost", script(tmpl + " 2 \"文書 (*.doc)|*.doc|すべて (*.*)|*.*\"\n" + prompt + rest, item),
         "filter fields differ"},
        {"tip lost", script(tmpl + filter + " 3 \"ファイルを開きます\"\n" + rest, item),
         "not two lines"},
        {"extension translated",
         script(tmpl + filter + prompt + " 4 \".文書\"\n 5 \"Section\"\n 6 \"Lotus-J (*.wj2)|*.wj2|\"\n",
                item),
         "string 4: translated, but the program reads it"},
        {"kept text translated",
         script(tmpl + filter + prompt + " 4 \".doc\"\n 5 \"区分\"\n 6 \"Lotus-J (*.wj2)|*.wj2|\"\n", item),
         "string 5: translated, but the program reads it"},
        {"fixed text differs",
         script(tmpl + filter + prompt + " 4 \".doc\"\n 5 \"Section\"\n 6 \"Lotus (*.wj2)|*.wj2|\"\n", item),
         "string 6: must read"},
        {"accelerator hint", script(tmpl + filter + prompt + rest, "開く(&O)..."),
         "accelerator hint differs"},
        {"English mnemonic", script(tmpl + filter + prompt + rest, "&開く...\\tCtrl+O"),
         "mnemonic not in the form"},
    };
    rccheck::CheckRules rules;
    rules.program = "demo";
    rules.kept = {"Section"};
    rules.fixed = {{"demo", 6, "Lotus-J (*.wj2)|*.wj2|"}};
    const kqrc::Script en = ParseText(english);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::vector<std::string> problems =
            rccheck::CompareScripts(en, ParseText(c.japanese), rules);
        if (!c.expected) {
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
}

TEST(ResourceCheck, ConversionsKeepTypeAndLength) {
    EXPECT_EQ(rccheck::Conversions("%05d of %-8.3lf, 100%% %s %c"),
              (std::vector<std::string>{"d", "lf", "s", "c"}));
    EXPECT_TRUE(rccheck::Conversions("no conversions 100%%").empty());
}

} // namespace
