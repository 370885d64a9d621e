// The statements of a resource script after preprocessing.
#include "RcCompiler.h"
#include "RcExpression.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <set>

namespace kqrc {

// A number never equals a string, so id 12 and the name "12" differ. Strings compare without
// regard to case, and the present flag is not compared.
bool Name::operator==(const Name& other) const {
    if (isString != other.isString) return false;
    if (!isString) return id == other.id;
    if (text.size() != other.text.size()) return false;
    // The cast to unsigned char is needed because toupper is undefined for the negative values a
    // plain char may hold.
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(other.text[i])))
            return false;
    }
    return true;
}

namespace {
// Bounds the recursion of MenuBody. The menu's own body is depth 0, so popups may nest 32 deep.
constexpr int kMaxMenuDepth = 32;

// Menu flags of plain MENU items.
constexpr uint32_t kGrayed = 0x1, kInactive = 0x2, kChecked = 0x8, kPopup = 0x10,
                   kMenuBarBreak = 0x20, kMenuBreak = 0x40, kSeparator = 0x800, kHelp = 0x4000;

// Styles the shorthand control statements start from.
constexpr uint32_t kChild = 0x40000000, kVisible = 0x10000000, kTabStop = 0x00010000,
                   kGroup = 0x00020000, kBorder = 0x00800000, kVScroll = 0x00200000;

struct ControlKind {
    const char* keyword;
    const char* className;
    uint32_t style; // beyond WS_CHILD | WS_VISIBLE
    // False for the statements that start with the id instead of a text.
    bool hasText;
};

// ParseControl adds kChild and kVisible to these styles: CHECKBOX starts from 0x50010002 and
// EDITTEXT from 0x50810000. The script's own style list is then applied on top, so it can clear
// these bits with NOT.
const ControlKind kControlKinds[] = {
    {"LTEXT", "Static", 0x0 | kGroup, true},
    {"RTEXT", "Static", 0x2 | kGroup, true},
    {"CTEXT", "Static", 0x1 | kGroup, true},
    {"PUSHBUTTON", "Button", 0x0 | kTabStop, true},
    {"DEFPUSHBUTTON", "Button", 0x1 | kTabStop, true},
    {"PUSHBOX", "Button", 0xA | kTabStop, true},
    {"CHECKBOX", "Button", 0x2 | kTabStop, true},
    {"AUTOCHECKBOX", "Button", 0x3 | kTabStop, true},
    {"STATE3", "Button", 0x5 | kTabStop, true},
    {"AUTO3STATE", "Button", 0x6 | kTabStop, true},
    {"RADIOBUTTON", "Button", 0x4, true},
    {"AUTORADIOBUTTON", "Button", 0x9, true},
    {"GROUPBOX", "Button", 0x7, true},
    {"EDITTEXT", "Edit", 0x0 | kBorder | kTabStop, false},
    {"COMBOBOX", "ComboBox", 0x1 | kTabStop, false},
    {"LISTBOX", "ListBox", 0x1 | kBorder, false},
    {"SCROLLBAR", "ScrollBar", 0x0, false},
};

// Control classes that scripts may name by keyword.
const char* const kClassNames[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};

// Words that may stand after a resource type; SkipMemoryOptions reads them and drops them.
const char* const kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                      "PURE",    "IMPURE",     "SHARED", "NONSHARED"};

// Reads the tokens once from front to back through the single cursor m_pos and collects the
// resources in m_script. The first error throws RcError, so there is no recovery and no partial
// result. The preprocessor, the loader and the include folders are held by reference and must
// outlive the parser.
class Parser {
public:
    Parser(std::vector<Token> tokens, const Preprocessor& pp, const FileLoader& loader,
           const std::vector<std::string>& includeDirs)
        : m_tokens(std::move(tokens)), m_pp(pp), m_loader(loader), m_includeDirs(includeDirs) {}

    Script Parse();

private:
    // Looking past the end gives the last token again. The list must not be empty, as size() - 1
    // would then wrap round.
    const Token& Peek(size_t ahead = 0) const {
        return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
    }
    // The last token is returned but never passed, so a loop that reads until some END must also
    // stop at TokenKind::End, or it would spin for ever. The reference stays valid because the
    // list does not change while parsing.
    const Token& Next() {
        const Token& token = Peek();
        if (m_pos < m_tokens.size() - 1) ++m_pos;
        return token;
    }
    bool IsPunct(const Token& token, const char* text) const {
        return token.kind == TokenKind::Punct && token.text == text;
    }
    // BEGIN and '{' are interchangeable, as are END and '}'; a block may open with one spelling
    // and close with the other.
    bool IsBegin(const Token& token) const {
        return IsKeyword(token, "BEGIN") || IsPunct(token, "{");
    }
    bool IsEnd(const Token& token) const { return IsKeyword(token, "END") || IsPunct(token, "}"); }
    bool AtEnd() const { return Peek().kind == TokenKind::End; }

