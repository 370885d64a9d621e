/*
 * Compares an English resource script with its Japanese counterpart and collects a line of text
 * for each difference. CompareScripts makes one Comparison and passes it through the strings,
 * menus, dialogs, images and key tables in turn; the helpers pair the entries by id, name or
 * position and hand each pair of texts to Comparison::Text, menu items by way of MenuText.
 * Differences are gathered in the Comparison's list rather than thrown, so one run reports them
 * together, and Problems hands the list over at the end. Conversions, FilePatterns and HeldBy932
 * depend on their argument alone.
 */
#include "ScriptCheck.h"

#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

namespace rccheck {
namespace {

// The quotes keep a string name apart from a number in the report: the name "101" prints with
// quotes, the id 101 without.
std::string NameOf(const kqrc::Name& name) {
    return name.isString ? "\"" + name.text + "\"" : std::to_string(name.id);
}

// A text a user reads: one with a letter in it (Japanese or Latin).
bool IsReadableText(const std::string& text) {
    // Any byte from 0x80 up counts, so a UTF-8 text passes on its first non-ASCII character. "%d"
    // counts as well, for its letter d, which is why a bare format has to be listed as
    // untranslated.
    return std::any_of(text.begin(), text.end(), [](char c) {
        // The cast is needed because isalpha is undefined for a negative char, which UTF-8 bytes
        // are where char is signed.
        return std::isalpha(static_cast<unsigned char>(c)) ||
               (static_cast<unsigned char>(c) >= 0x80);
    });
}

size_t Count(const std::string& text, char c) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

// An extension the program appends or compares: ".kqd", ".*".
bool IsExtension(const std::string& text) {
    // The size test keeps a lone "." out; all_of over the empty rest would be true.
    return text.size() >= 2 && text[0] == '.' &&
           std::all_of(text.begin() + 1, text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '*';
           });
}

// Field n of a "\n"-separated text.
std::string Field(const std::string& text, size_t n) {
    std::istringstream in(text);
    std::string field;
    // Reads n + 1 lines and keeps the last. A text with too few lines gives an empty field, the
    // same as a field that is there but empty, so a caller that cares compares the line counts
    // first.
    for (size_t i = 0; i <= n; ++i)
        if (!std::getline(in, field, '\n')) return {};
    return field;
}

// A document-template string: window title, document name, file-new name,
// filter name, extension, type id and type name on seven lines. Only the
// title and the filter name are for the reader; the program picks the
// template by the others.
bool IsTemplateString(const std::string& text) {
    // Seven lines have six breaks. The extension in field 4, counted from 0, tells a template
    // string from another text of seven lines.
    return Count(text, '\n') == 6 && IsExtension(Field(text, 4));
}

// The letter after a single "&" ("&&" is a plain ampersand), or 0.
char Mnemonic(const std::string& text) {
    // Stops one short of the end, so a trailing "&" has no letter and is passed over. "Cut &&
    // &Paste" gives P: the pair is skipped whole, then the single "&" is found.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1];
    }
    return 0;
}

// True when the first "(&" is followed by one ASCII letter or digit and ")", as in "(&F)". Later
// places in the text are not tried.
bool JapaneseMnemonic(const std::string& text) {
    const size_t at = text.find("(&");
    return at != std::string::npos && at + 3 < text.size() &&
           std::isalnum(static_cast<unsigned char>(text[at + 2])) && text[at + 3] == ')';
}

// Holds the rules by reference, so they must outlive it, and gathers the problems in the order
// they are found.
class Comparison {
public:
    explicit Comparison(const CheckRules& rules) : m_rules(rules) {}

