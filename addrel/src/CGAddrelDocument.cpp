/*
 * Finds units over UDP, lists them as rows of text and carries out the window's requests on a
 * chosen unit. A search fills m_units with raw records, BuildRows turns those of the unit family
 * into m_rows, and the root gadget shows the rows. Sorting moves the rows but leaves m_units
 * alone, so each row's unitIndex is the link back to the record that a check, apply or release
 * needs. The root and the UDP object are looked up in the gadget tree on every use, and either may
 * be missing.
 */
#include "addrel/CGAddrelDocument.h"

#include "addrel/AddrelIds.h"
#include "addrel/CGAddrelRoot.h"
#include "addrel/CGZrRootMaster.h"
#include "addrel/CGZrUdp.h"
#include "addrel/UnitTexts.h"

#include "platform/App.h"
#include "platform/Cursor.h"
#include "platform/Frame.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/View.h"

#include <cstring>
#include <utility>

GADGET_IMPLEMENT_CLASS(CGAddrelDocument, CGDocument);

namespace {
// The word CALL between two bars, moving across the unit's two digits:
// request i shows the pair (P[i], P[i + 1]).
constexpr BYTE kCallPatterns[10] = {0x00, 0x40, 0x40, 0x39, 0x77, 0x38, 0x38, 0x40, 0x40, 0x00};
// Request i reads patterns i and i + 1, so ten patterns allow nine requests: the last, i = 8,
// shows entries 8 and 9. One more would read past the table.
constexpr int kCheckRequests = 9;
constexpr DWORD kCheckPauseMs = 200;
constexpr DWORD kDisplayWord40 = 1;
constexpr DWORD kDisplayWord44 = 200;
// A set request waits up to this long for the unit's answer.
constexpr int kSetTimeoutSeconds = 3;

void SleepPause(DWORD milliseconds) {
    Sleep(milliseconds);
}
// One pause function serves all documents. It is never null, because SetCheckPause puts SleepPause
// back when given null.
CGAddrelDocument::PauseFunction g_checkPause = SleepPause;

bool InUnitFamily(DWORD modelCode) {
    return modelCode >= kUnitModelFirst && modelCode <= kUnitModelLast;
}

// The character at p as one value (a double-byte character whole) and the
// number of bytes it takes.
unsigned CharacterAt(const unsigned char* p, int* length) {
    // A lead byte right before the terminator counts as a single byte, so a caller stepping by the
    // length cannot jump over the end of the text.
    if (p[0] && IsDBCSLeadByte(p[0]) && p[1]) {
        *length = 2;
        return (unsigned(p[0]) << 8) | p[1];
    }
    *length = 1;
    return p[0];
}

} // namespace

// Orders by character value, not by language or case: "B" comes before "a", and "10" before "9".
// The shorter of two texts with the same beginning comes first, since its terminator compares as
// 0.
int CompareMultibyteText(const char* a, const char* b) {
    auto* p = reinterpret_cast<const unsigned char*>(a);
    auto* q = reinterpret_cast<const unsigned char*>(b);
    for (;;) {
        int lp = 0, lq = 0;
        unsigned cp = CharacterAt(p, &lp), cq = CharacterAt(q, &lq);
        if (cp != cq) return cp < cq ? -1 : 1;
        if (cp == 0) return 0;
        p += lp;
        q += lq;
    }
}

// size is the whole target including the terminator; limit is the most bytes read from source,
// which therefore needs no terminator within them.
void CopyCutText(char* target, size_t size, const char* source, size_t limit) {
    if (!target || size == 0) return;
    size_t length = source ? strnlen(source, limit) : 0;
    if (length > size - 1) length = size - 1;
    // Step whole characters so that a cut never leaves half a character.
    size_t at = 0;
    while (at < length) {
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(source[at])) ? 2 : 1;
        // With size 4 and a source of "ab" plus one double-byte character, length is 3. After "ab"
        // the next step would reach 4, so the loop stops and only "ab" is copied.
        if (at + step > length) break;
        at += step;
    }
    std::memcpy(target, source, at);
    target[at] = '\0';
}