    // A token whose file index lies outside the preprocessor's list is reported under "<input>".
    std::string FileOf(const Token& where) const {
        const auto& files = m_pp.Files();
        return where.file >= 0 && where.file < static_cast<int>(files.size()) ? files[where.file]
                                                                              : "<input>";
    }
    std::string Where(const Token& where) const {
        return FileOf(where) + ":" + std::to_string(where.line);
    }
    [[noreturn]] void Fail(const Token& where, const std::string& message) const {
        throw RcError(FileOf(where), where.line, message);
    }
    std::string Describe(const Token& token) const {
        if (token.kind == TokenKind::End) return "end of input";
        if (token.kind == TokenKind::String) return "a string";
        return "'" + token.text + "'";
    }

    // Tells whether a comma was there, which is how callers find out that another optional field
    // follows.
    bool SkipComma() {
        if (!IsPunct(Peek(), ",")) return false;
        Next();
        return true;
    }
    void ExpectComma() {
        if (!SkipComma()) Fail(Peek(), "expected ',' but found " + Describe(Peek()));
    }
    void ExpectBegin() {
        if (!IsBegin(Peek())) Fail(Peek(), "expected BEGIN but found " + Describe(Peek()));
        Next();
    }
    // Hands m_pos itself to the reader, so the cursor stands behind the expression afterwards.
    // Errors go through this class's Fail to gain the file name. An identifier left over from
    // preprocessing is an error here, not 0.
    uint32_t Expression(bool stopAtOr = false) {
        auto fail = [this](const Token& where, const std::string& message) {
            Fail(where, message);
        };
        return ExpressionReader(m_tokens, m_pos, fail, false).Read(stopAtOr);
    }
    // The 32-bit result is taken as signed, so -5 passes while 40000 fails. The first token is
    // remembered so that the error points to the start of the expression.
    int16_t Coordinate() {
        const Token& at = Peek();
        auto value = static_cast<int32_t>(Expression());
        if (value < std::numeric_limits<int16_t>::min() ||
            value > std::numeric_limits<int16_t>::max())
            Fail(at, "value " + std::to_string(value) + " out of range");
        return static_cast<int16_t>(value);
    }
    // Unlike Coordinate this stays unsigned: -1 arrives as 4294967295 and fails.
    uint16_t Word() {
        const Token& at = Peek();
        uint32_t value = Expression();
        if (value > 0xFFFF) Fail(at, "value " + std::to_string(value) + " does not fit 16 bits");
        return static_cast<uint16_t>(value);
    }
    std::string String() {
        if (Peek().kind != TokenKind::String)
            Fail(Peek(), "expected a string but found " + Describe(Peek()));
        std::string text = Next().text;
        while (Peek().kind == TokenKind::String)
            text += Next().text; // adjacent strings join
        return text;
    }
    // A style list: values joined by '|', where NOT v clears v's bits.
    uint32_t Style(uint32_t base) {
        // Terms apply from left to right, so a later one wins. From 0x50010002, the list NOT
        // 0x00010000 | 0x20 gives 0x50000002 and then 0x50000022. Each term is read with stopAtOr;
        // without it, NOT a | b would clear the bits of both.
        uint32_t style = base;
        for (;;) {
            if (IsKeyword(Peek(), "NOT")) {
                Next();
                style &= ~Expression(true);
            } else {
                style |= Expression(true);
            }
            if (!IsPunct(Peek(), "|")) return style;
            Next();
        }
    }

    Name ResourceName();
    Name NameOrId(); // a name inside a statement (MENU, CLASS, icon text)
    void SkipMemoryOptions();
    void SkipBlock();
    // Fails when a resource of this kind (and type) already has the name.
    void CheckUnique(const std::string& kind, const Name& name, const Token& at);

    void StringTable();
    void ParseMenu(Name name, bool extended);
    void MenuBody(std::vector<MenuItem>& items, bool extended, int depth);
    void Accelerators(Name name);
    void ParseDialog(Name name, bool extended);
    void ParseControl(Dialog& dialog);
    void ParseToolbar(Name name);
    void Binary(Name name, Name type, const Token& at);
    std::string ResolveFile(const std::string& name, const Token& at, std::string& bytes);

