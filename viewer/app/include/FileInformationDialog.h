// The File Information dialog: the header facts of the opened data file,
// a check box per fact choosing whether the printed page header shows it,
// and the print comment. The data document fills it, runs it and takes
// back the choices and the comment after OK.
#pragma once

#include "platform/Dialog.h"

class CGKQDocument;

class CFileInformationDialog : public CDialog {
public:
    // The print choices, in the order the data document stores them: File
    // Name, File Recovery, Sync-Process, Creator, File No., Start Time, End
    // Time, Start Condition, End Condition, Num. of Ch., File Message,
    // Num. of Ref. File, Ref. File No., Print Comment.
    static constexpr int kPrintItems = 14;
    static constexpr int kMaxComment = 127;

    explicit CFileInformationDialog(CWnd* parent = nullptr);

    // Fills every value text from the document's header facts, and the
    // comment from its graph print settings.
    void SetDocument(CGKQDocument* document);
    void SetPrintFlags(const BYTE* flags);
    void GetPrintFlags(BYTE* flags) const;
    const CString& GetPrintComment() const { return m_comment; }

    // A name with its extension as the dialog shows it: more than 22 bytes
    // keep their first 18 (no double-byte character split) and "....".
    static CString ShortenFileName(const CString& name);
    // The file comment in lines: the English build breaks at 43 and 87
    // characters, the Japanese build once at 64 bytes without splitting a
    // double-byte character.
    static CString BreakComment(const CString& comment);

    int m_print[kPrintItems] = {};
    // The value texts, row by row as the print choices (the comment apart).
    CString m_values[kPrintItems - 1];
    CString m_comment;
    CGKQDocument* m_document = nullptr;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
