/*
 * Turns a resource script into one flat list of tokens, carrying out its directives and expanding
 * its macros on the way. Run loads the script, and ProcessFile strips comments, joins continued
 * lines and sends each line either to Directive or, in live script text, through Tokenize and
 * Expand into m_out. Include calls ProcessFile again, so nested files append to the same output
 * and share the macro table, the condition stack and the file list. Tokens name their file by its
 * index in that list, with -1 for command-line definitions. Define has to come before Run to
 * affect the script, and errors leave as RcError exceptions.
 */
#include "RcPreprocessor.h"

#include "RcExpression.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace kqrc {
namespace {
// The script itself is at depth 0, so a file may sit up to 32 includes below it.
constexpr int kMaxIncludeDepth = 32;
// Expand refuses to re-enter a macro that is already open, so loops end by themselves. This limit
// bounds long chains of different macros, which would otherwise use up the call stack.
constexpr int kMaxExpansionDepth = 64;
// Expand compares this with the size of the list it appends to. For script lines that list is
// m_out, so the limit covers the output of the whole run.
constexpr size_t kMaxTokens = 1'000'000;
// What one line may grow to by macro expansion; resource scripts need a
// handful of tokens per line, so more is a runaway definition.
constexpr size_t kMaxLineTokens = 10'000;
// Counts openings, not distinct files: m_files gains an entry each time a file is processed. The
// depth limit alone would not be enough, since a chain of 32 files that each include the next one
// twice would lead to billions of openings.
constexpr size_t kMaxFileOpens = 1000;

// Headers a script includes for the platform's constants; we know those
// constants ourselves, so a missing copy of these is not an error.
const char* const kSystemHeaders[] = {"windows.h",   "winres.h",  "winresrc.h",  "afxres.h",
                                      "commctrl.h",  "winuser.h", "winnt.h",     "dlgs.h",
                                      "richedit.h",  "afxres.rc", "afxprint.rc", "afxolecl.rc",
                                      "afxolesv.rc", "prsht.h",   "ntverp.h",    "winver.h"};

// The cast matters here and in the other character tests: the <cctype> functions are undefined for
// negative values, and bytes above 0x7F are negative where char is signed.
bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Appends the code point cp as one to four bytes. For 0xE9 the two-byte branch gives 0xC0 | 3 =
// 0xC3 and 0x80 | 0x29 = 0xA9. Surrogates are not checked here, so the caller has to reject them
// first.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at text[i], 0 when malformed.
size_t Utf8Length(const std::string& text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    size_t n;
    uint32_t cp;
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
    // character, and bytes above 0xF4 would exceed U+10FFFF. The mask keeps the payload bits of
    // the lead byte. For E2 82 AC, cp goes 2, then 130, then 0x20AC.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, cp = c & 0x07;
    else
        return 0;
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The lead byte alone cannot rule out overlong three- and four-byte forms or values past the
    // end of Unicode, so the decoded value is checked as well.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return n;
}

// Replaces comments by a blank, keeping line breaks and string contents.
std::string StripComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // The string state is what keeps "a//b" whole. Without it the rest of such a line would be cut
    // off as a comment.
    enum { Normal, InString, LineComment, BlockComment } state = Normal;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (state) {
        case Normal:
            if (c == '/' && next == '/') {
                state = LineComment;
                out += ' ';
                ++i;
            } else if (c == '/' && next == '*') {
                state = BlockComment;
                out += ' ';
                ++i;
            } else {
                if (c == '"') state = InString;
                out += c;
            }
            break;
        case InString:
            out += c;
            // An escaped character is copied along with its backslash, so \" does not end the
            // string. A line break is not swallowed this way, because it has to reach the branch
            // below.
            if (c == '\\' && next != '\n' && next != '\0') {
                out += next;
                // A line break also ends the string state, which limits an unclosed quote to its
                // own line. Tokenize reports the missing quote later.
                ++i;
            } else if (c == '"' || c == '\n') {
                state = Normal;
            }
            break;
        case LineComment:
            if (c == '\n') {
                state = Normal;
                out += c;
            }
            break;
        case BlockComment:
            if (c == '*' && next == '/') {
                state = Normal;
                ++i;
            } else if (c == '\n') {
                out += c;
            }
            break;
        }
    }
    return out;
}