    // Must end with a token of kind End, on which AtEnd and the expression reader rely.
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    const Preprocessor& m_pp;
    const FileLoader& m_loader;
    const std::vector<std::string>& m_includeDirs;
    Script m_script;
    std::set<std::string> m_names; // kind and name of every resource so far
    // Spans all string tables of the script, not just the current one.
    std::set<uint32_t> m_stringIds;
};

// An identifier or a quoted text makes a string name, so "100" in quotes is not the id 100.
// Anything else is read as an expression, which ends by itself at the type word behind it. An
// unquoted name such as IDD_MAIN only adds a warning; IDLE adds none, as it has no underscore.
Name Parser::ResourceName() {
    const Token& token = Peek();
    Name name;
    name.present = true;
    if (token.kind == TokenKind::Identifier || token.kind == TokenKind::String) {
        name.isString = true;
        name.text = Next().text;
        if (name.text.empty()) Fail(token, "empty resource name");
        // IDD_X and friends are meant to be numbers; a missing #define
        // would silently turn them into string names.
        if (token.kind == TokenKind::Identifier && name.text.size() > 3 &&
            name.text.compare(0, 2, "ID") == 0 && name.text.find('_') != std::string::npos)
            m_script.warnings.push_back(Where(token) + ": warning: '" + name.text +
                                        "' is not #defined; it names the resource as a string");
        return name;
    }
    if (!StartsExpression(token))
        Fail(token, "expected a resource name but found " + Describe(token));
    // The value is unsigned, so a negative id also fails the range check; 0 is accepted.
    uint32_t value = Expression();
    if (value > 0xFFFF)
        Fail(token, "resource id " + std::to_string(value) + " does not fit 16 bits");
    name.id = value;
    return name;
}

Name Parser::NameOrId() {
    return ResourceName();
}

// Takes any number of these words in any order and stops at the first other token, so a BEGIN or a
// file name is left for the caller.
void Parser::SkipMemoryOptions() {
    while (Peek().kind == TokenKind::Identifier) {
        bool option = false;
        for (const char* keyword : kMemoryOptions)
            option = option || IsKeyword(Peek(), keyword);
        if (!option) return;
        Next();
    }
}

// Drops a whole block, nested ones included, and leaves the cursor behind its closing END. For
// BEGIN a BEGIN b END END the depth runs 1, 2, 1, 0.
void Parser::SkipBlock() {
    ExpectBegin();
    int depth = 1;
    while (depth > 0) {
        const Token& token = Peek();
        // This test has to come before Next, which stands still on the last token.
        if (token.kind == TokenKind::End) Fail(token, "missing END");
        if (IsBegin(token))
            ++depth;
        else if (IsEnd(token))
            --depth;
        Next();
    }
}

// The key joins kind, a letter for string or number, and the name: menu 100 gives "menu N100" and
// the name main gives "menu SMAIN". So a menu and a dialog may share an id, and a number never
// clashes with a text. Raising the case matches Name's operator==. The language is no part of the
// key.
void Parser::CheckUnique(const std::string& kind, const Name& name, const Token& at) {
    std::string key = kind + (name.isString ? " S" : " N");
    if (name.isString) {
        for (char c : name.text)
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
        key += std::to_string(name.id);
    }
    if (!m_names.insert(key).second)
        Fail(at, "duplicate " + kind + " resource " +
                     (name.isString ? name.text : std::to_string(name.id)));
}

