// Sheet columns: CGSheetGadget is the base of every sheet part and finds
// the enclosing sheet; CGSheetArray is the base of every column and of the
// row-header strips. A column is as wide as itself and as tall as all rows
// together, lies in the sheet's screen, keeps one state per row (when asked
// to), its title and fonts, maps the single-value operations onto the
// current row, moves the in-place editor from row to row and gives the
// cell kinds their drawing, hit-testing and printing steps.
//
// Cell kinds that keep their own per-row arrays size them with the column's
// capacity and change them in their overrides of InsertRows, DeleteRows and
// SetRowCount before calling the base (which then updates the row count
// and the capacity); the row-entry helpers below do the array work. When a
// helper answers false the override returns without calling the base, so
// the row count never outgrows an array.
#pragma once

#include "gadget/GSheet.h"

#include <new>
#include <utility>

class CGFont;

class CGSheetGadget : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGSheetGadget(CGCore* parent, int id, DWORD state, int x, int y, int width, int height);

    // The nearest ancestor (or itself) that is a sheet, else null.
    virtual CGSheet* GetSheet();
};

class CGSheetArray : public CGSheetGadget {
    GADGET_DECLARE_CLASS()

public:
    // A column at (0, 0) of the given width and height 0; the row count and
    // capacity come from the enclosing sheet. A null title is empty.
    CGSheetArray(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                 int fontHeight, const char* title);
    // The same with the title loaded from the string table.
    CGSheetArray(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                 int fontHeight, UINT titleId);
    ~CGSheetArray() override;

    // The sheet's values (the column's own row count without a sheet).
    int GetRowHeight();
    int GetRowCount();
    int GetCurrentRow();
    void SetCurrentRow(int row);
    // A selection exists and row lies between anchor and end (either order).
    BOOL IsRowSelected(int row);
    // A selection exists and row is its anchor or its end.
    BOOL IsSelectionEnd(int row);
    // The rows the screen shows (first > last when none); nothing is set
    // without a screen.
    void GetVisibleRows(int& first, int& last);
    // The rows of the current print page; with the root's print option
    // only up to the end of the selection.
    void GetVisibleRowsPrint(int& first, int& last);
    void SetTitleButton(int flag) { m_titleButton = flag; }
    int GetTitleButton() const { return m_titleButton; }
    const CString& GetTitle() const { return m_title; }
    // The column's focus token (GTextEdit.h): kinds that can take the focus
    // answer it from FocusFirst and FocusLast.
    int GetFocusToken() const { return m_focusToken; }

    // Row operations; rows outside 0 .. row count - 1 are ignored. The
    // value operations do nothing here; the cell kinds fill them.
    virtual void SetRowTextFromResource(int row, UINT stringId);
    virtual void SetRowText(int row, const char* text) {}
    virtual void GetRowText(int row, CString& text) {}
    virtual void GetRowValueText(int row, CString& text) {}
    virtual void SetRowPrecision(int row, int decimals) {}
    virtual void SetRowExponent(int row, int flag) {}
    virtual void SetRowState(int row, DWORD state);
    virtual void SetRowInt(int row, int value) {}
    virtual void SetRowDouble(int row, double value) {}
    virtual void SetRowValueText(int row, const char* text) {}
    virtual void SetRowLimits(int row, double lower, double upper) {}
    virtual void ReservedRowSlot1() {}
    // 0 outside the range; the own state ANDed with the row's entry.
    virtual DWORD GetRowState(int row);
    virtual DWORD GetOwnState();
    // 0 outside the range; the own state ANDed with the ancestors' (or, for
    // a sub-column, the group column's state of that row) and the row's
    // entry.
    virtual DWORD GetEffectiveRowState(int row);
    virtual DWORD GetEffectiveState();
    virtual BOOL IsRowStateSet(int row, DWORD mask);
    virtual BOOL IsStateSet(DWORD mask);
    virtual int GetRowDouble(int row, double& value) { return 3; }
    virtual int GetRowInt(int row, int& value) { return 3; }
    // The column font when the title fits, else a font sized to fit.
    virtual CGFont* FitTitleFont(CDC* dc);
    // at < 0 (or past the end) appends; new rows get state 3. Answers the
    // new row count.
    virtual int InsertRows(int at, int n);
    // Closes rows at .. at + n - 1; refused (count unchanged) unless they
    // all exist. Answers the row count.
    virtual int DeleteRows(int at, int n);
    // Scrolls the screen so that the row's cell is in view (only
    // horizontally for a negative row) and brings the bars in line.
    virtual void ScrollRowIntoView(int row);
    virtual void DrawTitle(CDC* dc, int top, int bottom);
    virtual void DrawTitlePressed(CDC* dc, int top, int bottom);
    virtual void DrawRow(CDC* dc, int row) {}
    // Copies the row's clipped rectangle from the back buffer to the window.
    virtual void BlitRow(int row);
    // The row's cell in root coordinates.
    virtual void GetRowRect(int row, CRect& rect);
    virtual void ReservedRowSlot2() {}
    virtual void SetAllRowDoubles(double value);
    virtual void SetAllRowInts(int value);
    virtual void SetAllRowTexts(const char* text);
    virtual void SetAllRowTextsFromResource(UINT stringId);
    // A negative count is refused. Above the capacity every row's state
    // becomes 3.
    virtual void SetRowCount(int n);
    virtual void SetAllRowStates(DWORD state);
    virtual void ReservedRowSlot3() {}
    virtual void ReservedRowSlot4() {}
    virtual int GetTitleLineCount();
    // The next (previous) row with state 3, wrapping once; the current row
    // when none is active.
    virtual int NextActiveRow();
    virtual int PreviousActiveRow();
    virtual COLORREF GetCellTextColour();
    // The nearest enclosing sheet screen.
    virtual CGSheetScreen* GetScreen();
    // The point in the parent's coordinates; -1 outside the column or the
    // rows.
    virtual int RowAtPoint(int x, int y);
    virtual void GetRowClipRect(int row, CRect& rect);
    virtual void DrawTitleCell(CDC* dc, int left, int top, int right, int bottom, int pressed,
                               CGFont* font, const char* text);
    virtual CGFont* FitPrintTitleFont(CDC* dc);
    virtual void PrintTitle(CDC* dc, int top, int bottom);
    virtual void GetPrintRowRect(int row, CRect& rect);
    virtual BOOL IsInPrintPage();
    virtual int GetPrintRowHeight();

