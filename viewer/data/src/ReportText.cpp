/*
 * Reads a text file through a 64 KB buffer and splits it into lines and fields. Fill is the one
 * place that reads from the file; Read and ReadLine take their bytes from the range between m_next
 * and m_end. CReportTextLineList collects the lines, either to the end of the source or to the
 * first one without a header keyword. The field and keyword functions of CReportTextLine are what
 * the header and data sections are parsed with.
 */
#include "ReportText.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr size_t kFileBufferSize = 64 * 1024;

// The keywords of the header lines, in their groups.
const char* const kSectionKeywords[] = {
    // identification
    "TOVK", "Report Data", "Manual Sample Data",
    // format
    "Model", "Language Code", "Date Format",
    // file
    "File Status", "Serial No.", "File Header", "Report Set", "File Data", "Math Set", "Start Time",
    "Unit No.", "File ID", "File No.", "Extra Data",
    // recognised only
    "Time Correction", "Start Info", "End Info", "Sampling Interval", "Trigger Point", "Text Info",
    "Text Field", "Text Info End", "Batch Info", "Batch Comment", "Batch Info End",
    // channel
    "Ch", "Tag", "Unit", "Type", "Sum Unit", "Kind"};
} // namespace

CReportTextFile::CReportTextFile(const char* path) : m_path(path), m_file(INVALID_HANDLE_VALUE) {}

CReportTextFile::~CReportTextFile() {
    Close();
}

int CReportTextFile::Open() {
    // An object can be opened again; the earlier handle is released first.
    Close();
    m_file = CreateFile(m_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (m_file == INVALID_HANDLE_VALUE) return kReportCannotOpen;
    try {
        m_buffer.resize(kFileBufferSize);
    } catch (const std::bad_alloc&) {
        // Without a buffer the open file is of no use, so the handle is given back and the call
        // fails as a whole.
        Close();
        return kReportCannotOpen;
    }
    m_next = m_end = 0;
    return kReportOk;
}

int CReportTextFile::Close() {
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    // Marks the buffer as empty, so bytes of the closed file are not handed out later. Closing
    // twice does no harm, and the destructor relies on that.
    m_next = m_end = 0;
    return kReportOk;
}

int CReportTextFile::Fill() {
    // Unread bytes are left alone, so callers can call this on every pass of their loops. The file
    // is read only when the buffer is used up.
    if (m_next < m_end) return kReportOk;
    if (m_file == INVALID_HANDLE_VALUE) return kReportReadError;
    DWORD got = 0;
    if (!ReadFile(m_file, m_buffer.data(), static_cast<DWORD>(m_buffer.size()), &got, nullptr))
        return kReportReadError;
    m_next = 0;
    m_end = got;
    // A successful read of 0 bytes is how the end of the file shows itself.
    return got ? kReportOk : kReportEndOfFile;
}

int CReportTextFile::Read(void* buffer, int count) {
    char* out = static_cast<char*>(buffer);
    int copied = 0;
    while (copied < count) {
        int r = Fill();
        // The request is met in full or not at all: if the file ends early the result is end of
        // file, although some bytes may already be in the caller's buffer.
        if (r == kReportEndOfFile) return kReportEndOfFile;
        if (r) return r;
        // With 10 bytes wanted and 4 left in the buffer, this pass copies 4 and the next one
        // copies 6 after a refill.
        size_t n = std::min(m_end - m_next, static_cast<size_t>(count - copied));
        std::memcpy(out + copied, m_buffer.data() + m_next, n);
        m_next += n;
        copied += static_cast<int>(n);
    }
    return kReportOk;
}

int CReportTextFile::ReadLine(CString& line) {
    std::string text;
    // Tells a last line without a line feed from the real end of the file.
    bool any = false;
    try {
        for (;;) {
            int r = Fill();
            if (r == kReportEndOfFile) {
                if (!any) return kReportEndOfFile;
                break; // a last line without line feed
            }
            if (r) return r;
            any = true;
            const char* start = m_buffer.data() + m_next;
            const void* lf = std::memchr(start, '\n', m_end - m_next);
            if (lf) {
                size_t n = static_cast<const char*>(lf) - start;
                text.append(start, n);
                // The line feed is skipped but not copied. An empty line thus gives empty text and
                // still counts as a line.
                m_next += n + 1;
                break;
            }
            // The line goes on beyond the buffer; its first part is kept in text and the next pass
            // appends the rest.
            text.append(start, m_end - m_next);
            m_next = m_end;
        }
    } catch (const std::bad_alloc&) {
        return kReportNoMemory;
    }
    // Removes the carriage return of a CR LF ending, so both kinds of line ending give the same
    // text.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    line = CString(std::move(text));
    return kReportOk;
}

void CReportTextLine::GetField(int n, CString& field, char separator) const {
    const std::string& text = m_text.str();
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            // Asking for a field that does not exist gives the whole line and not an empty text.
            // With a comma as separator, "a,b" gives b for field 1 and "a,b" for field 2.
            field = m_text;
            return;
        }
        start = at + 1;
    }
    size_t end = text.find(separator, start);
    // A line that begins with a separator gives the whole line as field 0, so its keyword is not
    // empty.
    if (n == 0 && end == 0) {
        field = m_text;
        return;
    }
    field = CString(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

int CReportTextLine::FieldCount(char separator) const {
    // One more than the number of separators, so an empty text counts as one field and "a,,b" with
    // commas as three.
    int count = 1;
    for (char c : m_text.str())
        if (c == separator) ++count;
    return count;
}

bool CReportTextLine::IsKeyword(const char* word) const {
    CString keyword;
    GetKeyword(keyword);
    // The case is ignored but the whole keyword has to match: "Unit" does not accept "Unit No.",
    // so the order of the keyword tables does not matter.
    return _mbsicmp(keyword.GetString(), word) == 0;
}

void CReportTextLine::AppendField(const char* text, char separator) {
    m_text += separator;
    m_text += text;
}

CString ReportField(const CString& line, int n) {
    return CReportTextLine(line).Field(n);
}

int ReportFieldCount(const CString& line) {
    return CReportTextLine(line).FieldCount();
}

bool IsReportSectionKeyword(const CReportTextLine& line) {
    for (const char* word : kSectionKeywords)
        if (line.IsKeyword(word)) return true;
    return false;
}

void CReportTextLineList::Add(const CString& text) {
    m_lines.push_back(std::make_unique<CReportTextLine>(text));
}

int CReportTextLineList::ReadAll(CReportTextSource& source) {
    return ReadLines(source, false);
}

int CReportTextLineList::ReadHeaderLines(CReportTextSource& source) {
    return ReadLines(source, true);
}

int CReportTextLineList::ReadLines(CReportTextSource& source, bool headerOnly) {
    try {
        for (;;) {
            auto line = std::make_unique<CReportTextLine>();
            int r = line->ReadFrom(source);
            // The end of the source is the normal way out and counts as success; other codes are
            // passed on, with the lines read so far left in the list.
            if (r == kReportEndOfFile) return kReportOk;
            if (r) return r;
            // The line that ends the header has already been taken from the source and is dropped,
            // so reading cannot simply go on from there to get the data.
            if (headerOnly && !IsReportSectionKeyword(*line)) return kReportOk;
            m_lines.push_back(std::move(line));
        }
    } catch (const std::bad_alloc&) {
        return kReportNoMemory;
    }
}
