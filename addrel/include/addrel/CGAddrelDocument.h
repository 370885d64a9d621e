// The address-setting tool's gadget document: the answers of the last
// search, the units it lists (one UnitRow each, in display order), their
// sort orders, and the search, sort and display-check operations that the
// window's root calls. The root is a child of the document; the UDP object
// is found through the tool's root master.
#pragma once

#include "addrel/UnitDatagrams.h"
#include "gadget/GDocument.h"

class CGAddrelRoot;
class CGZrUdp;

// One listed unit; every text is NUL-terminated and cut to its field.
struct UnitRow {
    int inUse;
    int rowNumber; // position in arrival order among the listed units
    int unitIndex; // slot in the unit table
    char hostName[72];
    char serialText[10];
    char modelText[15];
    char versionText[7];
    char optionText[64];
    char macText[20];
    int dhcp;
    char addressText[16];
    char maskText[16];
    char gatewayText[16];
    int dnsAutomatic;
    char dnsServerTexts[2][16];
    char domain[72];
    char suffixes[2][72];
    int registerHostName;
};

// The six text columns of the list, in order.
constexpr int kListTextColumns = 6;
// The most units a search lists.
constexpr int kListRows = kUnitTableSize;

class CGAddrelDocument : public CGDocument {
    GADGET_DECLARE_CLASS()

public:
    CGAddrelDocument(CGCore* parent, int id, CGDocumentLink* document);
    ~CGAddrelDocument() override;

    // Clears the form, searches (busy box shown while it blocks when asked),
    // builds, sorts and lists the rows, and clears the selection.
    void SearchAndList(BOOL showBusyBox = TRUE);
    // Lists the unit table: builds and counts the rows, puts them in arrival
    // order and sorts every column's order.
    void ListUnitTable();
    // The rows of the listed units of the unit table; the last row number,
    // -1 for none.
    int BuildRows();
    // Counts the leading rows in use.
    void CountRows();
    int GetRowCount() const { return m_rowCount; }
    // The ascending order of every text column.
    void SortColumns();
    // Puts the rows in the column's order (0 ascending, 1 descending) and
    // keeps the selected unit selected.
    void SortRowsBy(int column, int direction);
    // The settings form shows the row, or is cleared for -1.
    void ShowRow(int row);
    // Makes the row's unit show CALL on its display; a row outside the
    // listed rows sends nothing.
    void CheckUnit(int row);
    // Copies the block into the row's unit record and sends it to the unit;
    // TRUE when stored. *code gets the request's result code, -1 for a row
    // outside the list.
    BOOL ApplySettings(int row, NetworkSettingsBlock* block, int* code);
    // Releases the row's unit; TRUE when the unit released it.
    BOOL ReleaseUnit(int row);

    const UnitRow& GetRow(int row) const { return m_rows[row]; }
    const UnitRow* GetRows() const { return m_rows; }
    // The text of a row's column (0 host name .. 5 MAC address).
    static const char* ColumnText(const UnitRow& row, int column);
    // The search answers in arrival order.
    UnitRecord* GetUnitTable() { return m_units; }

    CGAddrelRoot* GetRoot() const;
    CGZrUdp* GetUdp() const;

    // The pause after each display-pattern request (200 ms); tests replace it.
    using PauseFunction = void (*)(DWORD milliseconds);
    static PauseFunction SetCheckPause(PauseFunction pause);

private:
    void ClearTables();

    int m_rowCount = 0;
    UnitRow m_rows[kListRows];
    UnitRecord m_units[kUnitTableSize];
    int m_rowOrder[kListRows];
    int m_columnOrders[kListTextColumns][kListRows];
};

// Compares two texts as multibyte strings: byte by byte, a double-byte
// character of the Japanese build taken whole. Negative, 0 or positive.
int CompareMultibyteText(const char* a, const char* b);
// Copies at most size - 1 bytes of a text of at most `limit` bytes, not
// splitting a double-byte character, and ends it with NUL.
void CopyCutText(char* target, size_t size, const char* source, size_t limit);
