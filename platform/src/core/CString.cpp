/*
 * Implements an MFC-style string class on top of one std::string, m_text, which the methods read
 * or change in place. Extraction methods return new strings, while the Make and Trim methods edit
 * m_text and return *this so that calls can be chained. Signed positions and counts are clamped to
 * the text in extraction, Insert and Delete, but Find answers -1 for a start out of range.
 * Formatted output goes through FormatV. Code that writes through GetBuffer must call
 * ReleaseBuffer afterwards to bring the length back in line with the contents.
 */
#include "platform/CString.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// Keeps substr, insert and erase from throwing: with a limit of 5, -3 gives 0, 3 stays 3 and 9
// gives 5.
size_t Clamp(int value, size_t limit) {
    return value < 0 ? 0 : std::min(static_cast<size_t>(value), limit);
}
const char kBlanks[] = " \t\r\n";
} // namespace

CString CString::Left(int count) const {
    return m_text.substr(0, Clamp(count, m_text.size()));
}

CString CString::Right(int count) const {
    // On "abcde" a count of 2 starts the cut at 5 - 2 = 3 and gives "de"; a count above 5 gives
    // the whole text.
    size_t n = Clamp(count, m_text.size());
    return m_text.substr(m_text.size() - n);
}

CString CString::Mid(int first) const {
    // The full length is at least what remains after first, so the other overload trims it to the
    // rest.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    size_t start = Clamp(first, m_text.size());
    return m_text.substr(start, Clamp(count, m_text.size() - start));
}

CString CString::SpanIncluding(LPCTSTR chars) const {
    // find_first_not_of answers npos when the whole text belongs to the set; std::min turns that
    // into the full length.
    return m_text.substr(0, std::min(m_text.find_first_not_of(chars ? chars : ""), m_text.size()));
}

// The single-character searches never match the trail byte of a
// double-byte character (in code page 932 it can be a backslash or '|').
CString CString::SpanExcluding(LPCTSTR chars) const {
    return m_text.substr(0,
                         std::min(kq::FindAnyCharacter(m_text, chars ? chars : ""), m_text.size()));
}

int CString::Find(char ch, int start) const {
    // A start equal to the length is valid and searches an empty rest; the cast is reached only
    // for values that are not negative.
    if (start < 0 || static_cast<size_t>(start) > m_text.size()) return -1;
    size_t pos = kq::FindCharacter(m_text, ch, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(LPCTSTR sub, int start) const {
    if (!sub || start < 0 || static_cast<size_t>(start) > m_text.size()) return -1;
    size_t pos = m_text.find(sub, start);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const {
    size_t pos = kq::FindLastCharacter(m_text, ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(LPCTSTR chars) const {
    size_t pos = kq::FindAnyCharacter(m_text, chars ? chars : "");
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString& CString::MakeUpper() {
    return m_text = kq::ToUpperMbcs(m_text), *this;
}
CString& CString::MakeLower() {
    return m_text = kq::ToLowerMbcs(m_text), *this;
}
CString& CString::MakeReverse() {
    return std::reverse(m_text.begin(), m_text.end()), *this;
}

CString& CString::TrimLeft() {
    return TrimLeft(kBlanks);
}
CString& CString::TrimLeft(char ch) {
    char set[2] = {ch, '\0'};
    return TrimLeft(set);
}
CString& CString::TrimLeft(LPCTSTR chars) {
    m_text.erase(0, std::min(m_text.find_first_not_of(chars ? chars : ""), m_text.size()));
    return *this;
}

CString& CString::TrimRight() {
    return TrimRight(kBlanks);
}
CString& CString::TrimRight(char ch) {
    char set[2] = {ch, '\0'};
    return TrimRight(set);
}
CString& CString::TrimRight(LPCTSTR chars) {
    // For "ab  " with blanks the last kept index is 1, so erasing begins at 2. npos means nothing
    // is to be kept, and the text is emptied.
    size_t last = m_text.find_last_not_of(chars ? chars : "");
    m_text.erase(last == std::string::npos ? 0 : last + 1);
    return *this;
}

int CString::Replace(char from, char to) {
    int count = 0;
    for (char& c : m_text)
        if (c == from) c = to, ++count;
    return count;
}

int CString::Replace(LPCTSTR from, LPCTSTR to) {
    // An empty search text would match at each position, so it is refused along with null.
    if (!from || !*from) return 0;
    const size_t fromLen = std::strlen(from);
    const std::string replacement = to ? to : "";
    int count = 0;
    // The search resumes behind the inserted text, so a replacement that contains the search text
    // is not replaced again: "a" to "aa" in "aba" gives "aabaa" and 2.
    for (size_t pos = m_text.find(from); pos != std::string::npos;
         pos = m_text.find(from, pos + replacement.size())) {
        m_text.replace(pos, fromLen, replacement);
        ++count;
    }
    return count;
}

int CString::Remove(char ch) {
    size_t before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, char ch) {
    m_text.insert(Clamp(index, m_text.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, LPCTSTR text) {
    m_text.insert(Clamp(index, m_text.size()), text ? text : "");
    return GetLength();
}

int CString::Delete(int index, int count) {
    size_t start = Clamp(index, m_text.size());
    m_text.erase(start, Clamp(count, m_text.size() - start));
    return GetLength();
}

int CString::Compare(LPCTSTR other) const {
    return std::strcmp(m_text.c_str(), other ? other : "");
}

int CString::CompareNoCase(LPCTSTR other) const {
    return _mbsicmp(m_text.c_str(), other ? other : "");
}

void CString::FormatV(LPCTSTR format, va_list args) {
    // The text is cleared before the arguments are read, so they must not point into this string.
    // A null format or a failed measurement leaves it empty.
    m_text.clear();
    if (!format) return;
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // writing pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return;
    m_text.resize(static_cast<size_t>(n));
    // The extra byte is the string's own terminator slot, where vsnprintf puts its closing zero.
    std::vsnprintf(m_text.data(), m_text.size() + 1, format, args);
}

void CString::Format(LPCTSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCTSTR format, ...) {
    // Formatting into a separate string keeps m_text intact meanwhile, so the arguments may refer
    // to this string's current text.
    CString more;
    va_list args;
    va_start(args, format);
    more.FormatV(format, args);
    va_end(args);
    m_text += more.m_text;
}

LPTSTR CString::GetBuffer(int minLength) {
    // Grows the text but never shrinks it; added bytes are zero. The pointer holds only until the
    // string is next resized.
    if (minLength > 0 && static_cast<size_t>(minLength) > m_text.size())
        m_text.resize(static_cast<size_t>(minLength));
    return m_text.data();
}

LPTSTR CString::GetBufferSetLength(int length) {
    m_text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength) {
    // A negative length means the text ends at the first zero byte; other lengths can shorten the
    // text but not extend it.
    if (newLength < 0)
        m_text.resize(std::strlen(m_text.c_str()));
    else
        m_text.resize(std::min(static_cast<size_t>(newLength), m_text.size()));
}
