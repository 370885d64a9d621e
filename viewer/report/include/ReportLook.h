// Sizes and colours shared by the report and manual-sample windows. The
// Japanese build draws with a smaller font: 12 instead of 14, rows of 16
// instead of 18 and 6 instead of 7 units per character.
#pragma once

#include "platform/Flavour.h"
#include "platform/WinTypes.h"

namespace reportlook {

inline int FontHeight() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}
inline int RowHeight() {
    return kq::IsJapaneseBuild() ? 16 : 18;
}
inline int CharWidth() {
    return kq::IsJapaneseBuild() ? 6 : 7;
}
// The width of a row-header column of n characters.
inline int ColumnWidth(int chars) {
    return chars * CharWidth() + 15;
}

constexpr COLORREF kBackground = PALETTERGB(252, 250, 244);
constexpr COLORREF kBarColour = PALETTERGB(232, 230, 225);
constexpr COLORREF kThumbColour = PALETTERGB(153, 153, 153);
constexpr COLORREF kHeaderFace = PALETTERGB(221, 227, 234);
constexpr COLORREF kSelectedRow = PALETTERGB(202, 202, 202);
constexpr COLORREF kCellFace = PALETTERGB(192, 192, 192);
constexpr COLORREF kCellShadow = PALETTERGB(94, 94, 94);
constexpr COLORREF kWhite = PALETTERGB(255, 255, 255);
constexpr COLORREF kBlack = PALETTERGB(0, 0, 0);
constexpr COLORREF kTabBackground = PALETTERGB(255, 198, 57);
constexpr COLORREF kTabOtherFace = PALETTERGB(232, 230, 225);
constexpr COLORREF kTabOutline = PALETTERGB(153, 153, 153);

constexpr int kBarLineStep = 14;
constexpr int kColumnHeaderHeight = 32;

} // namespace reportlook