// Gives an empty string for text that is all blanks. '\n' is not in the set, which is enough for
// callers that pass single lines.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\f\v");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\f\v");
    return text.substr(begin, end - begin + 1);
}

// Files with these extensions supply macros and conditions, but their ordinary lines, such as C
// declarations, never become tokens. Other extensions, .rc among them, are read as script text.
// The comparison ignores case.
bool IsHeaderOnly(const std::string& path) {
    std::string ext = Lower(std::filesystem::path(path).extension().string());
    return ext == ".h" || ext == ".hpp" || ext == ".hh" || ext == ".hxx" || ext == ".c" ||
           ext == ".cpp" || ext == ".cc";
}

// Scripts often write paths with backslashes, which std::filesystem does not treat as separators
// outside Windows.
std::string NormalisePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
} // namespace

// The keyword must be given in upper case, because only the token's side is converted. "Begin"
// matches "BEGIN", while "BEGINX" fails the final length test.
bool IsKeyword(const Token& token, const char* keyword) {
    if (token.kind != TokenKind::Identifier) return false;
    const std::string& text = token.text;
    size_t i = 0;
    for (; keyword[i]; ++i) {
        if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) !=
                                    static_cast<unsigned char>(keyword[i]))
            return false;
    }
    return i == text.size();
}

