#include "ScriptCheck.h"

#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

namespace rccheck {
namespace {

std::string NameOf(const kqrc::Name& name) {
    return name.isString ? "\"" + name.text + "\"" : std::to_string(name.id);
}

// A text a user reads: one with a letter in it (Japanese or Latin).
bool IsReadableText(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) ||
               (static_cast<unsigned char>(c) >= 0x80);
    });
}

class Comparison {
public:
    explicit Comparison(const CheckRules& rules) : m_rules(rules) {}

    // One text that has an English and a Japanese form.
    void Text(const std::string& where, const std::string& english, const std::string& japanese,
              const std::vector<std::string>* expectedConversions = nullptr) {
        if (!HeldBy932(japanese)) Report(where, "Japanese text not held by code page 932");
        const std::vector<std::string> wanted =
            expectedConversions ? *expectedConversions : Conversions(english);
        if (Conversions(japanese) != wanted)
            Report(where, "conversions differ from the English text");
        if (english == japanese && IsReadableText(english) && !m_rules.untranslated.count(english))
            Report(where, "left in English: \"" + english + "\"");
    }

    void Report(const std::string& where, const std::string& what) {
        m_problems.push_back(m_rules.program + ": " + where + ": " + what);
    }

    std::vector<std::string> Problems() { return std::move(m_problems); }

private:
    const CheckRules& m_rules;
    std::vector<std::string> m_problems;
};

void CompareStrings(Comparison& c, const kqrc::Script& en, const kqrc::Script& ja,
                    const CheckRules& rules) {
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
        const std::vector<std::string>* order = nullptr;
        for (const ReorderedString& r : rules.reordered)
            if (r.program == rules.program && r.id == id) order = &r.japaneseConversions;
        c.Text("string " + std::to_string(id), found->second, text, order);
    }
}

void CompareMenuItems(Comparison& c, const std::string& where,
                      const std::vector<kqrc::MenuItem>& en,
                      const std::vector<kqrc::MenuItem>& ja) {
    if (en.size() != ja.size()) {
        c.Report(where, "item count differs");
        return;
    }
    for (size_t i = 0; i < en.size(); ++i) {
        const std::string item = where + " item " + std::to_string(i);
        if (en[i].id != ja[i].id || en[i].flags != ja[i].flags) {
            c.Report(item, "id or flags differ");
            continue;
        }
        c.Text(item, en[i].text, ja[i].text);
        CompareMenuItems(c, item, en[i].children, ja[i].children);
    }
}

void CompareMenus(Comparison& c, const kqrc::Script& en, const kqrc::Script& ja) {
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
        if (e.controls.size() != j->controls.size()) {
            c.Report(where, "control count differs");
            continue;
        }
        for (size_t i = 0; i < e.controls.size(); ++i) {
            const kqrc::Control& ec = e.controls[i];
            const kqrc::Control& jc = j->controls[i];
            const std::string control = where + " control " + std::to_string(ec.id);
            if (ec.id != jc.id || ec.className != jc.className) {
                c.Report(where + " control " + std::to_string(i), "id or class differs");
                continue;
            }
            if (!ec.text.isString || !jc.text.isString) {
                if (!(ec.text == jc.text)) c.Report(control, "image differs");
                continue;
            }
            c.Text(control, ec.text.text, jc.text.text);
        }
    }
}

void CompareBinaries(Comparison& c, const kqrc::Script& en, const kqrc::Script& ja) {
    for (const kqrc::BinaryResource& e : en.binaries) {
        bool found = std::any_of(ja.binaries.begin(), ja.binaries.end(), [&e](const auto& b) {
            return b.type == e.type && b.name == e.name;
        });
        if (!found) c.Report("image " + NameOf(e.name), "missing in Japanese");
    }
}

} // namespace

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
        while (j < text.size() && std::strchr("hlLqjztI64", text[j]))
            conversion += text[j++];
        if (j < text.size()) conversion += text[j];
        out.push_back(conversion);
        i = j;
    }
    return out;
}

bool HeldBy932(const std::string& text) {
    return kq::ToUtf8(kq::FromUtf8(text, 932), 932) == text;
}

std::vector<std::string> CompareScripts(const kqrc::Script& english, const kqrc::Script& japanese,
                                        const CheckRules& rules) {
    Comparison c(rules);
    CompareStrings(c, english, japanese, rules);
    CompareMenus(c, english, japanese);
    CompareDialogs(c, english, japanese);
    CompareBinaries(c, english, japanese);
    return c.Problems();
}

} // namespace rccheck
