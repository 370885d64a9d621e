// The calibration procedure as data: per module kind and range the values
// to connect and the channels they go to, the connection picture, where the
// value labels sit on it and the arrows from the labels to the terminals.
// Coordinates are the step page's; the connection picture sits at
// (kPictureX, kPictureY).
#pragma once

#include "platform/WinTypes.h"

#include <array>

constexpr int kPictureX = 10;
constexpr int kPictureY = 40;
constexpr int kMaxArrowPoints = 8;

// A poly-line of at most eight points; count 0 is an arrow not shown.
struct ArrowPath {
    int count = 0;
    std::array<POINT, kMaxArrowPoints> points{};
};

// The value string ids of the inputs.
enum : UINT {
    IDS_INPUT_0V = 350,
    IDS_INPUT_0V_SHORT = 351,
    IDS_INPUT_10V = 358,
    IDS_INPUT_0_OHM_SHORT = 361,
    IDS_INPUT_80_OHM = 365,
    IDS_INPUT_120_OHM = 367,
};

// Kind 0: the input of step 0 or 1 of a range 0-14.
UINT Kind0Input(int step, int range);
// The value label of a channel 0-3 and its arrows 0-2.
POINT Kind0Label(int channel);
const ArrowPath& Kind0Arrow(int channel, int arrow);

// Kinds 1, 2 and 7: two values at once to two channels (as the texts number
// them), and the figure of the connection.
struct TwoInputs {
    UINT input1;
    int channel1;
    UINT input2;
    int channel2;
    int figure;
};
// Kind 1 ranges 0-10 (kind 7 uses ranges 0-7 of it) and kind 2 ranges 0-13.
TwoInputs Kind1Inputs(int range);
TwoInputs Kind2Inputs(int range);

// Kind 1 (page 8): six arrows per variant (0, or 1 for any other) and figure.
std::array<POINT, 2> Kind1Labels(int variant, int figure);
const ArrowPath& Kind1Arrow(int variant, int figure, int arrow);
// Kind 2 (page 9): the labels at x 220 and eight arrows per figure.
std::array<POINT, 2> Kind2Labels(int figure);
const ArrowPath& Kind2Arrow(int figure, int arrow);
// Kind 7 (page 15): four arrows per variant.
std::array<POINT, 2> Kind7Labels(int variant);
const ArrowPath& Kind7Arrow(int variant, int arrow);

// Kinds 3-5 (pages 10 and 11).
struct StrainKind {
    UINT image;  // mask 140
    bool bridge; // the bridge box picture 1238 shown
    UINT title[2];
    UINT text[2];
    int arrows;
    UINT backHelp[2]; // the module screen's, the first step's
    POINT labels[4];  // 1254-1256 (120 ohm) and 1257 (the input)
    int inputAlignment;
};
const StrainKind& StrainOf(int kind);
UINT StrainInput(int step, int range);
const ArrowPath& StrainArrow(int kind, int arrow);
constexpr int kBridgeX = 170;
constexpr int kBridgeY = 150;
constexpr int kBridgeWidth = 180;
constexpr int kBridgeHeight = 110;

// Kind 6 (pages 12 and 13): the label of channel 0-7 and its two arrows.
POINT OutputLabel(int channel);
const ArrowPath& OutputArrow(int channel, int arrow);

// The terminal centres the pictures draw, in page coordinates: picture id,
// channel group (or terminal row) and terminal within it. Arrows end 4
// pixels right of a centre.
POINT TerminalOf(UINT picture, int group, int terminal);
