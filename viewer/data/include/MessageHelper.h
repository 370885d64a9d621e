// The viewer message table: 25 rows, each a message number, a kind, the id
// of its text and the box buttons. Numbers the message library knows are
// shown with its own text; the viewer's own numbers (3101 to 3200) with the
// row's text from the string table. The box is owned by the held frame (or
// the application's main window), or by that window's last active popup
// while a modal dialog has disabled it.
#pragma once

#include "ViewerMessageRows.h"

class CWnd;

class CMessageHelper {
public:
    explicit CMessageHelper(CWnd* frame = nullptr) : m_frame(frame) {}

    // The button pressed (IDOK, IDCANCEL, IDYES, IDNO); 0 when the message
    // library does not know the number, or for a row outside the table.
    int Show(int row, const char* extra = nullptr);

    struct Row {
        int number;
        int kind; // 0 error, 1 warning, 2 information (library rows: its own)
        unsigned stringId;
        unsigned style; // MB_OK, MB_OKCANCEL or MB_YESNO
    };
    // The row, or null outside 0..24 and for the unused row 1.
    static const Row* GetRow(int row);

private:
    CWnd* m_frame;
};
