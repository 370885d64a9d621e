// The C-style preprocessor of resource scripts: comments, #include,
// #define (object-like), #undef, #if/#ifdef/#ifndef/#elif/#else/#endif and
// #pragma. It turns a script and the files it includes into one token
// stream with every macro expanded. Included C headers (.h, .c, ...) only
// contribute their directives, as a resource compiler treats them.
#pragma once

#include "RcToken.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kqrc {

// Reads a whole file; nullopt when it cannot be read.
using FileLoader = std::function<std::optional<std::string>(const std::string& path)>;

class Preprocessor {
public:
    Preprocessor(FileLoader loader, std::vector<std::string> includeDirs);

    // Defines a macro before the script is read (NAME or NAME=value).
    void Define(const std::string& definition);

    // Preprocesses the script at path; throws RcError on bad input.
    std::vector<Token> Run(const std::string& path);

    // Every file read, in the order it was opened (the script first).
    const std::vector<std::string>& Files() const { return m_files; }

private:
    struct Macro {
        std::vector<Token> body;
        bool functionLike = false;
        std::string lexError; // the body could not be read; reported on use
    };
    struct Line {
        std::string text;
        int number;
    };

    void ProcessFile(const std::string& path, const std::string& text, int depth);
    void Directive(const std::string& text, int file, int line, bool headerOnly, int depth);
    void Include(const std::string& rest, int file, int line, int depth);
    // The path and content of an #include file, searched beside the
    // including file (quoted names) and in the include folders.
    std::optional<std::pair<std::string, std::string>> FindInclude(const std::string& name,
                                                                   bool quoted, int file) const;
    void DefineLine(const std::string& rest, int file, int line);
    bool EvaluateCondition(const std::string& expr, int file, int line);
    void Expand(const std::vector<Token>& in, std::vector<Token>& out, int file, int line,
                int depth);
    [[noreturn]] void Fail(int file, int line, const std::string& message) const;

    FileLoader m_loader;
    std::vector<std::string> m_includeDirs;
    const Macro* FindMacro(const std::string& name) const;

    std::unordered_map<std::string, Macro> m_macros;
    std::set<std::string> m_undefined; // built-in symbols the script #undef'd
    std::set<std::string> m_active;    // macros being expanded
    std::set<std::string> m_onceFiles;
    std::vector<std::string> m_files;
    std::vector<std::string> m_includeStack; // files being read, outermost first
    std::vector<Token> m_out;
    size_t m_lineLimit = 0; // size of the output that the current line may reach

    struct Condition {
        bool parentActive;
        bool taken;
        bool active;
        bool seenElse;
    };
    std::vector<Condition> m_conditions;
};

// Splits one line of text into tokens (the lexer shared by the preprocessor
// and the tests). Throws RcError naming fileName:line.
std::vector<Token> Tokenize(const std::string& text, int file, int line,
                            const std::string& fileName);

// The symbols a script may use without including a platform header: window,
// dialog and control styles, virtual keys, standard dialog and command ids.
const std::vector<std::pair<const char*, uint32_t>>& BuiltinSymbols();

} // namespace kqrc
