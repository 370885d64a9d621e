// The template file (default.kqt): the display state of a data file without
// identity and without marks, one header and one body.
#pragma once

#include "SettingFile.h"

class CTemplateFile : public CSettingFile {
public:
    BOOL ReadBody(LONG unit) override;
    // Accepts type 0x1000000; the checked type is then taken from offset 188.
    BOOL CheckHeader() override;
    // Writes header and body into a temporary beside the file that then
    // replaces it whole; a failed write leaves the old file as it was.
    BOOL Write(LPCSTR path, LPCSTR extension) override;
    BOOL WriteBody() override;
    void FillHeader() override;
};