// Each turn of the loop reads one statement. LANGUAGE and STRINGTABLE have no name in front and
// are tested first, because ResourceName would take either word as a name. All other statements
// are a name, a type word and a body.
Script Parser::Parse() {
    while (!AtEnd()) {
        const Token& start = Peek();
        if (IsKeyword(start, "LANGUAGE")) {
            Next();
            // Both language numbers are read only to move past them; nothing is stored.
            Expression();
            ExpectComma();
            Expression();
            continue;
        }
        if (IsKeyword(start, "STRINGTABLE")) {
            Next();
            StringTable();
            continue;
        }
        Name name = ResourceName();
        const Token& typeToken = Peek();
        if (typeToken.kind == TokenKind::End)
            Fail(typeToken, "expected a resource type after the name");
        // ParseMenu, Accelerators, ParseDialog and ParseToolbar find the type word again at m_pos
        // - 1 for their error messages, so nothing more may be read between this step and their
        // call.
        Next();
        auto is = [&](const char* keyword) { return IsKeyword(typeToken, keyword); };
        if (is("MENU") || is("MENUEX")) {
            ParseMenu(name, is("MENUEX"));
        } else if (is("ACCELERATORS")) {
            Accelerators(name);
        } else if (is("DIALOG") || is("DIALOGEX")) {
            ParseDialog(name, is("DIALOGEX"));
        } else if (is("TOOLBAR")) {
            ParseToolbar(name);
        } else if (is("BITMAP") || is("ICON") || is("CURSOR") || is("RCDATA")) {
            Name type;
            type.present = true;
            // The keyword becomes a type number here, and Binary decides by that number alone. A
            // script that writes the same number as its type is therefore treated like the
            // keyword.
            type.id = is("BITMAP")   ? kTypeBitmap
                      : is("ICON")   ? kTypeIcon
                      : is("CURSOR") ? kTypeCursor
                                     : kTypeRcData;
            Binary(name, type, typeToken);
        } else if (is("VERSIONINFO")) {
            // Version records are not used by the programs: read and dropped.
            while (!IsBegin(Peek()) && !AtEnd())
                Next();
            // If the input ended before a BEGIN, the ExpectBegin inside SkipBlock reports it.
            SkipBlock();
        } else if (typeToken.kind == TokenKind::Identifier || typeToken.kind == TokenKind::Number ||
                   typeToken.kind == TokenKind::String) {
            // A user-defined type: a file's bytes, or an inline block that
            // the programs do not use (TEXTINCLUDE, DLGINIT, ...).
            Name type;
            type.present = true;
            // A numeric type is one number token, not an expression. A type given as a word or a
            // string keeps its spelling and case.
            if (typeToken.kind == TokenKind::Number) {
                if (typeToken.value > 0xFFFF) Fail(typeToken, "resource type does not fit 16 bits");
                type.id = typeToken.value;
            } else {
                type.isString = true;
                type.text = typeToken.text;
            }
            // The options have to go first, since the token behind them decides between a block,
            // which is dropped without a check for duplicates, and a file name. A misspelt keyword
            // usually ends in the error below.
            SkipMemoryOptions();
            if (IsBegin(Peek()))
                SkipBlock();
            else if (Peek().kind == TokenKind::String)
                Binary(name, type, typeToken);
            else
                Fail(typeToken, "unknown resource type " + Describe(typeToken));
        } else {
            Fail(typeToken, "expected a resource type but found " + Describe(typeToken));
        }
    }
    // StringTable lets each id in only once, so sorting by id gives one definite order.
    std::sort(m_script.strings.begin(), m_script.strings.end(),
              [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
    // The script's own files come first, then the files of the binary resources. A picture used
    // under two names is listed once.
    for (const std::string& file : m_pp.Files())
        m_script.dependencies.push_back(file);
    for (const BinaryResource& binary : m_script.binaries) {
        auto& deps = m_script.dependencies;
        if (std::find(deps.begin(), deps.end(), binary.path) == deps.end())
            deps.push_back(binary.path);
    }
    // A member is not moved on return by itself, hence the explicit move. It empties m_script, so
    // a parser serves for one Parse.
    return std::move(m_script);
}

// Reads the optional statements before BEGIN and drops their values, then reads pairs of id and
// text until END. Tables have no name, so the entries of all of them go into the one list of the
// script.
void Parser::StringTable() {
    SkipMemoryOptions();
    while (!IsBegin(Peek())) {
        if (IsKeyword(Peek(), "LANGUAGE")) {
            Next();
            Expression();
            ExpectComma();
            Expression();
        } else if (IsKeyword(Peek(), "CHARACTERISTICS") || IsKeyword(Peek(), "VERSION")) {
            Next();
            Expression();
        } else {
            Fail(Peek(), "expected BEGIN but found " + Describe(Peek()));
        }
    }
    Next();
    while (!IsEnd(Peek())) {
        const Token& at = Peek();
        if (at.kind == TokenKind::End) Fail(at, "missing END of STRINGTABLE");
        uint32_t id = Expression();
        if (id > 0xFFFF) Fail(at, "string id " + std::to_string(id) + " does not fit 16 bits");
        // The comma is optional: 5 "Open" and 5, "Open" read the same, because the expression
        // already ends at the string.
        SkipComma();
        std::string text = String();
        // An id that appeared in an earlier table of the script counts as a duplicate too.
        if (!m_stringIds.insert(id).second) Fail(at, "duplicate string id " + std::to_string(id));
        m_script.strings.push_back({id, std::move(text)});
    }
    Next();
}

void Parser::ParseMenu(Name name, bool extended) {
    const Token& at = m_tokens[m_pos - 1];
    // This must happen before the name is moved into the menu below.
    CheckUnique("menu", name, at);
    SkipMemoryOptions();
    Menu menu;
    menu.name = std::move(name);
    menu.extended = extended;
    MenuBody(menu.items, extended, 0);
    m_script.menus.push_back(std::move(menu));
}

// Reads one BEGIN ... END body and calls itself for each popup. Every call takes both its own
// BEGIN and its own END, so the caller goes on right behind the block.
void Parser::MenuBody(std::vector<MenuItem>& items, bool extended, int depth) {
    if (depth > kMaxMenuDepth) Fail(Peek(), "menus nested too deeply");
    ExpectBegin();
    while (!IsEnd(Peek())) {
        const Token& start = Peek();
        if (start.kind == TokenKind::End) Fail(start, "missing END of menu");
        bool popup = IsKeyword(start, "POPUP");
        if (!popup && !IsKeyword(start, "MENUITEM"))
            Fail(start, "expected MENUITEM or POPUP but found " + Describe(start));
        Next();
        MenuItem item;
        // A separator has neither text nor id, so it is finished here, in plain and extended menus
        // alike.
        if (!popup && IsKeyword(Peek(), "SEPARATOR")) {
            Next();
            item.flags = kSeparator;
            items.push_back(std::move(item));
            continue;
        }
        item.text = String();
        if (extended) {
            // [, id [, type [, state [, helpId]]]]; any of them may be left empty.
            uint32_t* fields[] = {&item.id, &item.flags, nullptr, &item.helpId};
            uint32_t state = 0;
            fields[2] = &state;
            // Only a popup has a help id. For a MENUITEM the count is tested before SkipComma, so
            // a fourth comma stays unread and fails as the start of the next item.
            int count = popup ? 4 : 3;
            for (int i = 0; i < count && SkipComma(); ++i) {
                // An empty field keeps its default: for "Cut", 5, , 8 the id becomes 5, the type
                // is left alone and the state becomes 8.
                if (IsPunct(Peek(), ",") || !StartsExpression(Peek())) continue;
                *fields[i] = Expression();
            }
            // Type and state share one flags word, so the two sets of bits are simply joined.
            item.flags |= state;
        } else if (!popup) {
            ExpectComma();
            item.id = Expression();
        }
        if (!extended) {
            // Commas between options are optional, so GRAYED CHECKED and , GRAYED, CHECKED both
            // give 0x1 | 0x8 = 0x9. Without a comma, an unknown word ends the list because it
            // starts the next item or the popup's body; after a comma it is an error.
            for (;;) {
                bool comma = SkipComma();
                const Token& option = Peek();
                uint32_t flag = IsKeyword(option, "GRAYED")         ? kGrayed
                                : IsKeyword(option, "INACTIVE")     ? kInactive
                                : IsKeyword(option, "CHECKED")      ? kChecked
                                : IsKeyword(option, "MENUBARBREAK") ? kMenuBarBreak
                                : IsKeyword(option, "MENUBREAK")    ? kMenuBreak
                                : IsKeyword(option, "HELP")         ? kHelp
                                                                    : 0;
                if (flag == 0) {
                    if (comma) Fail(option, "unknown menu option " + Describe(option));
                    break;
                }
                Next();
                item.flags |= flag;
            }
        }
        if (popup) {
            item.flags |= kPopup;
            // The children are filled in before the item is moved into the list, so no reference
            // into the growing vector is held across the recursion.
            MenuBody(item.children, extended, depth + 1);
        }
        items.push_back(std::move(item));
    }
    Next();
}

// Each entry is a key, a command and options. The key's text is kept until the options are read,
// because VIRTKEY changes what a character means.
void Parser::Accelerators(Name name) {
    const Token& at = m_tokens[m_pos - 1];
    CheckUnique("accelerator", name, at);
    SkipMemoryOptions();
    AcceleratorTable table;
    table.name = std::move(name);
    ExpectBegin();
    while (!IsEnd(Peek())) {
        const Token& start = Peek();
        if (start.kind == TokenKind::End) Fail(start, "missing END of ACCELERATORS");
        std::string text;
        uint32_t key = 0;
        bool isText = start.kind == TokenKind::String;
        if (isText)
            text = String();
        else
            key = Expression();
        ExpectComma();
        const Token& commandAt = Peek();
        uint32_t command = Expression();
        if (command > 0xFFFF) Fail(commandAt, "command id does not fit 16 bits");
        Accelerator entry;
        entry.command = static_cast<uint16_t>(command);
        // Only serves to reject ASCII together with VIRTKEY; it leaves no mark in the entry's
        // flags.
        bool ascii = false;
        while (SkipComma()) {
            const Token& option = Next();
            if (IsKeyword(option, "VIRTKEY"))
                entry.flags |= 0x01;
            else if (IsKeyword(option, "ASCII"))
                ascii = true;
            else if (IsKeyword(option, "NOINVERT"))
                entry.flags |= 0x02;
            else if (IsKeyword(option, "SHIFT"))
                entry.flags |= 0x04;
            else if (IsKeyword(option, "CONTROL"))
                entry.flags |= 0x08;
            else if (IsKeyword(option, "ALT"))
                entry.flags |= 0x10;
            else
                Fail(option, "unknown accelerator option " + Describe(option));
        }
        bool virtKey = entry.flags & 0x01;
        if (virtKey && ascii) Fail(start, "an accelerator cannot be both VIRTKEY and ASCII");
        if (isText) {
            // A caret and a letter mean a control character: "^C" and "^c" both give 'C' - 'A' + 1
            // = 3.
            if (text.size() == 2 && text[0] == '^' &&
                std::isalpha(static_cast<unsigned char>(text[1]))) {
                if (virtKey) Fail(start, "a control character cannot be a VIRTKEY accelerator");
                key = static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(text[1])) -
                                            'A' + 1);
            } else if (text.size() == 1) {
                auto c = static_cast<unsigned char>(text[0]);
                // A virtual key stands for the key and not for the character, so "a" gives 65 with
                // VIRTKEY and 97 without. An empty string matches neither form and fails below.
                key = virtKey ? static_cast<uint32_t>(std::toupper(c)) : c;
            } else {
                Fail(start, "accelerator key must be one character or ^ and a letter");
            }
        }
        if (key > 0xFFFF) Fail(start, "accelerator key does not fit 16 bits");
        entry.key = static_cast<uint16_t>(key);
        table.entries.push_back(entry);
    }
    Next();
    m_script.accelerators.push_back(std::move(table));
}

