// The Statistics window: a modeless tool window of the main frame whose
// client area is the calculate root. It is made with the frame, hidden until
// its command shows it, and hidden again by Esc or the close box.
#pragma once

#include "GadgetRootDialog.h"

class CGKQCalculateRoot;
class CGKQDocument;

class CStatisticsDialog : public CGadgetRootDialog {
public:
    // shownFlag: the owner's Statistics-shown flag, cleared when the window
    // is hidden by Cancel (may be null).
    explicit CStatisticsDialog(CWnd* parent = nullptr, LONG* shownFlag = nullptr);
    ~CStatisticsDialog() override;

    // Makes the modeless window (hidden) owned by the parent.
    BOOL CreateHidden();
    // The title for the document and its current group, and the table
    // recomputed for it (none: an empty table).
    void SetDocument(CGKQDocument* document);
    // Recomputes for the document when it is another than the last one or
    // its cursors, current group or label mode changed since; the frame
    // calls this while it updates its commands.
    void Follow(CGKQDocument* document);
    // The document the table was last computed for.
    CGKQDocument* GetDocument() const { return m_document; }
    // The title for a document (none: the plain title).
    static CString BuildTitle(CGKQDocument* document);

    CGKQCalculateRoot* GetRoot() const { return m_root; }

protected:
    CGRoot* HostedRoot() const override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint p) override;
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnLButtonDblClk(UINT flags, CPoint p) override;

private:
    // Builds the root and its table and fits the window around it at the
    // top-left corner; null when memory runs out (row 0 shown).
    CGKQCalculateRoot* BuildStatisticsTree();

    CGKQCalculateRoot* m_root = nullptr;
    // What the table was computed from.
    struct Source {
        CGKQDocument* document = nullptr;
        LONG cursorA[2] = {0, -1}, cursorB[2] = {0, -1};
        int group = -1, labelMode = -1;
        bool operator==(const Source&) const = default;
    };
    static Source SourceOf(CGKQDocument* document);

    CGKQDocument* m_document = nullptr;
    Source m_source;
    LONG* m_shownFlag;
    CWnd* m_owner;
};
