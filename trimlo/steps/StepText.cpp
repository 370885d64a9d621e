/*
 * Builds step texts from string table formats without trusting their conversions. FormatStepText
 * loads the text, FactsOfText picks the list of facts for the build, ValuesOf turns those facts
 * into typed values, and FormatChecked consumes them from left to right. The order of a row in
 * StepTextRows must therefore equal the order of the conversions in that build's string; a row
 * that disagrees in number or kind leaves the raw format on the page.
 */
#include "StepText.h"

#include "platform/Resources.h"

#include <cctype>
#include <cstdio>

const std::vector<StepTextRow>& StepTextRows() {
    using F = StepFact;
    const auto en = kq::BuildFlavour::English;
    const auto ja = kq::BuildFlavour::Japanese;
    const std::vector<StepFact> range{F::RangeName};
    static const std::vector<StepTextRow> rows = [&] {
        std::vector<StepTextRow> r;
        // These texts take the range name alone, while 410 and 411 below take nothing and so may
        // hold no conversion except "%%".
        for (UINT id : {400u, 401u, 402u, 403u, 404u, 405u, 406u, 407u, 408u, 409u, 412u})
            r.push_back({en, id, range});
        r.push_back({en, 410, {}});
        r.push_back({en, 411, {}});
        r.push_back({en, 470, {F::Input, F::ChannelNumber}});
        // A fact used twice in a sentence is listed twice, because each conversion takes the next
        // value and cannot refer back to an earlier one.
        r.push_back(
            {en, 471, {F::ChannelNumber, F::RangeName, F::Slot, F::Input, F::ChannelNumber}});
        for (UINT id : {472u, 474u, 483u})
            r.push_back(
                {en, id, {F::RangeName, F::Slot, F::Input1, F::Channel1, F::Input2, F::Channel2}});
        r.push_back({en, 477, {F::RangeName, F::Slot}});
        r.push_back({en, 481, {F::RangeName, F::Slot}});
        r.push_back({en, 478, {F::Input}});
        r.push_back({en, 482, {F::Input}});
        r.push_back({en, 479, {F::ChannelNumber, F::Slot, F::ChannelNumber}});
        r.push_back({en, 480, {F::ChannelNumber}});

        // Japanese sentences name the module first, then the channel, then
        // what goes to it.
        r.push_back({ja, 470, {F::ChannelNumber, F::Input}});
        r.push_back(
            {ja, 471, {F::Slot, F::ChannelNumber, F::RangeName, F::ChannelNumber, F::Input}});
        for (UINT id : {472u, 474u, 483u})
            r.push_back(
                {ja, id, {F::Slot, F::RangeName, F::Channel1, F::Input1, F::Channel2, F::Input2}});
        r.push_back({ja, 477, {F::Slot, F::RangeName}});
        r.push_back({ja, 481, {F::Slot, F::RangeName}});
        r.push_back({ja, 479, {F::Slot, F::ChannelNumber, F::ChannelNumber}});
        return r;
    }();
    return rows;
}

namespace {

// Longest width or precision a step text may carry.
constexpr size_t kMaxNumberDigits = 3;

// Reads the digits of a width or precision; false when there are too many.
bool SkipDigits(const std::string& format, size_t& i) {
    // No digits at all is accepted, as width and precision are optional. The limit keeps a piece's
    // padding to 999 characters at most.
    const size_t start = i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
        ++i;
    return i - start <= kMaxNumberDigits;
}

} // namespace