// Reads the rectangle, then the header statements in any order up to BEGIN, then one control after
// another. The default style is worked out only after the header, since it depends on which
// statements were there.
void Parser::ParseDialog(Name name, bool extended) {
    const Token& at = m_tokens[m_pos - 1];
    CheckUnique("dialog", name, at);
    SkipMemoryOptions();
    Dialog dialog;
    dialog.name = std::move(name);
    dialog.extended = extended;
    dialog.x = Coordinate();
    ExpectComma();
    dialog.y = Coordinate();
    ExpectComma();
    dialog.cx = Coordinate();
    ExpectComma();
    dialog.cy = Coordinate();
    if (extended && SkipComma()) dialog.helpId = Expression();

    // Tells STYLE 0 apart from a dialog without a STYLE statement.
    bool hasStyle = false;
    while (!IsBegin(Peek())) {
        // At the end of input this returns the End token again, which matches no statement and
        // fails, so the loop cannot run on.
        const Token& statement = Next();
        if (IsKeyword(statement, "STYLE")) {
            // Starts from 0, so a second STYLE replaces the first instead of adding to it.
            dialog.style = Style(0);
            hasStyle = true;
        } else if (IsKeyword(statement, "EXSTYLE")) {
            dialog.exStyle = Style(0);
        } else if (IsKeyword(statement, "CAPTION")) {
            dialog.caption = String();
        } else if (IsKeyword(statement, "FONT")) {
            dialog.hasFont = true;
            dialog.fontSize = Word();
            ExpectComma();
            dialog.fontFace = String();
            // Weight, italic and character set can be left off only from the right, as each is
            // looked for only when the one before it was given.
            if (SkipComma()) {
                dialog.fontWeight = Word();
                if (SkipComma()) {
                    dialog.fontItalic = Expression() != 0;
                    if (SkipComma()) dialog.fontCharset = static_cast<uint8_t>(Expression());
                }
            }
        } else if (IsKeyword(statement, "MENU")) {
            dialog.menu = NameOrId();
        } else if (IsKeyword(statement, "CLASS")) {
            dialog.windowClass = NameOrId();
        } else if (IsKeyword(statement, "LANGUAGE")) {
            Expression();
            ExpectComma();
            Expression();
        } else if (IsKeyword(statement, "CHARACTERISTICS") || IsKeyword(statement, "VERSION")) {
            Expression();
        } else {
            Fail(statement, "unknown dialog statement " + Describe(statement));
        }
    }
    // Without STYLE the dialog starts from 0x80880000. A caption makes that 0x80C80000, and a font
    // 0x80C80040. With an explicit STYLE the caption adds no bits, but the font still does.
    if (!hasStyle)
        dialog.style = 0x80000000 | 0x00800000 | 0x00080000; // popup, border, system menu
    if (!hasStyle && !dialog.caption.empty()) dialog.style |= 0x00C00000;
    if (dialog.hasFont) dialog.style |= 0x40; // DS_SETFONT
    Next();
    while (!IsEnd(Peek())) {
        if (AtEnd()) Fail(Peek(), "missing END of dialog");
        ParseControl(dialog);
    }
    Next();
    m_script.dialogs.push_back(std::move(dialog));
}

