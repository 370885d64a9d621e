// Checks that a program's Japanese resource script matches its English
// one: the same string, menu, dialog and control ids, the same printf
// conversions per text, every Japanese text held by code page 932, and no
// text left in English unless it is listed as a text that stays. What the
// program reads back from its own texts stays as it is: the file patterns
// and the "|" structure of filters, extensions, the internal fields of
// document-template strings, the accelerator hints of menu items, the
// "status\ntip" lines of command prompts, and the texts listed as kept.
#pragma once

#include "RcScript.h"

#include <set>
#include <string>
#include <vector>

namespace rccheck {

// A string whose Japanese text takes the conversions in another order than
// the English one: the conversion types the Japanese text must show.
struct ReorderedString {
    std::string program;
    uint32_t id;
    std::vector<std::string> japaneseConversions;
};

// A string whose Japanese text is fixed exactly (a Japanese build that
// writes another file format, for one).
struct FixedString {
    std::string program;
    uint32_t id;
    std::string japanese;
};

struct CheckRules {
    std::string program;
    // Texts that are the same in both languages (names, formats, "OK").
    std::set<std::string> untranslated;
    std::vector<ReorderedString> reordered;
    // Texts that must not be translated: words the program or another
    // program matches (file keywords, settings-section names).
    std::set<std::string> kept;
    std::vector<FixedString> fixed;
};

// The printf conversions of a text, each as its length modifier and type
// ("d", "ld", "s", "05d" gives "d"); "%%" is no conversion.
std::vector<std::string> Conversions(const std::string& text);

// The file patterns of a text ("*.kqd", "*.*"), in order.
std::vector<std::string> FilePatterns(const std::string& text);

// True when the UTF-8 text survives a trip through code page 932.
bool HeldBy932(const std::string& text);

// One line per difference found; empty when the scripts match.
std::vector<std::string> CompareScripts(const kqrc::Script& english, const kqrc::Script& japanese,
                                        const CheckRules& rules);

} // namespace rccheck
