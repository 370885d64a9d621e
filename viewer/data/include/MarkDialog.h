// The Mark dialog: the text, kind, group scope and time display of a mark
// the user enters or edits on the trend graph. The frame fills the members
// before each run and reads them back after OK.
#pragma once

#include "platform/Dialog.h"

class CMarkDialog : public CDialog {
public:
    // The longest mark text in code-page bytes; the mark record keeps a
    // terminator in its 16-byte field.
    static constexpr int kMaxText = 15;

    explicit CMarkDialog(CWnd* parent = nullptr);

    // Fills the dialog for a mark of this kind (1 Left, 2 Right, 3 Center,
    // 4 Flag; anything else shows Center).
    void Fill(const char* text, int groupScope, int kind, int showTime, int editable);
    // The kind of the list entry chosen (0 when none is).
    int GetKind() const;

    static int KindToIndex(int kind);
    static int IndexToKind(int index);

    int m_showTime = 0;
    CString m_text;
    int m_typeIndex = -1;
    int m_groupScope = -1; // 0 all groups, 1 the group on display
    int m_editable = 1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
