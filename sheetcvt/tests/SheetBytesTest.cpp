// The worksheet and workbook bytes of sheets written the way the conversion
// writes them (wide blocks of numbers and time labels in row order), and of
// sheets written in other orders, stay exactly as they were: each file's
// FNV-1a hash is kept below. A change of any byte shows here; the formats'
// own tests say which byte is right.
#include "SheetTestSupport.h"

#include "platform/Flavour.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace sheetcvt::test {
namespace {

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325u;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3u;
    }
    return h;
}

std::string Hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

// How the cells of a sheet reach the writer.
enum class Order {
    RowBlocks,   // blocks of rows, top to bottom (the conversion's way)
    SingleCells, // one call per cell in row order
    Transposed,  // one call per cell, column by column (every cell late)
    Scattered,   // blocks of rows bottom to top, the heading last
};

struct Case {
    const char* name;
    int32_t type;
    int32_t rows, columns;
    Order order;
    kq::BuildFlavour flavour;
    const char* hash;
};

// Row 0 holds headings (one long, one empty, one in the code page's upper
// half); every other row a time label, then numbers in fixed and exponent
// forms with digits that run over and past their ranges.
std::vector<std::string> Texts(int32_t rows, int32_t columns, kq::BuildFlavour flavour) {
    std::vector<std::string> texts(static_cast<size_t>(rows) * columns);
    for (int32_t c = 0; c < columns; ++c) {
        std::string& t = texts[static_cast<size_t>(c)];
        if (c == 1)
            t = std::string(300, 'L');
        else if (c == 2)
            t = "";
        else if (c == 3)
            t = flavour == kq::BuildFlavour::Japanese ? "\x93\xfa\x96\x7b ch" : "caf\xe9 \x80";
        else
            t = "CH" + std::to_string(c);
    }
    for (int32_t r = 1; r < rows; ++r) {
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", r / 3600 % 24, r / 60 % 60, r % 60);
        texts[static_cast<size_t>(r) * columns] = clock;
    }
    return texts;
}

SheetcvtCell CellAt(int32_t r, int32_t c, const std::vector<std::string>& texts, int32_t columns) {
    SheetcvtCell cell{};
    if (r == 0 || c == 0) {
        cell.kind = SHEETCVT_CELL_STRING;
        cell.u.text = texts[static_cast<size_t>(r) * columns + c].c_str();
        return cell;
    }
    cell.kind = c % 3 == 0 ? SHEETCVT_CELL_EXP : SHEETCVT_CELL_DOUBLE;
    cell.digits = (r + c) % 20 - 2;
    cell.u.value = (r * 37 + c * 11) % 1000 * (c % 2 ? -0.125 : 3.0517578125e-5) + r * 1e-3;
    return cell;
}

int32_t WriteOne(int16_t h, int32_t r, int32_t c, const SheetcvtCell& cell) {
    switch (cell.kind) {
    case SHEETCVT_CELL_STRING:
        return FCvtWriteString(h, r, c, cell.u.text);
    case SHEETCVT_CELL_DOUBLE:
        return FCvtWriteDouble(h, r, c, cell.u.value, cell.digits);
    default:
        return FCvtWriteExp(h, r, c, cell.u.value, cell.digits);
    }
}

int32_t WriteRows(int16_t h, int32_t first, int32_t count, int32_t columns,
                  const std::vector<std::string>& texts) {
    std::vector<SheetcvtCell> cells;
    cells.reserve(static_cast<size_t>(count) * columns);
    for (int32_t r = first; r < first + count; ++r)
        for (int32_t c = 0; c < columns; ++c)
            cells.push_back(CellAt(r, c, texts, columns));
    return FCvtWriteCells(h, first, 0, count, columns, cells.data());
}