// Returns the function used until now, so that a caller can put it back later.
CGAddrelDocument::PauseFunction CGAddrelDocument::SetCheckPause(PauseFunction pause) {
    PauseFunction previous = g_checkPause;
    g_checkPause = pause ? pause : SleepPause;
    return previous;
}

CGAddrelDocument::CGAddrelDocument(CGCore* parent, int id, CGDocumentLink* document)
    : CGDocument(parent, id, document) {
    ClearTables();
    // Between the short polls of every wait the windows repaint (the busy box
    // shows what is awaited); no input or timer is handled, so no second
    // exchange can start inside a wait.
    CGZrUdp::SetWaitSlice(kq::PumpPaintMessages);
}

CGAddrelDocument::~CGAddrelDocument() = default;

CGAddrelRoot* CGAddrelDocument::GetRoot() const {
    return static_cast<CGAddrelRoot*>(
        FindChildOfKind(GRECORD(CGAddrelRoot)));
}

CGZrUdp* CGAddrelDocument::GetUdp() const {
    auto* master = static_cast<CGZrRootMaster*>(
        const_cast<CGAddrelDocument*>(this)->FindAncestorOfKind(GRECORD(CGZrRootMaster)));
    return master ? master->GetUdp() : nullptr;
}

// Zero bytes mean empty in both tables: a header length of 0 marks a free unit slot and inUse 0 an
// unused row. In the order arrays 0 would be a real row, so they take -1.
void CGAddrelDocument::ClearTables() {
    std::memset(m_units, 0, sizeof m_units);
    std::memset(m_rows, 0, sizeof m_rows);
    for (int i = 0; i < kListRows; ++i) {
        m_rowOrder[i] = -1;
        for (auto& order : m_columnOrders)
            order[i] = -1;
    }
    m_rowCount = 0;
}

void CGAddrelDocument::SearchAndList(BOOL showBusyBox) {
    CGAddrelRoot* root = GetRoot();
    if (root) {
        // The cleared form and the busy box are on the screen before the
        // wait begins.
        root->ClearForm();
        root->Refresh();
        if (showBusyBox) root->ShowBusyBox(IDS_SEARCHING);
    }
    // Windows repaint during the wait, and the root's Draw asks for the row count. With the tables
    // emptied first it finds no rows instead of those of the last search.
    ClearTables();
    if (CGZrUdp* udp = GetUdp()) {
        if (root) root->SetCursor(IDC_WAIT);
        udp->SearchUnits(m_units);
        if (root) root->SetCursor(IDC_ARROW);
    }
    // Runs even when there was no UDP object, so the list then comes out empty. Without a root the
    // tables are still built and only the display is left out.
    ListUnitTable();
    if (!root) return;
    root->FillList(m_rows);
    if (showBusyBox) root->HideBusyBox();
    root->ClearSelection();
    root->Refresh();
}

// The order matters: CountRows needs the rows, and SortColumns needs both the count and column
// orders that start as 0, 1, 2 and so on.
void CGAddrelDocument::ListUnitTable() {
    std::memset(m_rows, 0, sizeof m_rows);
    BuildRows();
    CountRows();
    for (int i = 0; i < kListRows; ++i) {
        m_rowOrder[i] = i;
        for (auto& order : m_columnOrders)
            order[i] = i;
    }
    SortColumns();
}

