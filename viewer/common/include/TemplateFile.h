// The template file (default.kqt): the display state of a data file without
// identity and without marks, one header and one body.
#pragma once

#include "SettingFile.h"

class CTemplateFile : public CSettingFile {
public:
    BOOL ReadBody(LONG unit) override;
    // Accepts type 0x1000000; the checked type is then taken from offset 188.
    BOOL CheckHeader() override;
    // Creates (or replaces) the file and writes header and body; a failed
    // write removes the file.
    BOOL Write(LPCSTR path, LPCSTR extension) override;
    BOOL WriteBody() override;
    void FillHeader() override;
};