// A control has one of three forms: CONTROL names its class and style in full, ICON may leave out
// its size, and the other keywords take class and base style from kControlKinds.
void Parser::ParseControl(Dialog& dialog) {
    const Token& start = Next();
    Control control;
    auto tail = [&](uint32_t base) {
        // [, style [, exstyle [, helpid]]]
        control.style = base;
        // The list starts from the base style, so the script adds to the keyword's bits and
        // removes one only with NOT.
        if (SkipComma()) control.style = Style(base);
        if (SkipComma()) control.exStyle = Style(0);
        if (SkipComma()) control.helpId = Expression();
    };
    auto rect = [&]() {
        control.x = Coordinate();
        ExpectComma();
        control.y = Coordinate();
        ExpectComma();
        control.cx = Coordinate();
        ExpectComma();
        control.cy = Coordinate();
    };
    auto text = [&]() {
        control.text.present = true;
        // Strings are read here and not by NameOrId, which refuses an empty one: LTEXT "" is
        // valid. Anything else is a number or a name, such as the icon to show.
        if (Peek().kind == TokenKind::String) {
            control.text.isString = true;
            control.text.text = String();
        } else {
            control.text = NameOrId();
        }
    };

    if (IsKeyword(start, "CONTROL")) {
        text();
        ExpectComma();
        // The cast to signed makes an id written as -1, the usual one for static text, arrive as
        // -1 and not as 4294967295.
        control.id = static_cast<int32_t>(Expression());
        ExpectComma();
        const Token& cls = Next();
        if (cls.kind == TokenKind::String) {
            control.className = cls.text;
        } else if (cls.kind == TokenKind::Identifier) {
            control.className = cls.text;
            // A bare class word that matches a known class takes the table's spelling, so BUTTON
            // becomes "Button"; other words stay as written. The table's names are raised to upper
            // case because IsKeyword is given upper-case words throughout.
            for (const char* known : kClassNames) {
                std::string upper = known;
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (IsKeyword(cls, upper.c_str())) control.className = known;
            }
        } else {
            Fail(cls, "expected a control class but found " + Describe(cls));
        }
        if (control.className.empty()) Fail(cls, "empty control class");
        ExpectComma();
        // Even a full CONTROL starts from child and visible, 0x50000000; NOT 0x10000000 in its
        // list makes it hidden.
        control.style = Style(kChild | kVisible);
        ExpectComma();
        rect();
        if (SkipComma()) control.exStyle = Style(0);
        if (SkipComma()) control.helpId = Expression();
    } else if (IsKeyword(start, "ICON")) {
        control.className = "Static";
        text();
        ExpectComma();
        control.id = static_cast<int32_t>(Expression());
        ExpectComma();
        control.x = Coordinate();
        ExpectComma();
        control.y = Coordinate();
        control.style = kChild | kVisible | 0x3; // SS_ICON
        // The size is optional, but a width needs a height, and a style can follow only when both
        // are given. The style list starts from 0x50000003.
        if (SkipComma()) {
            control.cx = Coordinate();
            ExpectComma();
            control.cy = Coordinate();
            if (SkipComma()) control.style = Style(control.style);
            if (SkipComma()) control.exStyle = Style(0);
        }
    } else {
        const ControlKind* kind = nullptr;
        for (const ControlKind& k : kControlKinds) {
            if (IsKeyword(start, k.keyword)) kind = &k;
        }
        if (!kind) Fail(start, "unknown control statement " + Describe(start));
        control.className = kind->className;
        // EDITTEXT, COMBOBOX, LISTBOX and SCROLLBAR go straight to the id.
        if (kind->hasText) {
            text();
            ExpectComma();
        }
        control.id = static_cast<int32_t>(Expression());
        ExpectComma();
        rect();
        // PUSHBUTTON "OK", 1, 10, 10, 50, 14 has no list of its own and ends with the style
        // 0x50010000.
        tail(kChild | kVisible | kind->style);
    }
    dialog.controls.push_back(std::move(control));
}

