// Numbers drawn in the English programs' faces: every glyph keeps to its own
// advance, so that no column of pixels is inked by two neighbouring glyphs.
#include "GdiTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using kq::test::Canvas;

namespace {

// A pixel at least half covered by black text.
bool Inked(COLORREF c) {
    return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
}

std::set<int> InkedColumns(const Canvas& canvas) {
    std::set<int> columns;
    for (int x = 0; x < canvas.image.width(); ++x)
        for (int y = 0; y < canvas.image.height(); ++y)
            if (Inked(canvas.At(x, y))) {
                columns.insert(x);
                break;
            }
    return columns;
}

struct Face {
    const char* name;
    int height; // cell height, or negative for the character height
    int weight;
};

// The English viewer's faces: its gadgets' numbers and labels by cell
// height (14 for lists, sheets and the Control window, larger for titles),
// its dialogs in 9 points.
const Face kFaces[] = {
    {"Arial", 14, FW_NORMAL}, {"Arial", 14, FW_BOLD},    {"Arial", 16, FW_NORMAL},
    {"Arial", 18, FW_NORMAL}, {"Arial", -12, FW_NORMAL},
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Each glyph is drawn alone where the whole text places it; no column is
// inked by two glyphs, two digits side by side keep a blank column between
// them, and the text drawn in one call inks exactly the glyphs' columns.
TEST(GdiDigits, NoColumnIsInkedByTwoGlyphs) {
    for (const Face& face : kFaces) {
        for (const std::string text : {"3859000", "00:00:00.000", "0.5"}) {
            LOGFONT lf{};
            lf.lfHeight = face.height;
            lf.lfWeight = face.weight;
            lf.lfPitchAndFamily = 0x30;
            std::strncpy(lf.lfFaceName, face.name, LF_FACESIZE - 1);
            CFont font;
            font.CreateFontIndirect(&lf);
            const std::string where = std::string(face.name) + " " + std::to_string(face.height) +
                                      (face.weight == FW_BOLD ? " bold" : "") + " \"" + text + "\"";

            std::vector<std::set<int>> glyphs;
            for (size_t i = 0; i < text.size(); ++i) {
                Canvas canvas(200, 40);
                canvas.dc.SelectObject(&font);
                canvas.dc.SetBkMode(TRANSPARENT);
                canvas.dc.SetTextColor(RGB(0, 0, 0));
                const int x = 10 + canvas.dc.GetTextExtent(text.c_str(), static_cast<int>(i)).cx;
                canvas.dc.TextOut(x, 5, text.c_str() + i, 1);
                canvas.dc.SelectStockObject(SYSTEM_FONT);
                glyphs.push_back(InkedColumns(canvas));
                ASSERT_FALSE(glyphs.back().empty()) << where << " glyph " << i;
            }
            for (size_t i = 0; i < glyphs.size(); ++i)
                for (size_t j = i + 1; j < glyphs.size(); ++j)
                    for (int column : glyphs[i])
                        EXPECT_EQ(glyphs[j].count(column), 0u)
                            << where << ": glyphs " << i << " and " << j << " both ink column "
                            << column;
            for (size_t i = 0; i + 1 < glyphs.size(); ++i)
                if (IsDigit(text[i]) && IsDigit(text[i + 1])) {
                    EXPECT_LT(*glyphs[i].rbegin() + 1, *glyphs[i + 1].begin())
                        << where << ": digits " << i << " and " << i + 1 << " touch";
                }

            Canvas whole(200, 40);
            whole.dc.SelectObject(&font);
            whole.dc.SetBkMode(TRANSPARENT);
            whole.dc.SetTextColor(RGB(0, 0, 0));
            whole.dc.TextOut(10, 5, text.c_str(), static_cast<int>(text.size()));
            whole.dc.SelectStockObject(SYSTEM_FONT);
            whole.Dump("gdi-digits-" + std::to_string(face.height) + "-" + text);
            std::set<int> expected;
            for (const auto& g : glyphs)
                expected.insert(g.begin(), g.end());
            EXPECT_EQ(InkedColumns(whole), expected) << where;
        }
    }
}

} // namespace