// Splits one logical line into tokens that all carry the given file and line. Each branch must
// move i past what it read, or the loop would not end. The fail lambda throws, so the checks need
// no return after them.
std::vector<Token> Tokenize(const std::string& text, int file, int line,
                            const std::string& fileName) {
    std::vector<Token> tokens;
    auto fail = [&](const std::string& message) { throw RcError(fileName, line, message); };
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token token;
        token.file = file;
        token.line = line;
        // This is decided before the identifier test, since L is itself a valid identifier start
        // and L"text" would otherwise become a name followed by a string.
        bool wide = (c == 'L' || c == 'l') && i + 1 < text.size() && text[i + 1] == '"';
        if (IsIdentStart(c) && !wide) {
            size_t start = i;
            while (i < text.size() && IsIdentChar(text[i]))
                ++i;
            token.kind = TokenKind::Identifier;
            token.text = text.substr(start, i - start);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = i;
            // The value is built in 32-bit unsigned arithmetic, so larger numbers wrap: 4294967297
            // gives 1. A sign is a separate token, and a leading zero without x is read as
            // decimal, so 010 is ten.
            uint32_t value = 0;
            if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                i += 2;
                size_t digits = i;
                while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
                    char d = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
                    value = value * 16 + static_cast<uint32_t>(d <= '9' ? d - '0' : d - 'a' + 10);
                    ++i;
                }
                if (i == digits) fail("malformed number '" + text.substr(start, i - start) + "'");
            } else {
                while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
                    ++i;
                }
            }
            while (i < text.size() && std::strchr("uUlL", text[i]))
                ++i;
            // A letter or digit directly after the number makes it malformed, so 12ab is an error
            // and not the number 12 followed by a name.
            if (i < text.size() && IsIdentChar(text[i]))
                fail("malformed number '" + text.substr(start, i + 1 - start) + "'");
            token.kind = TokenKind::Number;
            token.value = value;
            token.text = text.substr(start, i - start);
        } else if (c == '"' || wide) {
            if (wide) ++i;
            ++i;
            token.kind = TokenKind::String;
            // The token holds the decoded content, without quotes and with escapes resolved,
            // always as UTF-8. It may contain zero bytes, since \0 is accepted.
            std::string& out = token.text;
            for (;;) {
                if (i >= text.size()) fail("unterminated string");
                char s = text[i];
                if (s == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') { // "" is a quote
                        out += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (s == '\\') {
                    if (i + 1 >= text.size()) fail("unterminated string");
                    char e = text[i + 1];
                    i += 2;
                    switch (e) {
                    case 'n':
                        out += '\n';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 'a':
                        out += '\a';
                        break;
                    case 'b':
                        out += '\b';
                        break;
                    case 'f':
                        out += '\f';
                        break;
                    case 'v':
                        out += '\v';
                        break;
                    case 'x':
                    case 'X': {
                        uint32_t cp = 0;
                        int digits = 0;
                        // A plain string takes at most two hex digits and a wide one four.
                        // "\x41BC" is therefore 'A' followed by the letters BC, while L"\x41BC" is
                        // the single character U+41BC.
                        while (digits < (wide ? 4 : 2) && i < text.size() &&
                               std::isxdigit(static_cast<unsigned char>(text[i]))) {
                            char d = static_cast<char>(
                                std::tolower(static_cast<unsigned char>(text[i])));
                            cp = cp * 16 + static_cast<uint32_t>(d <= '9' ? d - '0' : d - 'a' + 10);
                            ++i;
                            ++digits;
                        }
                        if (digits == 0) fail("malformed \\x escape in string");
                        // Surrogate halves have no valid UTF-8 form. Only the wide form, with its
                        // four digits, can reach this range.
                        if (cp >= 0xD800 && cp <= 0xDFFF) fail("invalid character in \\x escape");
                        AppendUtf8(out, cp);
                        break;
                    }
                    default:
                        if (e >= '0' && e <= '7') {
                            // Takes up to two more octal digits after the first: \101 is 1, then
                            // 8, then 65, which is 'A'.
                            uint32_t cp = static_cast<uint32_t>(e - '0');
                            for (int k = 0;
                                 k < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++k)
                                cp = cp * 8 + static_cast<uint32_t>(text[i++] - '0');
                            AppendUtf8(out, cp);
                        } else {
                            out += e; // \\ \" \' \? and anything else stand for themselves
                        }
                    }
                    continue;
                }
                size_t n = Utf8Length(text, i);
                if (n == 0) fail("string is not valid UTF-8");
                out.append(text, i, n);
                i += n;
            }
        } else if (c == '\'') {
            // A character constant, as #if lines may use.
            if (i + 2 < text.size() && text[i + 2] == '\'' && text[i + 1] != '\\') {
                token.kind = TokenKind::Number;
                // The value is the byte itself, so 'A' gives 65. Escapes, and characters that take
                // several UTF-8 bytes, do not fit the three-byte pattern and are rejected.
                token.value = static_cast<unsigned char>(text[i + 1]);
                token.text = text.substr(i, 3);
                i += 3;
            } else {
                fail("unsupported character constant");
            }
        } else {
            static const char* const twoChar[] = {
                "||", "&&", "==", "!=", "<=", ">=", "<<", ">>", "##"};
            token.kind = TokenKind::Punct;
            // Two-character operators are tried first, otherwise "<<" would come out as two "<"
            // tokens. At the last character compare sees a shorter text, which simply does not
            // match.
            for (const char* op : twoChar) {
                if (text.compare(i, 2, op) == 0) token.text = op;
            }
            if (token.text.empty()) {
                // strchr also finds the terminating zero of its list, so a zero byte in the input
                // needs its own test to be rejected.
                if (!std::strchr(",|&+-*/%()~!{}<>=^?:;.[]#", c) || c == '\0') {
                    if (static_cast<unsigned char>(c) >= 0x80)
                        fail("unexpected non-ASCII character");
                    fail(std::string("unexpected character '") + c + "'");
                }
                token.text = std::string(1, c);
            }
            i += token.text.size();
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

Preprocessor::Preprocessor(FileLoader loader, std::vector<std::string> includeDirs)
    : m_loader(std::move(loader)), m_includeDirs(std::move(includeDirs)) {}

// The script's own definitions win over the built-in symbols. A name in m_undefined hides its
// built-in, which is how #undef works on symbols that are not in m_macros. Returns null when the
// name is not defined.
const Preprocessor::Macro* Preprocessor::FindMacro(const std::string& name) const {
    // The built-in symbols, shared by every run, as macros of one number.
    static const std::unordered_map<std::string, Macro> builtins = [] {
        std::unordered_map<std::string, Macro> map;
        for (const auto& [symbol, value] : BuiltinSymbols()) {
            Token token;
            token.kind = TokenKind::Number;
            token.value = value;
            token.text = std::to_string(value);
            map[symbol].body.push_back(token);
        }
        return map;
    }();
    auto it = m_macros.find(name);
    if (it != m_macros.end()) return &it->second;
    if (m_undefined.count(name)) return nullptr;
    auto builtin = builtins.find(name);
    return builtin == builtins.end() ? nullptr : &builtin->second;
}

// Always throws, and callers rely on that: they index or dereference right after a failed check
// without returning. An index outside m_files, such as -1, is reported as the command line.
void Preprocessor::Fail(int file, int line, const std::string& message) const {
    throw RcError(file >= 0 && file < static_cast<int>(m_files.size()) ? m_files[file]
                                                                       : "<command line>",
                  line, message);
}

// Accepts NAME or NAME=VALUE and rewrites it as the text of a #define line. "A=5" becomes "A 5", a
// bare "A" becomes "A 1", and "A=" defines an empty macro.
void Preprocessor::Define(const std::string& definition) {
    size_t eq = definition.find('=');
    std::string name = definition.substr(0, eq);
    std::string value = eq == std::string::npos ? "1" : definition.substr(eq + 1);
    DefineLine(name + " " + value, -1, 0);
}

std::vector<Token> Preprocessor::Run(const std::string& path) {
    auto text = m_loader(path);
    if (!text) throw RcError(path, 0, "cannot read the script");
    m_out.clear();
    ProcessFile(path, *text, 0);
    Token end;
    end.kind = TokenKind::End;
    end.file = 0;
    end.line = m_out.empty() ? 1 : m_out.back().line;
    if (!m_out.empty()) end.file = m_out.back().file;
    m_out.push_back(end);
    return std::move(m_out);
}

void Preprocessor::ProcessFile(const std::string& path, const std::string& rawText, int depth) {
    int file = static_cast<int>(m_files.size());
    m_files.push_back(path);
    m_includeStack.push_back(path);
    bool headerOnly = IsHeaderOnly(path);
    // Remembered so that the check at the end covers this file alone. The stack may already hold
    // open conditions of the files that include it.
    size_t conditionsAtStart = m_conditions.size();

    std::string text = StripComments(rawText);
    // A UTF-8 byte order mark at the start is not part of the script.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

    size_t pos = 0;
    int lineNumber = 1;
    // The test is <= because pos ends one past the text after the last line. An empty file, or the
    // part after a final line break, passes through once as an empty line.
    while (pos <= text.size()) {
        // One logical line: physical lines joined where they end in '\'.
        Line line{"", lineNumber};
        for (;;) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            std::string part = text.substr(pos, end - pos);
            if (!part.empty() && part.back() == '\r') part.pop_back();
            pos = end + 1;
            ++lineNumber;
            // The test of pos matters for a backslash on a last line with no line break. pos is
            // then past the end of the text, and another substr from there would throw
            // std::out_of_range.
            if (!part.empty() && part.back() == '\\' && pos <= text.size()) {
                part.pop_back();
                line.text += part;
                continue;
            }
            line.text += part;
            break;
        }
        std::string trimmed = Trim(line.text);
        bool active = m_conditions.empty() || m_conditions.back().active;
        if (!trimmed.empty() && trimmed[0] == '#') {
            // Directives are handed over even in skipped regions, because nested #if and #endif
            // lines must still be matched there.
            Directive(Trim(trimmed.substr(1)), file, line.number, headerOnly, depth);
        } else if (active && !headerOnly && !trimmed.empty()) {
            std::vector<Token> tokens = Tokenize(line.text, file, line.number, path);
            // The limit is an absolute size of m_out. With 2000 tokens already there, this line
            // may take the list to about 12000.
            m_lineLimit = m_out.size() + kMaxLineTokens;
            Expand(tokens, m_out, file, line.number, 0);
        }
    }
    // A file has to leave the condition stack as deep as it found it, so an included file cannot
    // leave a block open for its includer.
    if (m_conditions.size() != conditionsAtStart) Fail(file, lineNumber - 1, "missing #endif");
    m_includeStack.pop_back();
}

void Preprocessor::Directive(const std::string& text, int file, int line, bool headerOnly,
                             int depth) {
    size_t nameEnd = 0;
    while (nameEnd < text.size() && IsIdentChar(text[nameEnd]))
        ++nameEnd;
    std::string name = text.substr(0, nameEnd);
    std::string rest = Trim(text.substr(nameEnd));
    bool active = m_conditions.empty() || m_conditions.back().active;

    if (name == "if" || name == "ifdef" || name == "ifndef") {
        bool value = false;
        if (active) {
            if (name == "if") {
                value = EvaluateCondition(rest, file, line);
            } else {
                std::vector<Token> tokens = Tokenize(rest, file, line, m_files[file]);
                if (tokens.size() != 1 || tokens[0].kind != TokenKind::Identifier)
                    Fail(file, line, "#" + name + " needs one macro name");
                value = (FindMacro(tokens[0].text) != nullptr) == (name == "ifdef");
            }
        }
        // An entry is pushed even in a skipped region, where the condition is not evaluated, so
        // that the matching #endif removes this entry and not an outer one.
        m_conditions.push_back({active, value, active && value, false});
        return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        if (m_conditions.empty()) Fail(file, line, "#" + name + " without #if");
        Condition& c = m_conditions.back();
        if (name == "endif") {
            m_conditions.pop_back();
            return;
        }
        if (c.seenElse) Fail(file, line, "#" + name + " after #else");
        if (name == "else") {
            c.seenElse = true;
            // #else is live only if no earlier branch was. In "#if 0, #elif 1, #else", the #elif
            // sets taken, so the #else part is skipped.
            c.active = c.parentActive && !c.taken;
            c.taken = true;
            return;
        }
        // The order of the tests matters: once a branch has been taken, or the surrounding region
        // is skipped, the expression is not evaluated and mistakes in it go unreported.
        bool value = c.parentActive && !c.taken && EvaluateCondition(rest, file, line);
        c.active = value;
        c.taken = c.taken || value;
        return;
    }
    // From here on directives have effects, so in a skipped region #include opens nothing and
    // #error does not stop the run.
    if (!active) return;
    if (name == "include") {
        Include(rest, file, line, depth);
    } else if (name == "define") {
        DefineLine(rest, file, line);
    } else if (name == "undef") {
        std::vector<Token> tokens = Tokenize(rest, file, line, m_files[file]);
        if (tokens.empty() || tokens[0].kind != TokenKind::Identifier)
            Fail(file, line, "#undef needs a macro name");
        m_macros.erase(tokens[0].text);
        // Erasing alone would let a built-in symbol of the same name show through again in
        // FindMacro.
        m_undefined.insert(tokens[0].text);
    } else if (name == "pragma") {
        // Stores the path exactly as FindInclude returned it, which is the string Include looks up
        // later.
        if (Trim(rest) == "once") m_onceFiles.insert(m_files[file]);
        // code_page and other pragmas: the script is UTF-8 whatever it says.
    } else if (name == "error") {
        Fail(file, line, "#error " + rest);
    } else if (name.empty() || name == "line" || name == "warning") {
        // A lone '#', #line and #warning change nothing here.
    } else if (!headerOnly) {
        Fail(file, line, "unknown directive #" + name);
    }
}

// Takes the file name literally, without macro expansion, so the text must start with a quote or
// an angle bracket.
void Preprocessor::Include(const std::string& rest, int file, int line, int depth) {
    if (rest.size() < 2 || !(rest[0] == '"' || rest[0] == '<'))
        Fail(file, line, "#include needs \"file\" or <file>");
    char close = rest[0] == '"' ? '"' : '>';
    size_t end = rest.find(close, 1);
    if (end == std::string::npos) Fail(file, line, "unterminated file name in #include");
    std::string name = NormalisePath(rest.substr(1, end - 1));
    if (name.empty()) Fail(file, line, "empty file name in #include");
    if (depth + 1 > kMaxIncludeDepth) Fail(file, line, "#include nested too deeply");

    std::filesystem::path asPath(name);
    if (auto found = FindInclude(name, close == '"', file)) {
        if (m_onceFiles.count(found->first)) return;
        if (std::find(m_includeStack.begin(), m_includeStack.end(), found->first) !=
            m_includeStack.end()) {
            // Headers that include each other rely on their guards: a
            // second pass would add nothing. A script doing so is a mistake.
            if (IsHeaderOnly(found->first)) return;
            Fail(file, line, "'" + name + "' includes itself");
        }
        if (m_files.size() >= kMaxFileOpens) Fail(file, line, "too many #include files");
        ProcessFile(found->first, found->second, depth + 1);
        return;
    }
    // Only the last part of the path counts, in lower case, so "sdk/Windows.h" matches windows.h.
    // A missing file in angle brackets is passed over whatever its name, while a missing quoted
    // one must be in the list.
    std::string base = Lower(asPath.filename().string());
    if (close == '>' || std::find(std::begin(kSystemHeaders), std::end(kSystemHeaders), base) !=
                            std::end(kSystemHeaders))
        return;
    Fail(file, line, "cannot open include file '" + name + "'");
}

std::optional<std::pair<std::string, std::string>>
Preprocessor::FindInclude(const std::string& name, bool quoted, int file) const {
    std::filesystem::path asPath(name);
    std::vector<std::string> candidates;
    if (asPath.is_absolute()) {
        candidates.push_back(name);
    } else {
        // The quoted form looks beside the including file first, then in the include directories
        // in their given order. The angle form skips the first step.
        if (quoted && file >= 0)
            candidates.push_back((std::filesystem::path(m_files[file]).parent_path() / asPath)
                                     .lexically_normal()
                                     .string());
        for (const std::string& dir : m_includeDirs)
            candidates.push_back((std::filesystem::path(dir) / asPath).lexically_normal().string());
    }
    for (const std::string& candidate : candidates) {
        if (auto text = m_loader(candidate)) return std::make_pair(candidate, std::move(*text));
    }
    return std::nullopt;
}

void Preprocessor::DefineLine(const std::string& rest, int file, int line) {
    size_t nameEnd = 0;
    while (nameEnd < rest.size() && IsIdentChar(rest[nameEnd]))
        ++nameEnd;
    if (nameEnd == 0 || !IsIdentStart(rest[0])) Fail(file, line, "#define needs a macro name");
    std::string name = rest.substr(0, nameEnd);
    Macro macro;
    std::string body = rest.substr(nameEnd);
    // The parenthesis must follow the name directly. "A(x) x" is function-like, while "A (1)" is
    // an ordinary macro whose body is (1).
    if (!body.empty() && body[0] == '(') {
        macro.functionLike = true; // kept only so that a use can be reported
    } else {
        try {
            macro.body = Tokenize(body, file, line, file >= 0 ? m_files[file] : "<command line>");
        } catch (const RcError& e) {
            // A body that cannot be split into tokens, such as 1.0f, is no error until the macro
            // is used. Headers may hold many such definitions a script never touches, and
            // defined() still reports them as present.
            macro.lexError = e.what();
        }
    }
    // A second definition silently replaces the first, and clearing m_undefined cancels an earlier
    // #undef.
    m_macros[name] = std::move(macro);
    m_undefined.erase(name);
}

// Evaluates an #if or #elif expression in three steps: resolve defined and __has_include to 0 or
// 1, expand the macros that remain, then read the result as a number. Any value other than zero is
// true.
bool Preprocessor::EvaluateCondition(const std::string& expr, int file, int line) {
    std::vector<Token> raw = Tokenize(expr, file, line, m_files[file]);
    // Resolve defined(X) and __has_include(file) before macros are expanded.
    std::vector<Token> resolved;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i].kind == TokenKind::Identifier && raw[i].text == "__has_include") {
            size_t k = i + 1;
            if (k >= raw.size() || raw[k].kind != TokenKind::Punct || raw[k].text != "(")
                Fail(file, line, "expected '(' after __has_include");
            std::string name;
            bool quoted = k + 1 < raw.size() && raw[k + 1].kind == TokenKind::String;
            // Puts the file name back together from its tokens: <a/b.h> arrives as separate pieces
            // and is joined to a/b.h, with the angle brackets dropped. A quoted name is a single
            // string token.
            for (++k; k < raw.size() && !(raw[k].kind == TokenKind::Punct && raw[k].text == ")");
                 ++k) {
                if (raw[k].kind == TokenKind::Punct && (raw[k].text == "<" || raw[k].text == ">"))
                    continue;
                name += raw[k].text;
            }
            if (k >= raw.size()) Fail(file, line, "expected ')' after __has_include(");
            Token value = raw[i];
            value.kind = TokenKind::Number;
            value.value = !name.empty() && FindInclude(NormalisePath(name), quoted, file) ? 1 : 0;
            resolved.push_back(value);
            // k stands on the closing parenthesis, and the loop's own increment moves past it.
            i = k;
            continue;
        }
        if (raw[i].kind == TokenKind::Identifier && raw[i].text == "defined") {
            size_t k = i + 1;
            bool paren = k < raw.size() && raw[k].kind == TokenKind::Punct && raw[k].text == "(";
            if (paren) ++k;
            if (k >= raw.size() || raw[k].kind != TokenKind::Identifier)
                Fail(file, line, "defined needs a macro name");
            Token value = raw[i];
            value.kind = TokenKind::Number;
            // The name has to be looked up before expansion. With FOO defined as 3, "defined FOO"
            // would otherwise turn into "defined 3".
            value.value = FindMacro(raw[k].text) ? 1 : 0;
            if (paren) {
                ++k;
                if (k >= raw.size() || raw[k].kind != TokenKind::Punct || raw[k].text != ")")
                    Fail(file, line, "expected ')' after defined(");
            }
            resolved.push_back(value);
            i = k;
            continue;
        }
        resolved.push_back(raw[i]);
    }
    std::vector<Token> tokens;
    // The result goes into a fresh list here, so the limit starts from zero and not from the size
    // of m_out. ProcessFile sets it again before the next script line.
    m_lineLimit = kMaxLineTokens;
    Expand(resolved, tokens, file, line, 0);
    // Expansion can remove everything: a macro with an empty body as the whole condition ends up
    // here.
    if (tokens.empty()) Fail(file, line, "#if needs an expression");
    Token end;
    end.kind = TokenKind::End;
    end.file = file;
    end.line = line;
    tokens.push_back(end);
    size_t pos = 0;
    auto fail = [this](const Token& where, const std::string& message) {
        Fail(where.file, where.line, message);
    };
    uint32_t value = ExpressionReader(tokens, pos, fail, true).Read();
    // The end marker added above ensures that there is a token to look at after the expression.
    // Anything else left over, as in "1 2", is an error.
    if (tokens[pos].kind != TokenKind::End)
        Fail(file, line, "unexpected '" + tokens[pos].text + "' in #if");
    return value != 0;
}