// Packs the accepted units into rows without gaps: units in slots 0, 2 and 5 become rows 0, 1 and
// 2 with unitIndex 0, 2 and 5. Returns the index of the last row, -1 when there is none.
int CGAddrelDocument::BuildRows() {
    int count = 0;
    for (int slot = 0; slot < kUnitTableSize && count < kListRows; ++slot) {
        const UnitRecord& unit = m_units[slot];
        if (unit.header.length == 0 || !InUnitFamily(unit.modelCode)) continue;
        UnitRow& row = m_rows[count];
        std::memset(&row, 0, sizeof row);
        row.inUse = 1;
        // The arrival number travels with the row through every sort, and the column orders refer
        // to it.
        row.rowNumber = count;
        row.unitIndex = slot;
        const NetworkSettingsBlock& block = unit.settings;
        // The wire's texts need not end inside their fields.
        CopyCutText(row.hostName, sizeof row.hostName, block.hostName, sizeof block.hostName);
        SerialNumberText(unit.serialNumber, row.serialText, sizeof row.serialText);
        ModelText(unit.modelCode, row.modelText, sizeof row.modelText);
        FirmwareText(unit.firmwareVersion, row.versionText, sizeof row.versionText);
        OptionText(unit.optionBits, row.optionText, sizeof row.optionText);
        MacAddressText(unit.macAddress, row.macText, sizeof row.macText);
        row.dhcp = static_cast<int>(block.dhcp);
        AddressText(block.address, row.addressText, sizeof row.addressText);
        AddressText(block.mask, row.maskText, sizeof row.maskText);
        AddressText(block.gateway, row.gatewayText, sizeof row.gatewayText);
        row.dnsAutomatic = static_cast<int>(block.dnsAutomatic);
        for (int i = 0; i < 2; ++i) {
            AddressText(block.dnsServers[i], row.dnsServerTexts[i], sizeof row.dnsServerTexts[i]);
            CopyCutText(row.suffixes[i], sizeof row.suffixes[i], block.suffixes[i],
                        sizeof block.suffixes[i]);
        }
        CopyCutText(row.domain, sizeof row.domain, block.domain, sizeof block.domain);
        row.registerHostName = static_cast<int>(block.registerHostName);
        ++count;
    }
    return count - 1;
}

void CGAddrelDocument::CountRows() {
    int count = 0;
    while (count < kListRows && m_rows[count].inUse)
        ++count;
    m_rowCount = count;
}

// The numbering must match the titles and widths in the root, which passes its own column index
// here.
const char* CGAddrelDocument::ColumnText(const UnitRow& row, int column) {
    switch (column) {
    case 0: return row.hostName;
    case 1: return row.serialText;
    case 2: return row.modelText;
    case 3: return row.versionText;
    case 4: return row.optionText;
    case 5: return row.macText;
    default: return "";
    }
}

// An exchange sort: each later entry that is smaller than the one now at p
// takes its place, so equal texts keep their arrival order relation as the
// exchanges leave it.
void CGAddrelDocument::SortColumns() {
    // The rows are still in arrival order here, so row number = position.
    for (int column = 0; column < kListTextColumns; ++column) {
        int* order = m_columnOrders[column];
        // With the texts C, A, B the order 0, 1, 2 becomes 1, 0, 2 after the first pass and 1, 2,
        // 0 after the second. Only the numbers move; the rows stay where they are.
        for (int p = 0; p + 1 < m_rowCount; ++p)
            for (int q = p + 1; q < m_rowCount; ++q)
                if (CompareMultibyteText(ColumnText(m_rows[order[q]], column),
                                         ColumnText(m_rows[order[p]], column)) < 0)
                    std::swap(order[p], order[q]);
    }
}

// Puts the rows in the order prepared for one column, forwards for direction 0 and reversed
// otherwise. The selection follows the unit, not the position: the unit index is noted before the
// move and looked up again afterwards.
void CGAddrelDocument::SortRowsBy(int column, int direction) {
    if (column < 0 || column >= kListTextColumns) return;
    CGAddrelRoot* root = GetRoot();
    int selected = root ? root->GetSelectedRow() : -1;
    int selectedUnit = selected >= 0 && selected < m_rowCount ? m_rows[selected].unitIndex : -1;

    const int* order = m_columnOrders[column];
    // For three rows with the order 1, 2, 0 the reversed list is 0, 2, 1.
    for (int i = 0; i < m_rowCount; ++i)
        m_rowOrder[i] = direction == 0 ? order[i] : order[m_rowCount - 1 - i];
    // The column orders hold row numbers: place each row by its number.
    static UnitRow byNumber[kListRows];
    // An earlier sort may have left the rows in any order, so they are first copied out by arrival
    // number. Moving them directly within m_rows would overwrite rows still to be placed.
    for (int i = 0; i < m_rowCount; ++i)
        byNumber[m_rows[i].rowNumber] = m_rows[i];
    for (int i = 0; i < m_rowCount; ++i)
        m_rows[i] = byNumber[m_rowOrder[i]];

    if (!root) return;
    root->FillList(m_rows);
    if (selectedUnit < 0) return;
    for (int i = 0; i < m_rowCount; ++i)
        if (m_rows[i].unitIndex == selectedUnit) {
            root->SelectRow(i);
            break;
        }
}