std::optional<std::string> FormatChecked(const std::string& format,
                                         const std::vector<StepValue>& values) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // Remembers the percent sign so that the whole conversion can be cut out later. In
        // "CH%02d" start is 2 and the loop stops at the d, giving "%02d"; the value 3 then yields
        // "CH03".
        const size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            continue;
        }
        while (i < format.size() && std::string("-+ 0#").find(format[i]) != std::string::npos)
            ++i;
        if (!SkipDigits(format, i)) return std::nullopt;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!SkipDigits(format, i)) return std::nullopt;
        }
        // Reached when the text ends inside a conversion, such as a lone "%" at the end, or asks
        // for more values than it was given.
        if (i >= format.size() || next >= values.size()) return std::nullopt;
        const char conversion = format[i];
        const std::string pieceFormat = format.substr(start, i - start + 1);
        const StepValue& value = values[next++];
        int length = -1;
        std::string piece;
        if (conversion == 'd' || conversion == 'i') {
            const int* number = std::get_if<int>(&value);
            if (!number) return std::nullopt;
            // The first call only measures. The buffer then gets one extra character for the
            // terminating zero, which the resize after the branches removes again.
            length = std::snprintf(nullptr, 0, pieceFormat.c_str(), *number);
            if (length < 0) return std::nullopt;
            piece.resize(static_cast<size_t>(length) + 1);
            std::snprintf(piece.data(), piece.size(), pieceFormat.c_str(), *number);
        } else if (conversion == 's') {
            const std::string* text = std::get_if<std::string>(&value);
            if (!text) return std::nullopt;
            length = std::snprintf(nullptr, 0, pieceFormat.c_str(), text->c_str());
            if (length < 0) return std::nullopt;
            piece.resize(static_cast<size_t>(length) + 1);
            std::snprintf(piece.data(), piece.size(), pieceFormat.c_str(), text->c_str());
        } else {
            // Anything else is refused, including "%ld", "%*d" and "%1$s": length modifiers, star
            // widths and positions would make snprintf read arguments other than the one passed.
            return std::nullopt;
        }
        piece.resize(static_cast<size_t>(length));
        out += piece;
    }
    // Values left over also count as a mismatch, so a text that lost a conversion is not shown
    // half filled.
    if (next != values.size()) return std::nullopt;
    return out;
}

const std::vector<StepFact>& FactsOfText(UINT textId, kq::BuildFlavour flavour) {
    static const std::vector<StepFact> none;
    const StepTextRow* english = nullptr;
    for (const StepTextRow& row : StepTextRows()) {
        if (row.textId != textId) continue;
        // An exact match ends the search; the English row is only remembered, so the result does
        // not depend on which row comes first. An id without rows gives an empty list.
        if (row.flavour == flavour) return row.facts;
        if (row.flavour == kq::BuildFlavour::English) english = &row;
    }
    return english ? english->facts : none;
}

std::vector<UINT> StepTextIds() {
    std::vector<UINT> ids;
    for (const StepTextRow& row : StepTextRows())
        if (row.flavour == kq::BuildFlavour::English) ids.push_back(row.textId);
    return ids;
}

std::vector<StepValue> ValuesOf(const std::vector<StepFact>& facts, const StepFacts& v) {
    std::vector<StepValue> values;
    for (StepFact fact : facts) {
        switch (fact) {
        case StepFact::RangeName:
            values.emplace_back(v.rangeName);
            break;
        case StepFact::ChannelNumber:
            // Only this channel is an index: 2 is shown as 3. Channel1 and Channel2 already hold
            // the number to show and must not be raised again.
            values.emplace_back(v.channel + 1);
            break;
        case StepFact::Slot:
            values.emplace_back(v.slot);
            break;
        case StepFact::Input:
            values.emplace_back(v.input);
            break;
        case StepFact::Input1:
            values.emplace_back(v.input1);
            break;
        case StepFact::Channel1:
            values.emplace_back(v.channel1);
            break;
        case StepFact::Input2:
            values.emplace_back(v.input2);
            break;
        case StepFact::Channel2:
            values.emplace_back(v.channel2);
            break;
        }
    }
    return values;
}

std::string FormatStepText(UINT textId, const StepFacts& facts) {
    const std::string format = kq::LoadStringText(textId);
    // The facts must be looked up for the running build, since the order of the conversions
    // depends on the sentence's language.
    const std::vector<StepValue> values =
        ValuesOf(FactsOfText(textId, kq::GetBuildFlavour()), facts);
    if (std::optional<std::string> text = FormatChecked(format, values)) return *text;
    return format;
}
