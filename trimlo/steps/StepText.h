// The titles and explanations of the calibration step pages. A text from
// the string table is used as a format only after its conversions have
// been checked against the values it is given, one by one: a translated
// text whose conversions do not match is shown as it stands, never read
// with the wrong kind of value.
#pragma once

#include "platform/Flavour.h"
#include "platform/WinTypes.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// A value for a conversion: a number for %d and %i, a text for %s.
using StepValue = std::variant<int, std::string>;

// The format with its conversions replaced by the values, when there are
// as many conversions as values and each one takes its value's kind
// (flags, a width and a precision are allowed; "%%" is a percent sign).
// Empty when they do not match.
std::optional<std::string> FormatChecked(const std::string& format,
                                         const std::vector<StepValue>& values);

// What a step text can name.
enum class StepFact {
    RangeName,     // the range's name (text)
    ChannelNumber, // the channel index + 1
    Slot,          // the module's slot number, 0-5
    Input,         // the value to connect (text)
    Input1,        // two inputs at once: the first value, its channel
    Channel1,
    Input2, // and the second
    Channel2,
};

struct StepFacts {
    std::string rangeName;
    std::string input;
    std::string input1;
    std::string input2;
    int channel = 0; // index; texts show channel + 1
    int slot = 0;
    int channel1 = 0; // as the texts show them
    int channel2 = 0;
};

// One text's facts in one build's order.
struct StepTextRow {
    kq::BuildFlavour flavour;
    UINT textId;
    std::vector<StepFact> facts;
};
// Every English row, then the rows of the texts whose Japanese sentence
// names the facts in another order.
const std::vector<StepTextRow>& StepTextRows();

// The facts a text names, in the order in which the build's sentence uses
// them. A build whose language orders a sentence differently gives its own
// row for that text; texts without a row of their own use the English order.
const std::vector<StepFact>& FactsOfText(UINT textId, kq::BuildFlavour flavour);
// The texts that have an argument list (every title and explanation).
std::vector<UINT> StepTextIds();
// The values of the facts, in that order.
std::vector<StepValue> ValuesOf(const std::vector<StepFact>& facts, const StepFacts& values);

// The text loaded from the string table and formatted with the facts in the
// running build's order; the loaded text unchanged when its conversions do
// not match.
std::string FormatStepText(UINT textId, const StepFacts& facts);