void CGAddrelDocument::ShowRow(int row) {
    CGAddrelRoot* root = GetRoot();
    if (!root) return;
    if (row == -1)
        root->ClearForm();
    else
        root->ShowUnitSettings(row);
}

// Blocks the caller for nine exchanges with a 200 ms pause after each, at least 1.8 seconds with
// the default pause. The answers are not examined, so a request without one does not stop the
// sequence.
void CGAddrelDocument::CheckUnit(int row) {
    // A current row of -1 (nothing chosen since the last search) is refused
    // as well as one beyond the rows.
    if (row < 0 || row >= m_rowCount) return;
    CGZrUdp* udp = GetUdp();
    if (!udp) return;
    const UnitRecord& unit = m_units[m_rows[row].unitIndex];
    // The 64-bit serial number goes out as two words: 0x0000000123456789 gives low 0x23456789 and
    // high 0x00000001.
    DWORD low = static_cast<DWORD>(unit.serialNumber & 0xFFFFFFFF);
    DWORD high = static_cast<DWORD>(unit.serialNumber >> 32);
    CGAddrelRoot* root = GetRoot();
    if (root) root->SetCursor(IDC_WAIT);
    for (int i = 0; i < kCheckRequests; ++i) {
        BYTE echo[2] = {0, 0};
        udp->ShowSegmentPattern(low, high, unit.macAddress, kDisplayWord44, kDisplayWord40,
                                &kCallPatterns[i], echo);
        g_checkPause(kCheckPauseMs);
    }
    if (root) root->SetCursor(IDC_ARROW);
}

// Returns TRUE only for kUdpDone; code receives the exact result, or -1 when the row, block or UDP
// object is missing and nothing was sent.
BOOL CGAddrelDocument::ApplySettings(int row, NetworkSettingsBlock* block, int* code) {
    int result = -1;
    CGZrUdp* udp = GetUdp();
    if (row >= 0 && row < m_rowCount && block && udp) {
        UnitRecord& unit = m_units[m_rows[row].unitIndex];
        // Only the unit record takes the new block. The row keeps the texts of the last search,
        // which is what the form shows again after Cancel.
        unit.settings = *block;
        // The form leaves the length at 0, so it has to be filled in before the block is sent.
        unit.settings.length = sizeof(NetworkSettingsBlock);
        CGAddrelRoot* root = GetRoot();
        if (root) root->SetCursor(IDC_WAIT);
        result = udp->SetNetworkConfig(unit.recordWord,
                                       static_cast<DWORD>(unit.serialNumber & 0xFFFFFFFF),
                                       static_cast<DWORD>(unit.serialNumber >> 32),
                                       unit.macAddress, &unit.settings, kSetTimeoutSeconds,
                                       nullptr);
        if (root) root->SetCursor(IDC_ARROW);
    }
    if (code) *code = result;
    return result == kUdpDone;
}

BOOL CGAddrelDocument::ReleaseUnit(int row) {
    if (row < 0 || row >= m_rowCount) return FALSE;
    CGZrUdp* udp = GetUdp();
    if (!udp) return FALSE;
    const UnitRecord& unit = m_units[m_rows[row].unitIndex];
    CGAddrelRoot* root = GetRoot();
    if (root) root->SetCursor(IDC_WAIT);
    int result = udp->ReleaseNetworkConfig(unit.recordWord,
                                           static_cast<DWORD>(unit.serialNumber & 0xFFFFFFFF),
                                           static_cast<DWORD>(unit.serialNumber >> 32),
                                           unit.macAddress);
    if (root) root->SetCursor(IDC_ARROW);
    return result == kUdpDone;
}
