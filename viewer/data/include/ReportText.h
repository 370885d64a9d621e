// The line layer of report (.rpz) and manual-sample (.mnz) files: a line
// source over a file, one line with TAB-separated fields, and lists of
// lines. Lines are the file's bytes untranslated; the code page only matters
// to the case-blind keyword test.
//
// Every read operation answers one of the result codes below.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <memory>
#include <vector>

enum ReportResult {
    kReportOk = 0,
    kReportBadHeader = 1, // fewer than two lines, no magic word, unknown file type
    kReportCannotOpen = 2,
    kReportReadError = 3,
    kReportEndOfFile = 4, // inside the line source only
    kReportNoMemory = 5,
    kReportNotReport = 6, // the report reader was given another file type
    kReportNotManual = 7, // the manual-sample reader was given another file type
};

constexpr char kReportFieldSeparator = '\t';

// A source of lines. The base does nothing and answers kReportBadHeader.
class CReportTextSource {
public:
    virtual ~CReportTextSource() = default;
    virtual int Open() { return kReportBadHeader; }
    virtual int Close() { return kReportBadHeader; }
    virtual int Read(void* buffer, int count) { return kReportBadHeader; }
    virtual int ReadLine(CString& line) { return kReportBadHeader; }
};

// A file read through a buffer. A line is the bytes up to a line feed; the
// line feed and every carriage return and line feed before it are removed; a
// last line without line feed is still a line.
class CReportTextFile : public CReportTextSource {
public:
    explicit CReportTextFile(const char* path);
    ~CReportTextFile() override;

    int Open() override;                        // 0, or kReportCannotOpen
    int Close() override;                       // always 0
    int Read(void* buffer, int count) override; // 0 all read, 4 fewer, 3 error
    int ReadLine(CString& line) override;       // 0, 4 at the end, 3 error

private:
    // Makes sure a byte is buffered: 0, kReportEndOfFile or kReportReadError.
    int Fill();

    CString m_path;
    HANDLE m_file;
    std::vector<char> m_buffer;
    size_t m_next = 0;
    size_t m_end = 0;
};

// One line of text.
class CReportTextLine {
public:
    CReportTextLine() = default;
    explicit CReportTextLine(const CString& text) : m_text(text) {}
    virtual ~CReportTextLine() = default;

    virtual int ReadFrom(CReportTextSource& source) { return source.ReadLine(m_text); }

    // Field n: field 0 is the text before the first separator, field n the
    // text between the n-th and the next separator or the end. A line with
    // fewer than n separators gives the whole line, and so does field 0 of a
    // line that starts with a separator: a value without separator is its
    // own field 1.
    void GetField(int n, CString& field, char separator = kReportFieldSeparator) const;
    CString Field(int n) const {
        CString field;
        GetField(n, field);
        return field;
    }
    // Separators + 1: a trailing separator adds an empty last field.
    int FieldCount(char separator = kReportFieldSeparator) const;
    void GetKeyword(CString& keyword) const { GetField(0, keyword); }
    // The keyword equals word, ignoring case in the program's code page.
    bool IsKeyword(const char* word) const;
    void AppendField(const char* text, char separator = kReportFieldSeparator);

    const CString& GetText() const { return m_text; }
    void SetText(const CString& text) { m_text = text; }

private:
    CString m_text;
};

// Field n of a line held as plain text, under the same rules.
CString ReportField(const CString& line, int n);
int ReportFieldCount(const CString& line);

// A position in a list of lines: an index, the list's size at its end.
using ReportPosition = size_t;

// An owning list of lines.
class CReportTextLineList {
public:
    virtual ~CReportTextLineList() = default;

    // Appends every line of the source: 0 at the end of the file, another
    // answer of the source as it is (the lines read so far stay), 5 when
    // memory runs out.
    virtual int ReadAll(CReportTextSource& source);
    // The same, but the first line whose keyword is no section keyword ends
    // the reading; that line is dropped and the answer is 0.
    virtual int ReadHeaderLines(CReportTextSource& source);

    size_t GetCount() const { return m_lines.size(); }
    bool IsEmpty() const { return m_lines.empty(); }
    ReportPosition End() const { return m_lines.size(); }
    const CReportTextLine& At(ReportPosition position) const { return *m_lines[position]; }
    void Add(const CString& text);
    void Add(const CReportTextLine& line) { Add(line.GetText()); }
    void RemoveAll() { m_lines.clear(); }

private:
    int ReadLines(CReportTextSource& source, bool headerOnly);

    std::vector<std::unique_ptr<CReportTextLine>> m_lines;
};

// True for the keywords of the header (identification, format, file,
// recognised-only and channel lines), ignoring case.
bool IsReportSectionKeyword(const CReportTextLine& line);
