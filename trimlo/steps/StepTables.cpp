/*
 * Turns a module kind, range, step or channel into string ids, label places and arrow poly-lines.
 * Geometry starts at TerminalOf, which gives a terminal centre in page coordinates; the derived
 * label places and the arrow tips are computed from it, and Wire and Path join the two. Each arrow
 * table is built once, on the first call of its function, and handed out by const reference, so
 * the reference stays valid afterwards. The lookup functions clamp ranges, channels and figures,
 * so a value outside the table picks the nearest entry.
 */
#include "StepTables.h"

#include <algorithm>

namespace {

// The full-scale values of voltage ranges 0-7.
constexpr UINT kFullScale[8] = {352, 353, 354, 355, 356, 357, 359, 360};
// The ids have to be listed because they do not follow the range: 358 is skipped, so range 6 is
// 359, and ranges 9 and 13 share 370. The first eight entries must stay equal to kFullScale.
constexpr UINT kKind0Second[15] = {352, 353, 354, 355, 356, 357, 359, 360,
                                   368, 370, 369, 363, 366, 370, 371};

// Where the labels of the two-input kinds start their arrows: the left edge
// of a label 130 wide at x 220 (x 240 for the wider picture of kind 7).
constexpr int kLabelX = 220;
constexpr int kLabelHeight = 20;

// At most kMaxArrowPoints points fit; the longest path built here has six.
ArrowPath Path(std::initializer_list<POINT> points) {
    ArrowPath path;
    for (const POINT& p : points)
        path.points[static_cast<size_t>(path.count++)] = p;
    return path;
}

// The offset keeps the arrow head beside the terminal: centre x 125 of picture 135 gives a tip at
// x 129.
POINT Tip(UINT picture, int group, int terminal) {
    POINT p = TerminalOf(picture, group, terminal);
    p.x += 4;
    return p;
}

// From a label's left edge along its middle, down or up a lane, and left
// into the terminal.
ArrowPath Wire(POINT from, int lane, POINT tip) {
    // When label and terminal are level, the two middle points coincide and the wire is a straight
    // line. The lane must lie between tip.x and from.x, or the wire would double back on itself.
    return Path({from, {lane, from.y}, {lane, tip.y}, tip});
}

// The figure's two channels, as the texts number them.
std::array<int, 2> ChannelsOfFigure(int figure) {
    static const std::array<int, 2> channels[4] = {{1, 2}, {3, 4}, {3, 5}, {3, 6}};
    return channels[std::clamp(figure, 0, 3)];
}

UINT Kind1Picture(int variant) {
    return variant ? 139 : 143;
}
UINT Kind7Picture(int variant) {
    return variant ? 179 : 177;
}

// Two inputs wired to their channels: arrows 0-2 from the first label to
// the first channel's terminals, 3-5 from the second; the third terminal of
// each is wired only for resistance figures (1-3).
template <size_t N>
std::array<ArrowPath, N> TwoInputArrows(UINT picture, int figure, std::array<POINT, 2> labels,
                                        const int (&order)[6]) {
    // Slots that no wire fills keep count 0 and are not shown: the last two of kind 2's eight, and
    // the third terminals in figure 0.
    std::array<ArrowPath, N> arrows{};
    const std::array<int, 2> channels = ChannelsOfFigure(figure);
    const int terminals = figure == 0 ? 2 : 3;
    for (int input = 0; input < 2; ++input)
        for (int t = 0; t < terminals; ++t) {
            const POINT from{labels[input].x - 4, labels[input].y + kLabelHeight / 2};
            // Each wire gets its own lane so that vertical runs do not cover each other: 206, 198
            // and 190 for the first input, 182, 174 and 166 for the second.
            const int lane = 206 - 8 * t - 24 * input;
            // The order array maps input and terminal to an arrow number. Channels count from 1 in
            // the texts but terminal groups from 0, hence the - 1.
            arrows[static_cast<size_t>(order[3 * input + t])] =
                Wire(from, lane, Tip(picture, channels[input] - 1, t));
        }
    return arrows;
}

} // namespace