// The buttons become a flat list of command ids in which 0 marks a separator: BUTTON 100,
// SEPARATOR, BUTTON 101 gives 100, 0, 101. The End token matches neither word, so a missing END
// fails inside the loop.
void Parser::ParseToolbar(Name name) {
    const Token& at = m_tokens[m_pos - 1];
    CheckUnique("toolbar", name, at);
    SkipMemoryOptions();
    Toolbar toolbar;
    toolbar.name = std::move(name);
    toolbar.buttonWidth = Word();
    ExpectComma();
    toolbar.buttonHeight = Word();
    ExpectBegin();
    while (!IsEnd(Peek())) {
        const Token& item = Next();
        if (IsKeyword(item, "SEPARATOR")) {
            toolbar.commands.push_back(0);
        } else if (IsKeyword(item, "BUTTON")) {
            toolbar.commands.push_back(Word());
        } else {
            Fail(item, "expected BUTTON or SEPARATOR but found " + Describe(item));
        }
    }
    Next();
    m_script.toolbars.push_back(std::move(toolbar));
}

// Handles every resource whose content is a file. The kind passed to CheckUnique is the type's own
// text or a label made from its number, and both names must still be whole at that point, since
// they are moved further down.
void Parser::Binary(Name name, Name type, const Token& at) {
    CheckUnique(type.isString            ? type.text
                : type.id == kTypeBitmap ? "bitmap"
                : type.id == kTypeIcon   ? "icon"
                : type.id == kTypeCursor ? "cursor"
                                         : "type " + std::to_string(type.id),
                name, at);
    SkipMemoryOptions();
    const Token& fileToken = Peek();
    // An inline block is refused here, so RCDATA needs a file name too.
    if (fileToken.kind != TokenKind::String)
        Fail(fileToken, "expected a quoted file name but found " + Describe(fileToken));
    std::string fileName = String();
    BinaryResource binary;
    binary.type = std::move(type);
    binary.name = std::move(name);
    binary.path = ResolveFile(fileName, fileToken, binary.bytes);
    // RCDATA and types named by text may hold any bytes; every other numeric type must begin like
    // a picture. Only the first bytes are tested, not whether the format suits the type, so a PNG
    // passes as an ICON.
    if (!binary.type.isString && binary.type.id != kTypeRcData) {
        const std::string& b = binary.bytes;
        bool png = b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
        bool bmp = b.size() >= 14 && b.compare(0, 2, "BM") == 0;
        // The size is tested first because the four bytes are then indexed directly. 0 0 1 0
        // begins an icon and 0 0 2 0 a cursor.
        bool ico = b.size() >= 6 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0;
        if (!png && !bmp && !ico)
            Fail(fileToken, "'" + fileName + "' is not a PNG, BMP, ICO or CUR file");
    }
    m_script.binaries.push_back(std::move(binary));
}