// Appends the tokens of in to out, replacing macros by their bodies recursively. The result goes
// straight to out, so the size check also sees what nested calls have added and stops definitions
// that double at each level.
void Preprocessor::Expand(const std::vector<Token>& in, std::vector<Token>& out, int file, int line,
                          int depth) {
    if (depth > kMaxExpansionDepth) Fail(file, line, "macro expansion nested too deeply");
    for (const Token& token : in) {
        if (out.size() > kMaxTokens || out.size() > m_lineLimit)
            Fail(file, line, "macro expansion too large");
        // A name that is already being expanded is passed on as a plain identifier. With A defined
        // as B and B as A, a use of A goes to B, then back to A, which is emitted as it stands.
        if (token.kind == TokenKind::Identifier && !m_active.count(token.text)) {
            if (const Macro* found = FindMacro(token.text)) {
                const Macro& macro = *found;
                if (macro.functionLike)
                    Fail(file, line, "function-like macro '" + token.text + "' is not supported");
                if (!macro.lexError.empty())
                    Fail(file, line,
                         "macro '" + token.text + "' cannot be used: " + macro.lexError);
                // No directive runs while a line expands, so the body stays put.
                m_active.insert(token.text);
                Expand(macro.body, out, file, line, depth + 1);
                m_active.erase(token.text);
                continue;
            }
        }
        Token copy = token;
        // Tokens from a macro body take the position of its use, so later errors point at the
        // script line and not at the #define.
        copy.file = file;
        copy.line = line;
        out.push_back(std::move(copy));
    }
}

} // namespace kqrc