    // One text that has an English and a Japanese form.
    void Text(const std::string& where, const std::string& english, const std::string& japanese,
              const std::vector<std::string>* expectedConversions = nullptr) {
        if (!HeldBy932(japanese)) Report(where, "Japanese text not held by code page 932");
        // A reordered string brings its own list, since the Japanese text then shows the same
        // conversions in another order: English "%s %d" may be matched by {"d", "s"}. The order
        // counts in this comparison.
        const std::vector<std::string> wanted =
            expectedConversions ? *expectedConversions : Conversions(english);
        if (Conversions(japanese) != wanted)
            Report(where, "conversions differ from the English text");
        // Equal texts need only the test for a forgotten translation; the structure checks below
        // could find no difference between them.
        if (english == japanese) {
            if (IsReadableText(english) && !IsExtension(english) &&
                !m_rules.untranslated.count(english) && !m_rules.kept.count(english))
                Report(where, "left in English: \"" + english + "\"");
            return;
        }
        if (m_rules.kept.count(english) || IsExtension(english))
            Report(where, "translated, but the program reads it: \"" + english + "\"");
        if (FilePatterns(english) != FilePatterns(japanese))
            Report(where, "file patterns differ from the English text");
        if (Count(english, '|') != Count(japanese, '|'))
            Report(where, "filter fields differ from the English text");
        // A text of two lines may be a command's "status\ntip": the tip is
        // read from after the break. Longer texts wrap as their language
        // needs.
        if (Count(english, '\n') == 1 && Count(japanese, '\n') != 1)
            Report(where, "not two lines as the English text");
        // The count comes first because Field can't tell a missing line from an empty one. Only
        // with six breaks on both sides are the fields compared one by one, leaving out 0 (the
        // title) and 3 (the filter name), which may be translated.
        if (IsTemplateString(english) && Count(japanese, '\n') != 6)
            Report(where, "document-template fields differ from the English text");
        else if (IsTemplateString(english))
            for (size_t field : {1, 2, 4, 5, 6})
                if (Field(english, field) != Field(japanese, field))
                    Report(where, "document-template field " + std::to_string(field) +
                                      " differs from the English text");
    }

    // A menu item: the text as above, the accelerator hint after the tab
    // kept, the mnemonic written the Japanese way, "(&X)".
    void MenuText(const std::string& where, const std::string& english,
                  const std::string& japanese) {
        Text(where, english, japanese);
        const size_t tab = english.find('\t');
        // The hint includes its tab: "&Open\tCtrl+O" gives "\tCtrl+O". A text without a tab gives
        // an empty hint, so a hint present on one side only is a difference too.
        const std::string hint = tab == std::string::npos ? "" : english.substr(tab);
        const size_t jtab = japanese.find('\t');
        if (hint != (jtab == std::string::npos ? "" : japanese.substr(jtab)))
            Report(where, "accelerator hint differs from the English text");
        // An item left the same in both languages keeps its mnemonic as it is; only a translated
        // one must show the "(&X)" form.
        if (english != japanese && Mnemonic(english) && !JapaneseMnemonic(japanese))
            Report(where, "mnemonic not in the form \"(&X)\"");
    }

    void Report(const std::string& where, const std::string& what) {
        m_problems.push_back(m_rules.program + ": " + where + ": " + what);
    }

    // Moves the list out, so it is to be called once, after the last check.
    std::vector<std::string> Problems() { return std::move(m_problems); }

private:
    const CheckRules& m_rules;
    std::vector<std::string> m_problems;
};

void CompareStrings(Comparison& c, const kqrc::Script& en, const kqrc::Script& ja,
                    const CheckRules& rules) {
    // Maps pair the strings by id whatever their order in the scripts. If an id occurs twice in
    // one script, its last text is the one compared.
    std::map<uint32_t, std::string> english, japanese;
    for (const kqrc::StringEntry& s : en.strings)
        english[s.id] = s.text;
    for (const kqrc::StringEntry& s : ja.strings)
        japanese[s.id] = s.text;
    for (const auto& [id, text] : english)
        if (!japanese.count(id)) c.Report("string " + std::to_string(id), "missing in Japanese");
    for (const auto& [id, text] : japanese) {
        auto found = english.find(id);
        if (found == english.end()) {
            c.Report("string " + std::to_string(id), "only in Japanese");
            continue;
        }
        bool fixed = false;
        // The rule lists may hold entries of several programs, so both program and id must match.
        // A fixed text is compared whole and skips the checks of Text, which might object to
        // wording that the rule demands.
        for (const FixedString& f : rules.fixed)
            if (f.program == rules.program && f.id == id) {
                fixed = true;
                if (text != f.japanese)
                    c.Report("string " + std::to_string(id), "must read \"" + f.japanese + "\"");
            }
        if (fixed) continue;
        // Null makes Text take the conversions from the English string; otherwise the pointer
        // refers into rules, which stays unchanged during the call.
        const std::vector<std::string>* order = nullptr;
        for (const ReorderedString& r : rules.reordered)
            if (r.program == rules.program && r.id == id) order = &r.japaneseConversions;
        c.Text("string " + std::to_string(id), found->second, text, order);
    }
}

