/*
 * Evaluates an integer expression straight from a token list, with no tree in between. Read starts
 * Binary, which takes each operand from Unary and asks Precedence whether the next token carries
 * on; Unary goes back to Binary for a parenthesis. Binary and Unary move the caller's position and
 * leave it on the first token that is no part of the expression. The list must finish with an End
 * token, since nothing here checks the index against the list's size and End is what stops the
 * reading.
 */
#include "RcExpression.h"

#include <cstdint>

namespace kqrc {
namespace {
// Binary and Unary each count one level, so a parenthesis costs two: 99 of them around a number
// pass and 100 fail, which bounds the recursion on the stack.
constexpr int kMaxDepth = 200;

bool IsPunct(const Token& token, const char* text) {
    return token.kind == TokenKind::Punct && token.text == text;
}
} // namespace

bool StartsExpression(const Token& token) {
    if (token.kind == TokenKind::Number || token.kind == TokenKind::Identifier) return true;
    return IsPunct(token, "(") || IsPunct(token, "-") || IsPunct(token, "+") ||
           IsPunct(token, "~") || IsPunct(token, "!");
}

// The token list and the position are held by reference, so both must outlive the reader.
ExpressionReader::ExpressionReader(const std::vector<Token>& tokens, size_t& pos, FailFunction fail,
                                   bool preprocessor)
    : m_tokens(tokens), m_pos(pos), m_fail(std::move(fail)), m_preprocessor(preprocessor) {}

void ExpressionReader::Fail(const Token& where, const std::string& message) const {
    m_fail(where, message);
    throw RcError("", where.line, message); // m_fail always throws; keeps the compiler sure
}

uint32_t ExpressionReader::Read(bool stopAtOr) {
    return Binary(1, stopAtOr, 0);
}

// 0 means that the token ends the expression, be it a comma, a ')' or a keyword. Outside
// preprocessor mode == and && end it too, and levels 1, 2, 6 and 7 stay unused.
int ExpressionReader::Precedence(const Token& token, bool stopAtOr) const {
    if (token.kind != TokenKind::Punct) return 0;
    const std::string& op = token.text;
    if (op == "|") return stopAtOr ? 0 : 3;
    if (op == "^") return 4;
    if (op == "&") return 5;
    if (op == "<<" || op == ">>") return 8;
    if (op == "+" || op == "-") return 9;
    if (op == "*" || op == "/" || op == "%") return 10;
    if (!m_preprocessor) return 0;
    if (op == "||") return 1;
    if (op == "&&") return 2;
    if (op == "==" || op == "!=") return 6;
    if (op == "<" || op == ">" || op == "<=" || op == ">=") return 7;
    return 0;
}

uint32_t ExpressionReader::Binary(int minPrecedence, bool stopAtOr, int depth) {
    if (depth > kMaxDepth) Fail(m_tokens[m_pos], "expression nested too deeply");
    uint32_t left = Unary(depth + 1);
    for (;;) {
        const Token& op = m_tokens[m_pos];
        int precedence = Precedence(op, stopAtOr);
        if (precedence == 0 || precedence < minPrecedence) return left;
        ++m_pos;
        // The right side takes only tighter operators, which makes equal ones group from the left:
        // 10 - 4 - 3 reads 4 alone, gives 6, and then 3.
        uint32_t right = Binary(precedence + 1, stopAtOr, depth + 1);
        const std::string& o = op.text;
        // Division and order comparisons work on the signed values, so 0xFFFFFFFF < 0 gives 1. The
        // other operators stay unsigned: they wrap, and >> fills with zeros. Shift counts keep
        // their low five bits, so 1 << 33 gives 2.
        auto sl = static_cast<int32_t>(left);
        auto sr = static_cast<int32_t>(right);
        if (o == "|")
            left |= right;
        else if (o == "^")
            left ^= right;
        else if (o == "&")
            left &= right;
        else if (o == "<<")
            left <<= (right & 31);
        else if (o == ">>")
            left >>= (right & 31);
        else if (o == "+")
            left += right;
        else if (o == "-")
            left -= right;
        else if (o == "*")
            left *= right;
        else if (o == "/" || o == "%") {
            if (right == 0) Fail(op, "division by zero");
            // This quotient does not fit 32 bits and is undefined in C++; wrapped, it is the
            // dividend itself with remainder 0.
            if (sl == INT32_MIN && sr == -1)
                left = o == "/" ? left : 0;
            else
                left = static_cast<uint32_t>(o == "/" ? sl / sr : sl % sr);
        } else if (o == "||")
            left = (left || right) ? 1 : 0;
        else if (o == "&&")
            left = (left && right) ? 1 : 0;
        else if (o == "==")
            left = left == right;
        else if (o == "!=")
            left = left != right;
        else if (o == "<")
            left = sl < sr;
        else if (o == ">")
            left = sl > sr;
        else if (o == "<=")
            left = sl <= sr;
        else if (o == ">=")
            left = sl >= sr;
    }
}

uint32_t ExpressionReader::Unary(int depth) {
    if (depth > kMaxDepth) Fail(m_tokens[m_pos], "expression nested too deeply");
    const Token& token = m_tokens[m_pos];
    switch (token.kind) {
    case TokenKind::Number:
        ++m_pos;
        return token.value;
    case TokenKind::Identifier:
        if (m_preprocessor) {
            ++m_pos;
            return 0;
        }
        Fail(token, "undefined symbol '" + token.text + "'");
    case TokenKind::Punct:
        if (token.text == "(") {
            ++m_pos;
            // '|' is an operator again inside parentheses, even in a style list: (1|2)|4 read with
            // stopAtOr gives 3 and stops at the second '|'.
            uint32_t value = Binary(1, false, depth + 1);
            if (!IsPunct(m_tokens[m_pos], ")")) Fail(m_tokens[m_pos], "expected ')'");
            ++m_pos;
            return value;
        }
        if (token.text == "-" || token.text == "+" || token.text == "~" || token.text == "!") {
            ++m_pos;
            uint32_t value = Unary(depth + 1);
            if (token.text == "-") return 0u - value;
            if (token.text == "~") return ~value;
            if (token.text == "!") return value == 0 ? 1 : 0;
            return value;
        }
        break;
    default:
        break;
    }
    Fail(token, token.kind == TokenKind::End ? "expected a number at end of input"
                                             : "expected a number, found '" + token.text + "'");
}

} // namespace kqrc