    int SetState(DWORD state) override;
    void ArrangeTree() override;
    void SetDoubleValue(double value) override;
    void SetIntValue(int value) override;
    void SetValueText(const char* text) override;
    void SetPrecision(int digits) override;
    void SetExponentFormat(int flag) override;
    // 3 when the current row is outside the rows (the output untouched).
    int GetDoubleValue(double& value) override;
    int GetIntValue(int& value) override;
    void GetValueText(CString& text) override;
    CGFont* GetFont(int index) override { return m_font; }
    void SetText(const char* text) override;
    void SetTextFromResource(UINT stringId) override;
    void GetText(CString& text) override { text = m_title; }
    int TakeFocus(int argument) override;
    void Update(int endCode) override;
    // Opens the root's editor over the current row; nothing when the
    // current row is outside the rows.
    void BeginEdit() override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void ArrangePrintTree(int scale) override;
    void ArrangePrintChildren(int scale) override;

    // Row-entry helpers for per-row arrays of `capacity` slots holding
    // `count` rows. Each answers false and leaves the array as it was when
    // a new array cannot be had (the out-of-memory message is shown).
    // Opens n entries at `at` (appends when at < 0 or past the end), filled
    // with `fill`; grows the array to the new count when it is too small
    // (an array is always at least `capacity` long).
    template <typename T>
    static bool InsertRowEntries(T*& array, int count, int capacity, int at, int n, const T& fill);
    // Closes entries at .. at + n - 1 (the caller has checked them).
    template <typename T> static void DeleteRowEntries(T* array, int count, int at, int n);
    // Above the capacity (or without an array) a new array of the larger of
    // n and the capacity, all `fill`; otherwise the entries stay.
    template <typename T>
    static bool ResizeRowEntries(T*& array, int capacity, int n, const T& fill);

    DWORD* m_rowStates = nullptr;
    int m_perRowStates;
    int m_titleButton = 0;
    int m_fontHeight;
    CGFont* m_font = nullptr;
    CString m_title;
    int m_rowCount = 0;
    int m_capacity = 0;
    int m_frameWidth;
    CGFont* m_printFont = nullptr;

protected:
    // Whether a row index addresses one of the column's own rows.
    bool HasRow(int row) const { return row >= 0 && row < m_rowCount; }
    // The insertion point of InsertRows: at < 0 or past the end appends.
    int InsertionPoint(int at) const { return at < 0 || at > m_rowCount ? m_rowCount : at; }
    bool CanDeleteRows(int at, int n) const {
        return n > 0 && at >= 0 && static_cast<long long>(at) + n <= m_rowCount;
    }
    // Hands editing to the gadget a focus move named.
    void PassEditingTo(int token);
    // The title cell's font of a height: the column font's face.
    static CGFont* TitleFontOfHeight(int height);

    int m_focusToken = 0;

private:
    void Construct(int perRowStates);
};

// ---- Row-entry helpers ------------------------------------------------------------------

template <typename T>
bool CGSheetArray::InsertRowEntries(T*& array, int count, int capacity, int at, int n,
                                    const T& fill) {
    if (n <= 0) return true;
    if (at < 0 || at > count) at = count;
    long long total = static_cast<long long>(count) + n;
    if (total > 0x7FFFFFFF) return false;
    int newCount = static_cast<int>(total);
    if (newCount > capacity || !array) {
        int length = newCount > capacity ? newCount : capacity;
        T* grown = CheckAlloc(new (std::nothrow) T[length], "InsertRows()");
        if (!grown) return false;
        for (int i = 0; array && i < at; ++i)
            grown[i] = std::move(array[i]);
        for (int i = at; array && i < count; ++i)
            grown[i + n] = std::move(array[i]);
        for (int i = at; i < at + n; ++i)
            grown[i] = fill;
        delete[] array;
        array = grown;
        return true;
    }
    for (int i = count - 1; i >= at; --i)
        array[i + n] = std::move(array[i]);
    for (int i = at; i < at + n; ++i)
        array[i] = fill;
    return true;
}

template <typename T> void CGSheetArray::DeleteRowEntries(T* array, int count, int at, int n) {
    if (!array || n <= 0 || at < 0 || static_cast<long long>(at) + n > count) return;
    for (int i = at; i + n < count; ++i)
        array[i] = std::move(array[i + n]);
}

template <typename T>
bool CGSheetArray::ResizeRowEntries(T*& array, int capacity, int n, const T& fill) {
    if (n <= capacity && array) return true;
    int length = n > capacity ? n : capacity;
    if (length <= 0) return true;
    T* fresh = CheckAlloc(new (std::nothrow) T[length], "SetRowCount()");
    if (!fresh) return false;
    for (int i = 0; i < length; ++i)
        fresh[i] = fill;
    delete[] array;
    array = fresh;
    return true;
}