// Pairs items by position and calls itself for submenus, lengthening the path on the way down:
// "menu 5 item 0 item 2" is the third entry in the submenu of the first.
void CompareMenuItems(Comparison& c, const std::string& where,
                      const std::vector<kqrc::MenuItem>& en,
                      const std::vector<kqrc::MenuItem>& ja) {
    // With unequal counts the positions no longer correspond, and one inserted item would make
    // each later one look wrong, so this level ends with a single report.
    if (en.size() != ja.size()) {
        c.Report(where, "item count differs");
        return;
    }
    for (size_t i = 0; i < en.size(); ++i) {
        const std::string item = where + " item " + std::to_string(i);
        // Items that differ here are probably not the same command, so neither their texts nor
        // their submenus are compared.
        if (en[i].id != ja[i].id || en[i].flags != ja[i].flags) {
            c.Report(item, "id or flags differ");
            continue;
        }
        c.MenuText(item, en[i].text, ja[i].text);
        CompareMenuItems(c, item, en[i].children, ja[i].children);
    }
}

void CompareMenus(Comparison& c, const kqrc::Script& en, const kqrc::Script& ja) {
    // A count difference doesn't end the check, since menus are paired by name and not by
    // position.
    if (en.menus.size() != ja.menus.size()) c.Report("menus", "menu count differs");
    for (const kqrc::Menu& e : en.menus) {
        auto j = std::find_if(ja.menus.begin(), ja.menus.end(),
                              [&e](const kqrc::Menu& m) { return m.name == e.name; });
        if (j == ja.menus.end()) {
            c.Report("menu " + NameOf(e.name), "missing in Japanese");
            continue;
        }
        CompareMenuItems(c, "menu " + NameOf(e.name), e.items, j->items);
    }
}

void CompareDialogs(Comparison& c, const kqrc::Script& en, const kqrc::Script& ja) {
    if (en.dialogs.size() != ja.dialogs.size()) c.Report("dialogs", "dialog count differs");
    for (const kqrc::Dialog& e : en.dialogs) {
        const std::string where = "dialog " + NameOf(e.name);
        auto j = std::find_if(ja.dialogs.begin(), ja.dialogs.end(),
                              [&e](const kqrc::Dialog& d) { return d.name == e.name; });
        if (j == ja.dialogs.end()) {
            c.Report(where, "missing in Japanese");
            continue;
        }
        c.Text(where + " caption", e.caption, j->caption);
        // The Japanese build's dialogs are drawn in a Japanese Gothic face.
        if (j->hasFont && (!HeldBy932(j->fontFace) ||
                           j->fontFace.find("\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF") ==
                               std::string::npos))
            c.Report(where, "font \"" + j->fontFace + "\" is not a Japanese Gothic face");
        // Controls are paired by position like menu items, so unequal counts end the check of this
        // dialog, after its caption and font have been looked at.
        if (e.controls.size() != j->controls.size()) {
            c.Report(where, "control count differs");
            continue;
        }
        for (size_t i = 0; i < e.controls.size(); ++i) {
            const kqrc::Control& ec = e.controls[i];
            const kqrc::Control& jc = j->controls[i];
            const std::string control = where + " control " + std::to_string(ec.id);
            if (ec.id != jc.id || ec.className != jc.className) {
                // Names the control by its position, because the two ids may disagree; later
                // reports can use the id both share.
                c.Report(where + " control " + std::to_string(i), "id or class differs");
                continue;
            }
            // A control's text may be a resource number instead of a string. There is nothing to
            // translate then, and both sides must name the same resource.
            if (!ec.text.isString || !jc.text.isString) {
                if (!(ec.text == jc.text)) c.Report(control, "image differs");
                continue;
            }
            c.Text(control, ec.text.text, jc.text.text);
        }
    }
}

