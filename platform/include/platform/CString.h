// A byte string in the program's code page with the members the suite's
// window and document code uses. It owns its bytes (std::string inside) and
// converts to const char* for C-style calls.
#pragma once

#include "platform/WinTypes.h"

#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* text) : m_text(text ? text : "") {}
    CString(const char* text, int length) : m_text(text ? text : "", length > 0 ? length : 0) {}
    CString(char ch, int repeat = 1) : m_text(repeat > 0 ? repeat : 0, ch) {}
    CString(const std::string& text) : m_text(text) {}
    CString(std::string&& text) : m_text(std::move(text)) {}
    explicit CString(std::string_view text) : m_text(text) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    char GetAt(int index) const { return m_text.at(static_cast<size_t>(index)); }
    void SetAt(int index, char ch) { m_text.at(static_cast<size_t>(index)) = ch; }
    char operator[](int index) const { return GetAt(index); }

    operator LPCTSTR() const { return m_text.c_str(); }
    LPCTSTR GetString() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(LPCTSTR chars) const;
    CString SpanExcluding(LPCTSTR chars) const;

    // Byte positions, -1 when not found.
    int Find(char ch, int start = 0) const;
    int Find(LPCTSTR sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCTSTR chars) const;

    // Case changes of ASCII letters that leave double-byte characters whole.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    // Without an argument: blanks, tabs, CR and LF.
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(LPCTSTR chars);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(LPCTSTR chars);
    CString& Trim() { return TrimRight().TrimLeft(); }

    int Replace(char from, char to);
    int Replace(LPCTSTR from, LPCTSTR to);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, LPCTSTR text);
    int Delete(int index, int count = 1);

    int Compare(LPCTSTR other) const;
    int CompareNoCase(LPCTSTR other) const;

    // printf-style formatting; the result is sized to fit.
    void Format(LPCTSTR format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCTSTR format, va_list args);
    void AppendFormat(LPCTSTR format, ...) __attribute__((format(printf, 2, 3)));
    // The text of string-table entry id (provided by the resource runtime).
    BOOL LoadString(UINT id);

    // Direct access for C-style writers: GetBuffer gives at least minLength
    // writable bytes plus a terminator; ReleaseBuffer(-1) takes the length
    // up to the first NUL.
    LPTSTR GetBuffer(int minLength = 0);
    LPTSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    CString& operator=(const char* text) { return m_text = text ? text : "", *this; }
    CString& operator=(char ch) { return m_text.assign(1, ch), *this; }
    CString& operator=(const std::string& text) { return m_text = text, *this; }
    CString& operator+=(const CString& other) { return m_text += other.m_text, *this; }
    CString& operator+=(const char* text) { return m_text += text ? text : "", *this; }
    CString& operator+=(char ch) { return m_text += ch, *this; }

    friend CString operator+(const CString& a, const CString& b) { return a.m_text + b.m_text; }
    friend CString operator+(const CString& a, const char* b) { return a.m_text + (b ? b : ""); }
    friend CString operator+(const char* a, const CString& b) { return (a ? a : "") + b.m_text; }
    friend CString operator+(const CString& a, char b) { return a.m_text + b; }
    friend CString operator+(char a, const CString& b) { return a + b.m_text; }

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

private:
    std::string m_text;
};