POINT TerminalOf(UINT picture, int group, int terminal) {
    // Group and terminal are not clamped here, so callers pass values the picture has. An unknown
    // picture id yields the picture's top left corner, (10, 40). Example: picture 135, group 1,
    // terminal 2 gives y 30 + 75 + 10 + 36 = 151, on the page 191.
    POINT p{0, 0};
    switch (picture) {
    case 135:
        p = {115, 30 + 75 * group + 10 + 18 * terminal};
        break;
    case 139:
        p = {115, 14 + 52 * group + 10 + 14 * terminal};
        break;
    case 143:
        p = {110, 30 + 48 * group + 8 + 13 * terminal};
        break;
    // These pictures have one terminal per row, so the terminal argument has no effect.
    case 147:
    case 148:
        p = {115, 60 + 28 * group};
        break;
    case 151:
        // Groups 4-7 form a second column 55 pixels further left, on the same rows as groups 0-3.
        p = group < 4 ? POINT{115, 72 + 38 * group + 14 * terminal}
                      : POINT{60, 72 + 38 * (group - 4) + 14 * terminal};
        break;
    case 179:
        p = {185, 16 + 38 * group + 8 + 14 * terminal};
        break;
    case 177:
        p = {175, 24 + 36 * group + 8 + 14 * terminal};
        break;
    default:
        break;
    }
    return {p.x + kPictureX, p.y + kPictureY};
}

// ---- Kind 0 -----------------------------------------------------------------------------------

UINT Kind0Input(int step, int range) {
    range = std::clamp(range, 0, 14);
    if (step == 0) return range <= 7 ? IDS_INPUT_0V_SHORT : IDS_INPUT_0_OHM_SHORT;
    return kKind0Second[range];
}

POINT Kind0Label(int channel) {
    // Centres the label on the channel's middle terminal: channel 0 has it at y 98, so the label's
    // top is at 88.
    return {kLabelX, TerminalOf(135, std::clamp(channel, 0, 3), 1).y - kLabelHeight / 2};
}

const ArrowPath& Kind0Arrow(int channel, int arrow) {
    static const auto table = [] {
        std::array<std::array<ArrowPath, 3>, 4> t{};
        for (int c = 0; c < 4; ++c) {
            const POINT label = Kind0Label(c);
            // The middle arrow runs straight; the outer two bend in lanes 204 and 180, one up and
            // one down by 18 pixels.
            for (int a = 0; a < 3; ++a)
                t[c][a] =
                    Wire({label.x - 4, label.y + kLabelHeight / 2}, 204 - 12 * a, Tip(135, c, a));
        }
        return t;
    }();
    return table[static_cast<size_t>(std::clamp(channel, 0, 3))]
                [static_cast<size_t>(std::clamp(arrow, 0, 2))];
}

// ---- Kinds 1, 2 and 7 -------------------------------------------------------------------------

TwoInputs Kind1Inputs(int range) {
    // Each row's second channel must match its figure in ChannelsOfFigure, because the texts take
    // the channel from here and the arrows take it from the figure. Range 8 names channel 6 and
    // figure 3, which is {3, 6}.
    static const TwoInputs resistance[3] = {{IDS_INPUT_0_OHM_SHORT, 3, 364, 6, 3},
                                            {IDS_INPUT_0_OHM_SHORT, 3, 368, 4, 1},
                                            {IDS_INPUT_0_OHM_SHORT, 3, 370, 5, 2}};
    range = std::clamp(range, 0, 10);
    if (range <= 7) return {IDS_INPUT_0V_SHORT, 1, kFullScale[range], 2, 0};
    return resistance[range - 8];
}

TwoInputs Kind2Inputs(int range) {
    static const TwoInputs resistance[6] = {
        {IDS_INPUT_0_OHM_SHORT, 3, 362, 4, 1}, {IDS_INPUT_0_OHM_SHORT, 3, 364, 5, 2},
        {IDS_INPUT_0_OHM_SHORT, 3, 368, 6, 3}, {IDS_INPUT_0_OHM_SHORT, 3, 370, 4, 1},
        {IDS_INPUT_0_OHM_SHORT, 3, 372, 5, 2}, {IDS_INPUT_0_OHM_SHORT, 3, 373, 6, 3}};
    range = std::clamp(range, 0, 13);
    if (range <= 7) return {IDS_INPUT_0V_SHORT, 1, kFullScale[range], 2, 0};
    return resistance[range - 8];
}