// Accelerators and tool bars hold no texts: they are the same in both.
void CompareKeysAndBars(Comparison& c, const kqrc::Script& en, const kqrc::Script& ja) {
    auto sameKeys = [](const kqrc::AcceleratorTable& a, const kqrc::AcceleratorTable& b) {
        // The sizes must be compared before std::equal runs: it gets no end for b and would read
        // past a shorter table. The entries must also stand in the same order.
        return a.name == b.name && a.entries.size() == b.entries.size() &&
               std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(),
                          [](const kqrc::Accelerator& x, const kqrc::Accelerator& y) {
                              return x.flags == y.flags && x.key == y.key &&
                                     x.command == y.command;
                          });
    };
    // Looks for a Japanese table equal in name and content, so a missing table and a changed one
    // give the same report.
    for (const kqrc::AcceleratorTable& e : en.accelerators)
        if (std::none_of(ja.accelerators.begin(), ja.accelerators.end(),
                         [&](const kqrc::AcceleratorTable& j) { return sameKeys(e, j); }))
            c.Report("accelerators " + NameOf(e.name), "differ from the English ones");
    for (const kqrc::Toolbar& e : en.toolbars)
        if (std::none_of(ja.toolbars.begin(), ja.toolbars.end(), [&](const kqrc::Toolbar& j) {
                return j.name == e.name && j.buttonWidth == e.buttonWidth &&
                       j.buttonHeight == e.buttonHeight && j.commands == e.commands;
            }))
            c.Report("tool bar " + NameOf(e.name), "differs from the English one");
}

void CompareBinaries(Comparison& c, const kqrc::Script& en, const kqrc::Script& ja) {
    for (const kqrc::BinaryResource& e : en.binaries) {
        // Type and name together identify an image; its content is not compared.
        bool found = std::any_of(ja.binaries.begin(), ja.binaries.end(), [&e](const auto& b) {
            return b.type == e.type && b.name == e.name;
        });
        if (!found) c.Report("image " + NameOf(e.name), "missing in Japanese");
    }
}

} // namespace

// Walks each "%" through flags, width and precision, which are dropped, then length modifier and
// type, which are kept: "%-8.2lf" gives "lf" and "%I64d" gives "I64d". A "%" at the very end gives
// an empty entry, so it still counts as a difference if the other text lacks it.
std::vector<std::string> Conversions(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && std::strchr("-+ #0", text[j]))
            ++j;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) ||
                                   text[j] == '*' || text[j] == '.'))
            ++j;
        std::string conversion;
        // The digits 6 and 4 are in the set for "I64". Digits of a width can't be taken for them,
        // as the loop above has consumed those already.
        while (j < text.size() && std::strchr("hlLqjztI64", text[j]))
            conversion += text[j++];
        if (j < text.size()) conversion += text[j];
        out.push_back(conversion);
        // Leaves i on the type letter, and the loop's own step moves past it.
        i = j;
    }
    return out;
}

std::vector<std::string> FilePatterns(const std::string& text) {
    std::vector<std::string> out;
    // Each pattern runs over letters, digits and "*" after the dot, so "*.kqd;*.txt" gives "*.kqd"
    // and "*.txt", cut at the semicolon.
    for (size_t at = text.find("*."); at != std::string::npos; at = text.find("*.", at + 2)) {
        size_t end = at + 2;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                     text[end] == '*'))
            ++end;
        out.push_back(text.substr(at, end - at));
    }
    return out;
}

bool HeldBy932(const std::string& text) {
    // A character the code page lacks doesn't come back as the same bytes, so comparing with the
    // original text finds it.
    return kq::ToUtf8(kq::FromUtf8(text, 932), 932) == text;
}

std::vector<std::string> CompareScripts(const kqrc::Script& english, const kqrc::Script& japanese,
                                        const CheckRules& rules) {
    Comparison c(rules);
    CompareStrings(c, english, japanese, rules);
    CompareMenus(c, english, japanese);
    CompareDialogs(c, english, japanese);
    CompareBinaries(c, english, japanese);
    CompareKeysAndBars(c, english, japanese);
    return c.Problems();
}

} // namespace rccheck
