// Arbitrary search answers listed by the address-setting window's document:
// the rows' texts cut to their fields, the column sorts and the row orders,
// in the English or the Japanese build (first byte).
#include "addrel/CGAddrelDocument.h"

#include "platform/Flavour.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    kq::SetBuildFlavour(data[0] & 1 ? kq::BuildFlavour::Japanese : kq::BuildFlavour::English);
    ++data;
    --size;
    static CGAddrelDocument* document = new CGAddrelDocument(nullptr, 0, nullptr);
    UnitRecord* table = document->GetUnitTable();
    std::memset(table, 0, sizeof(UnitRecord) * kUnitTableSize);
    // Each record as received (network order), up to the table's size.
    size_t records = std::min<size_t>(size / sizeof(UnitRecord) + 1, kUnitTableSize);
    for (size_t i = 0; i < records; ++i) {
        size_t at = i * sizeof(UnitRecord);
        if (at >= size) break;
        std::memcpy(&table[i], data + at, std::min(size - at, sizeof(UnitRecord)));
        UnitRecordToHostOrder(&table[i]);
    }
    document->ListUnitTable();
    int count = document->GetRowCount();
    for (int row = 0; row < count; ++row)
        for (int column = 0; column < kListTextColumns; ++column)
            if (std::strlen(CGAddrelDocument::ColumnText(document->GetRow(row), column)) > 71)
                __builtin_trap();
    for (int column = 0; column < kListTextColumns; ++column)
        document->SortRowsBy(column, column & 1);
    document->CheckUnit(-1);
    return 0;
}