std::array<POINT, 2> Kind1Labels(int variant, int figure) {
    const UINT picture = Kind1Picture(variant);
    const std::array<int, 2> channels = ChannelsOfFigure(figure);
    return {POINT{kLabelX, TerminalOf(picture, channels[0] - 1, 1).y - kLabelHeight / 2},
            POINT{kLabelX, TerminalOf(picture, channels[1] - 1, 1).y - kLabelHeight / 2}};
}

const ArrowPath& Kind1Arrow(int variant, int figure, int arrow) {
    static const auto table = [] {
        // Numbers the wires so that the two-terminal figure fills arrows 0-3 without a gap; the
        // third terminals come last, as 4 and 5.
        static const int order[6] = {0, 1, 4, 2, 3, 5};
        std::array<std::array<std::array<ArrowPath, 6>, 4>, 2> t{};
        for (int v = 0; v < 2; ++v)
            for (int f = 0; f < 4; ++f)
                t[v][f] = TwoInputArrows<6>(Kind1Picture(v), f, Kind1Labels(v, f), order);
        return t;
    }();
    return table[variant ? 1 : 0][static_cast<size_t>(std::clamp(figure, 0, 3))]
                [static_cast<size_t>(std::clamp(arrow, 0, 5))];
}

std::array<POINT, 2> Kind2Labels(int figure) {
    // Fixed places, not derived from the terminals, so the wires bridge the height difference in
    // their lanes. In figure 0 the first label's middle is y 183, while channel 1's first terminal
    // is at y 64.
    static const int ys[4][2] = {{173, 213}, {240, 114}, {240, 177}, {240, 177}};
    const int f = std::clamp(figure, 0, 3);
    return {POINT{kLabelX, ys[f][0]}, POINT{kLabelX, ys[f][1]}};
}

const ArrowPath& Kind2Arrow(int figure, int arrow) {
    static const auto table = [] {
        static const int order[6] = {0, 1, 2, 3, 4, 5};
        std::array<std::array<ArrowPath, 8>, 4> t{};
        for (int f = 0; f < 4; ++f)
            t[f] = TwoInputArrows<8>(139, f, Kind2Labels(f), order);
        return t;
    }();
    return table[static_cast<size_t>(std::clamp(figure, 0, 3))]
                [static_cast<size_t>(std::clamp(arrow, 0, 7))];
}

std::array<POINT, 2> Kind7Labels(int variant) {
    const UINT picture = Kind7Picture(variant);
    std::array<POINT, 2> labels{};
    // Terminals are 14 pixels apart, so + 7 puts the label's middle halfway between the two of its
    // input.
    for (int c = 0; c < 2; ++c)
        labels[c] = {240, TerminalOf(picture, c, 0).y + 7 - kLabelHeight / 2};
    return labels;
}

const ArrowPath& Kind7Arrow(int variant, int arrow) {
    static const auto table = [] {
        std::array<std::array<ArrowPath, 4>, 2> t{};
        for (int v = 0; v < 2; ++v) {
            const std::array<POINT, 2> labels = Kind7Labels(v);
            for (int a = 0; a < 4; ++a) {
                const int input = a / 2;
                const POINT from{labels[input].x - 4, labels[input].y + kLabelHeight / 2};
                // Lanes 228, 222, 214 and 208 all stay between the label at x 240 and the
                // rightmost tip at x 199.
                t[v][a] = Wire(from, 228 - 6 * a - 2 * input, Tip(Kind7Picture(v), input, a % 2));
            }
        }
        return t;
    }();
    return table[variant ? 1 : 0][static_cast<size_t>(std::clamp(arrow, 0, 3))];
}

// ---- Kinds 3-5 --------------------------------------------------------------------------------