// Returns the path that opened and puts the content into bytes, which stays untouched on failure.
// That path also becomes the dependency entry, so it is the candidate and not the name from the
// script.
std::string Parser::ResolveFile(const std::string& name, const Token& at, std::string& bytes) {
    std::string normal = name;
    // Scripts write Windows paths; res\app.ico becomes res/app.ico before it is split.
    std::replace(normal.begin(), normal.end(), '\\', '/');
    if (normal.empty()) Fail(at, "empty file name");
    std::filesystem::path path(normal);
    std::vector<std::string> candidates;
    if (path.is_absolute()) {
        candidates.push_back(normal);
    } else {
        const auto& files = m_pp.Files();
        // The folder of the file that holds the statement comes first, which need not be the main
        // script's. In dlg/main.rc the name res/app.ico is tried as dlg/res/app.ico, and then
        // under each include folder in order.
        if (at.file >= 0 && at.file < static_cast<int>(files.size()))
            candidates.push_back((std::filesystem::path(files[at.file]).parent_path() / path)
                                     .lexically_normal()
                                     .string());
        for (const std::string& dir : m_includeDirs)
            candidates.push_back((std::filesystem::path(dir) / path).lexically_normal().string());
    }
    // The first candidate the loader can deliver wins, so the order of the list settles which of
    // two files with the same name is used.
    for (const std::string& candidate : candidates) {
        auto content = m_loader(candidate);
        if (content) {
            bytes = std::move(*content);
            return candidate;
        }
    }
    Fail(at, "cannot open file '" + name + "'");
}
} // namespace

// The defines have to be in place before Run, which preprocesses the script with them. The
// preprocessor must live until Parse returns, since the parser asks it for file names in errors,
// in look-ups and for the dependency list.
Script ParseScript(const std::string& path, const FileLoader& loader,
                   const CompileOptions& options) {
    Preprocessor pp(loader, options.includeDirs);
    for (const std::string& define : options.defines)
        pp.Define(define);
    std::vector<Token> tokens = pp.Run(path);
    Parser parser(std::move(tokens), pp, loader, options.includeDirs);
    return parser.Parse();
}

} // namespace kqrc
