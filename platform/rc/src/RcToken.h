// Tokens of a resource script after preprocessing, and the error that the
// compiler reports with the file and line it refers to.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kqrc {

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    // Identifier name, punctuator, or the decoded UTF-8 bytes of a string.
    std::string text;
    uint32_t value = 0; // numbers only
    int file = 0;       // index into the preprocessor's file list
    int line = 0;
};

class RcError : public std::runtime_error {
public:
    RcError(std::string file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": error: " + message),
          m_file(std::move(file)), m_line(line) {}
    const std::string& file() const { return m_file; }
    int line() const { return m_line; }

private:
    std::string m_file;
    int m_line;
};

// Case-insensitive comparison of an identifier with an upper-case keyword.
bool IsKeyword(const Token& token, const char* keyword);

} // namespace kqrc
