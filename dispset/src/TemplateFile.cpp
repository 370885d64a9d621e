/*
 * Reads and writes a template as one header followed directly by one body, with no block size,
 * unit list or marks. Opening and replacing the file are left to CSettingFile, which calls
 * CheckHeader from OpenRead; ReadBody must come after that.
 */
#include "TemplateFile.h"

#include "platform/Files.h"

#include <cstring>

using namespace kqv;

namespace {
const char kTemplateTitle[] = "KQ Template File";
const char kTemplateSubTitle[] = "KQ Template File Header";
} // namespace

BOOL CTemplateFile::CheckHeader() {
    m_checkedType = 0;
    if (static_cast<DWORD>(GetLong(m_header + kHdrType2)) != kTypeTemplate) return FALSE;
    m_checkedType = static_cast<DWORD>(GetLong(m_header + kHdrType));
    return TRUE;
}

BOOL CTemplateFile::ReadBody(LONG) {
    // CheckHeader tests one type field and takes this value from the other, so a file whose two
    // fields differ can open but its body is refused here.
    if (m_checkedType != kTypeTemplate) return FALSE;
    if (!ReadExact(m_body.data(), kBodySize)) return FALSE;
    LONG group = GetLong(m_body.data() + kBodyCurrentGroup);
    return group >= 0 && group < kGroupCount;
}

void CTemplateFile::FillHeader() {
    std::memset(m_header, 0, sizeof m_header);
    std::memcpy(m_header + kHdrTitle, kTemplateTitle, sizeof kTemplateTitle);
    std::memcpy(m_header + kHdrSubTitle, kTemplateSubTitle, sizeof kTemplateSubTitle);
    PutLong(m_header + kHdrType, static_cast<LONG>(kTypeTemplate));
    PutLong(m_header + kHdrType2, static_cast<LONG>(kTypeTemplate));
}

BOOL CTemplateFile::WriteBody() {
    return WriteExact(m_hFile, m_body.data(), kBodySize) ? TRUE : FALSE;
}

// The old file isn't read, because nothing in it is carried over.
BOOL CTemplateFile::Write(LPCSTR path, LPCSTR extension) {
    Close();
    char name[MAX_PATH];
    if (!JoinSettingPath(name, path, extension) || !CreateTemporaryFor(name)) return FALSE;
    FillHeader();
    bool ok = WriteExact(m_hFile, m_header, kHeaderSize) && WriteBody();
    return FinishTemporary(name, ok) ? TRUE : FALSE;
}