const StrainKind& StrainOf(int kind) {
    // Indexed by kind - 3. The last two entries differ only in their titles and back button helps.
    static const StrainKind kinds[3] = {
        {148,
         true,
         {404, 405},
         {481, 482},
         7,
         {440, 441},
         {{320, 207}, {320, 220}, {190, 207}, {115, 220}},
         2},
        {147,
         false,
         {406, 407},
         {477, 478},
         4,
         {442, 443},
         {{251, 162}, {180, 151}, {180, 175}, {180, 164}},
         1},
        {147,
         false,
         {408, 409},
         {477, 478},
         4,
         {444, 445},
         {{251, 162}, {180, 151}, {180, 175}, {180, 164}},
         1},
    };
    return kinds[std::clamp(kind, 3, 5) - 3];
}

UINT StrainInput(int step, int range) {
    static const UINT second[3] = {374, 375, IDS_INPUT_80_OHM};
    return step == 0 ? IDS_INPUT_120_OHM : second[std::clamp(range, 0, 2)];
}

const ArrowPath& StrainArrow(int kind, int arrow) {
    static const auto table = [] {
        std::array<std::array<ArrowPath, 7>, 3> t{};
        // The bridge box's seven pins to terminals 1-7.
        for (int j = 0; j < 7; ++j)
            t[0][j] = Wire({kBridgeX + 2, kBridgeY + 10 + 13 * j}, 166 - 4 * j, Tip(148, j, 0));
        // The gauge's four wires: from the labels of the three 120 ohm arms
        // and of the input to terminals 1-4.
        const ArrowPath gauge[4] = {
            Wire({178, 158}, 170, Tip(147, 0, 0)),
            Wire({178, 171}, 162, Tip(147, 1, 0)),
            Wire({178, 182}, 154, Tip(147, 2, 0)),
            Path({{249, 169},
                  {244, 169},
                  {244, 198},
                  {146, 198},
                  {146, Tip(147, 3, 0).y},
                  Tip(147, 3, 0)}),
        };
        // Kinds 4 and 5 share the gauge wiring; their arrows 4-6 stay empty.
        for (int k = 1; k < 3; ++k)
            for (int a = 0; a < 4; ++a)
                t[k][a] = gauge[a];
        return t;
    }();
    const StrainKind& s = StrainOf(kind);
    static const ArrowPath none;
    // An arrow number the kind does not have gives an empty path instead of being clamped, since
    // clamping would draw the last wire again.
    if (arrow < 0 || arrow >= s.arrows) return none;
    return table[static_cast<size_t>(std::clamp(kind, 3, 5) - 3)][static_cast<size_t>(arrow)];
}

// ---- Kind 6 -----------------------------------------------------------------------------------

POINT OutputLabel(int channel) {
    // Channels 4-7 repeat the heights of 0-3 because their terminals share those rows. Each
    // label's middle is level with its channel's first terminal: 102 + 10 = 112.
    static const int ys[8] = {102, 140, 178, 216, 102, 140, 178, 216};
    return {218, ys[std::clamp(channel, 0, 7)]};
}

const ArrowPath& OutputArrow(int channel, int arrow) {
    static const auto table = [] {
        std::array<std::array<ArrowPath, 2>, 8> t{};
        for (int c = 0; c < 8; ++c) {
            const POINT label = OutputLabel(c);
            const POINT from{label.x - 4, label.y + kLabelHeight / 2};
            for (int k = 0; k < 2; ++k) {
                const POINT tip = Tip(151, c, k);
                if (c < 4) {
                    t[c][k] = Wire(from, 200 - 10 * k, tip);
                } else {
                    // Over the right-hand terminals in the gap above their row.
                    const int lane = 204 - 6 * k;
                    // For channel 4 the first wire leaves at y 112, rises to 100, runs left to x
                    // 100 and drops back to the terminal at y 112. The second uses 96 and x 92, so
                    // the two never share a run.
                    const int gap = from.y - 12 - 4 * k;
                    const int drop = 100 - 8 * k;
                    t[c][k] =
                        Path({from, {lane, from.y}, {lane, gap}, {drop, gap}, {drop, tip.y}, tip});
                }
            }
        }
        return t;
    }();
    return table[static_cast<size_t>(std::clamp(channel, 0, 7))]
                [static_cast<size_t>(std::clamp(arrow, 0, 1))];
}