std::string WriteSheet(const std::string& path, const Case& k) {
    kq::SetBuildFlavour(k.flavour);
    const std::vector<std::string> texts = Texts(k.rows, k.columns, k.flavour);
    int16_t h = FCvtOpen(path.c_str(), k.type);
    EXPECT_GT(h, 0);
    EXPECT_EQ(FCvtInit(h, 0, 0, k.rows, k.columns), 0);
    constexpr int32_t kBlockRows = 700;
    switch (k.order) {
    case Order::RowBlocks:
        EXPECT_EQ(WriteRows(h, 0, 1, k.columns, texts), 0);
        for (int32_t r = 1; r < k.rows; r += kBlockRows)
            EXPECT_EQ(WriteRows(h, r, std::min(kBlockRows, k.rows - r), k.columns, texts), 0);
        break;
    case Order::SingleCells:
        for (int32_t r = 0; r < k.rows; ++r)
            for (int32_t c = 0; c < k.columns; ++c)
                EXPECT_EQ(WriteOne(h, r, c, CellAt(r, c, texts, k.columns)), 0);
        break;
    case Order::Transposed:
        for (int32_t c = 0; c < k.columns; ++c)
            for (int32_t r = 0; r < k.rows; ++r)
                EXPECT_EQ(WriteOne(h, r, c, CellAt(r, c, texts, k.columns)), 0);
        break;
    case Order::Scattered:
        for (int32_t end = k.rows; end > 1; end -= kBlockRows) {
            const int32_t first = std::max(1, end - kBlockRows);
            EXPECT_EQ(WriteRows(h, first, end - first, k.columns, texts), 0);
        }
        EXPECT_EQ(WriteRows(h, 0, 1, k.columns, texts), 0);
        break;
    }
    EXPECT_EQ(FCvtClose(h), 0);
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    return ReadBytes(path);
}

void PrintTo(const Case& k, std::ostream* os) {
    *os << k.name;
}

class SheetBytesTest : public testing::TestWithParam<Case> {};

TEST_P(SheetBytesTest, BytesAreUnchanged) {
    const Case& k = GetParam();
    TempFolder folder;
    const std::string bytes = WriteSheet(folder.File(k.name), k);
    EXPECT_EQ(Hex(Fnv1a(bytes)), k.hash) << k.name << ": " << bytes.size() << " bytes";
}

// The EXCEL sheet of 20000 rows is large enough for the compound file to
// list its FAT sectors in a DIFAT sector.
const Case kCases[] = {
    {"lotus_blocks", SHEETCVT_LOTUS, 8192, 37, Order::RowBlocks, kq::BuildFlavour::English,
     "508c0870338dec62"},
    {"lotus_cells", SHEETCVT_LOTUS, 300, 9, Order::SingleCells, kq::BuildFlavour::English,
     "0e89255533c1f54c"},
    {"lotus_transposed", SHEETCVT_LOTUS, 300, 9, Order::Transposed, kq::BuildFlavour::English,
     "0e89255533c1f54c"},
    {"lotus_scattered_j", SHEETCVT_LOTUS_J, 3000, 12, Order::Scattered, kq::BuildFlavour::Japanese,
     "174fc5410411c3dc"},
    {"excel_blocks", SHEETCVT_EXCEL, 20000, 37, Order::RowBlocks, kq::BuildFlavour::English,
     "a8edecfba2a0700f"},
    {"excel_small", SHEETCVT_EXCEL, 12, 5, Order::RowBlocks, kq::BuildFlavour::English,
     "59767ced598a086d"},
    {"excel_cells", SHEETCVT_EXCEL, 300, 9, Order::SingleCells, kq::BuildFlavour::English,
     "e9cf664c6999773e"},
    {"excel_transposed", SHEETCVT_EXCEL, 300, 9, Order::Transposed, kq::BuildFlavour::English,
     "e9cf664c6999773e"},
    {"excel_scattered_j", SHEETCVT_EXCEL, 3000, 12, Order::Scattered, kq::BuildFlavour::Japanese,
     "38e71cd4b576c75d"},
};

INSTANTIATE_TEST_SUITE_P(Sheets, SheetBytesTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace sheetcvt::test
