// The header block of a printed graph page: the facts of the data file that
// the user chose in the print settings, laid out in rows of "label : value",
// then the printed display group and the printed time range. It has no size
// on screen and draws only on paper; the Graph window's root places it at the
// top of each page.
#pragma once

#include "gadget/GPrimitive.h"

#include "platform/CString.h"

#include <vector>

class CGFont;
class CGKQDocument;

class CGKQPrintHeader : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    // The number of header items the print settings can choose: 0..9 form
    // the first section (two columns), 10..13 the second (one column).
    static constexpr int kItems = 14;
    static constexpr int kFirstSectionItems = 10;

    // One printed row: its row number from the top, 0 for the left column
    // and 1 for the right one, and its two texts.
    struct Row {
        int row;
        int column;
        CString label;
        CString value;
    };

    CGKQPrintHeader(CGCore* parent, int id, DWORD state);

    void SetDocument(CGKQDocument* document) { m_document = document; }
    CGKQDocument* GetDocument() const { return m_document; }

    // The print font at the scale and the header's print height from the
    // number of rows the chosen items need.
    void ArrangePrintChildren(int scale) override;
    // Draws the rows inside the print rectangle.
    void DrawPrint(CDC* dc, CPrintInfo* info) override;

    // The document's 14 chosen items (1 printed), or null without a document.
    virtual const BYTE* GetPrintItemFlags();
    virtual CString GetPrintComment();

    // The rows to print, in the order they are drawn.
    std::vector<Row> BuildRows();
    // The text of every item (index 0..13) for the document.
    CString ItemValue(int item);
    // "start - end" of the printed range: the cursors in time order when the
    // print covers the span between them and both are set, else the file.
    CString PrintedRange();

    // The row height and the offsets of the ":" and of the value from a
    // column's left edge, before scaling, for this build's language.
    static int RowUnit();
    static int ColonOffset();
    static int ValueOffset();

private:
    CGKQDocument* m_document = nullptr;
    CGFont* m_printFont = nullptr;
};
