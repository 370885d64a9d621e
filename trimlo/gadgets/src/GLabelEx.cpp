#include "calgadget/GLabelEx.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

GADGET_IMPLEMENT_CLASS(CGLabelEx, CGLabel);

CGLabelEx::CGLabelEx(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int backgroundFlag, COLORREF backgroundColour, int alignment,
                     COLORREF textColour, int fontHeight, int fontFlags, const char* text,
                     int frameWidth, COLORREF frameColour, int lineHeight)
    : CGLabel(parent, id, state, x, y, width, height, backgroundFlag, backgroundColour, alignment,
              textColour, fontHeight, fontFlags, text),
      m_lineHeight(lineHeight), m_frameWidth(frameWidth), m_frameColour(frameColour) {}

CGLabelEx::CGLabelEx(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int backgroundFlag, COLORREF backgroundColour, int alignment,
                     COLORREF textColour, int fontHeight, int fontFlags, UINT textId,
                     int frameWidth, COLORREF frameColour, int lineHeight)
    : CGLabel(parent, id, state, x, y, width, height, backgroundFlag, backgroundColour, alignment,
              textColour, fontHeight, fontFlags, textId),
      m_lineHeight(lineHeight), m_frameWidth(frameWidth), m_frameColour(frameColour) {}

namespace {

// Characters no line may start with (closing brackets and punctuation,
// small kana, prolonged sound and iteration marks), as code page 932 bytes:
// the double-byte ones by their two bytes, then the single-byte ones.
constexpr unsigned short kNoLineStartDouble[] = {
    0x8141, 0x8142, 0x8143, 0x8144, 0x8145, 0x8146, 0x8147, 0x8148, 0x8149, 0x8152, 0x8153,
    0x8154, 0x8155, 0x8158, 0x815B, 0x8160, 0x8163, 0x8166, 0x8168, 0x816A, 0x816C, 0x816E,
    0x8170, 0x8172, 0x8174, 0x8176, 0x8178, 0x817A, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7,
    0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362,
    0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396};
// ASCII closers and punctuation, and the half-width katakana forms of the
// ideographic full stop, closing bracket, comma, middle dot, small kana,
// prolonged sound mark and sound marks.
constexpr unsigned char kNoLineStartSingle[] = {
    ')', ']', '}', ',', '.', '!', '?', ':', ';', 0xA1, 0xA3, 0xA4, 0xA5, 0xA7, 0xA8,
    0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xDE, 0xDF};

// The length of the character at `at`: 2 for a lead byte with its trail.
size_t CharLength(const std::string& s, size_t at) {
    return IsDBCSLeadByte(static_cast<BYTE>(s[at])) && at + 1 < s.size() ? 2 : 1;
}

bool MayNotStartALine(const std::string& s, size_t at) {
    if (at >= s.size()) return false;
    const BYTE first = static_cast<BYTE>(s[at]);
    if (CharLength(s, at) == 2) {
        const unsigned short code =
            static_cast<unsigned short>(first << 8 | static_cast<BYTE>(s[at + 1]));
        return std::find(std::begin(kNoLineStartDouble), std::end(kNoLineStartDouble), code) !=
               std::end(kNoLineStartDouble);
    }
    return std::find(std::begin(kNoLineStartSingle), std::end(kNoLineStartSingle), first) !=
           std::end(kNoLineStartSingle);
}

// Moves a break at `taken` (a character boundary inside s) back until the
// next line does not start with a character that may not start a line;
// the break stays where it was when no earlier one would do. Characters are
// walked from the start, so that a trail byte is never taken for one.
size_t KeepLineStartsClean(const std::string& s, size_t taken) {
    if (!MayNotStartALine(s, taken)) return taken;
    std::vector<size_t> starts;
    for (size_t at = 0; at < taken; at += CharLength(s, at))
        starts.push_back(at);
    for (size_t i = starts.size(); i-- > 1;)
        if (!MayNotStartALine(s, starts[i])) return starts[i];
    return taken;
}

// True where a cut at `at` (a character boundary) would split a word of
// single-byte letters or digits in two. Characters are walked from the
// start, so that a trail byte is never taken for a letter.
bool SplitsAWord(const std::string& s, size_t at) {
    if (at == 0 || at >= s.size()) return false;
    size_t previous = 0;
    for (size_t i = 0; i < at; i += CharLength(s, i))
        previous = i;
    auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    return previous == at - 1 && letter(s[previous]) && CharLength(s, at) == 1 && letter(s[at]);
}

// The last space before `taken` at which a line may break instead of inside
// a word, or npos. Characters are walked from the start, so that a trail
// byte is never taken for a space.
size_t LastSpaceBefore(const std::string& s, size_t taken) {
    size_t space = std::string::npos;
    for (size_t at = 0; at < taken; at += CharLength(s, at))
        if (s[at] == ' ' && at > 0) space = at;
    return space;
}

} // namespace

std::vector<CString> CGLabelEx::BreakLines(CDC* dc, int width, const CString& text) {
    std::vector<CString> lines;
    std::string rest = text.str();
    while (!rest.empty()) {
        size_t feed = rest.find('\n');
        CString line(rest.substr(0, feed));
        FitTextToWidth(dc, width, line);
        size_t taken = static_cast<size_t>(line.GetLength());
        // A line cut short of its end breaks where the next line does not
        // begin with closing punctuation (Japanese line-breaking rules).
        const size_t end = feed == std::string::npos ? rest.size() : feed;
        if (taken > 0 && taken < end) {
            const size_t clean = KeepLineStartsClean(rest.substr(0, end), taken);
            if (clean != taken) {
                taken = clean;
                line = CString(rest.substr(0, taken));
            }
        }
        // A line cut inside a word of Latin letters breaks at the space before
        // that word instead, so no word is split over two lines; the space a
        // line breaks at starts neither line.
        bool dropSpace = taken > 0 && taken < end && rest[taken] == ' ';
        if (taken > 0 && taken < end && SplitsAWord(rest, taken)) {
            const size_t space = LastSpaceBefore(rest, taken);
            if (space != std::string::npos) {
                taken = space;
                line = CString(rest.substr(0, taken));
                dropSpace = true;
            }
        }
        // A box narrower than one character still shows one per line, so
        // the text always shrinks.
        if (taken == 0 && feed != 0) {
            taken = IsDBCSLeadByte(static_cast<BYTE>(rest[0])) && rest.size() > 1 ? 2 : 1;
            line = CString(rest.substr(0, taken));
        }
        lines.push_back(line);
        rest.erase(0, taken + (dropSpace ? 1 : 0));
        if (!rest.empty() && rest[0] == '\n') rest.erase(0, 1);
    }
    return lines;
}

void CGLabelEx::Draw(CDC* dc) {
    if (!dc || !HasEffectiveState(GS_VISIBLE)) return;
    CRect r;
    GetRectInRoot(r);
    if (m_backgroundFlag) dc->FillSolidRect(&r, m_backgroundColour);
    if (m_frameWidth > 0)
        Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, m_frameWidth, m_frameColour,
                    m_frameColour);
    if (!m_font) return;
    r.DeflateRect(m_frameWidth, m_frameWidth);
    CFont* font = CGFont::GetFontHandle(m_font);
    CFont* previous = dc->SelectObject(font);
    std::vector<CString> lines = BreakLines(dc, r.Width(), m_text);
    if (previous) dc->SelectObject(previous);
    int top = r.top;
    for (const CString& line : lines) {
        DrawTextInRect(dc, r.left, top, r.right, top + m_lineHeight, m_alignment, m_textColour,
                       font, line);
        top += m_lineHeight;
    }
}
