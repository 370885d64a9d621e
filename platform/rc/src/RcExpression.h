// Integer expressions of resource scripts and of #if lines. Arithmetic is
// 32-bit and wraps as the resource compiler's does; a division by zero is an
// error rather than a crash.
#pragma once

#include "RcToken.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kqrc {

using FailFunction = std::function<void(const Token& where, const std::string& message)>;

class ExpressionReader {
public:
    // In preprocessor mode the C operators of #if are accepted (logical,
    // comparison) and an unknown identifier counts as 0; otherwise an
    // unknown identifier is an error.
    ExpressionReader(const std::vector<Token>& tokens, size_t& pos, FailFunction fail,
                     bool preprocessor);

    // Reads one expression starting at pos. With stopAtOr, a '|' outside
    // parentheses ends the expression (style lists split on it).
    uint32_t Read(bool stopAtOr = false);

private:
    uint32_t Binary(int minPrecedence, bool stopAtOr, int depth);
    uint32_t Unary(int depth);
    int Precedence(const Token& token, bool stopAtOr) const;
    [[noreturn]] void Fail(const Token& where, const std::string& message) const;

    const std::vector<Token>& m_tokens;
    size_t& m_pos;
    FailFunction m_fail;
    bool m_preprocessor;
};

// True when the token can begin an expression.
bool StartsExpression(const Token& token);

} // namespace kqrc
