// The data files' vocabulary: FIFO flags, channel value types, stored record
// sizes, sample states and the texts the programs show for them, and the
// decoding of a stored sample. Header-only and free of any other library, so
// that programs which never open a data file (the gadget framework, the
// calibrator) show the same texts as the ones that do.
#pragma once

#include <cstdint>
#include <cstring>

namespace kqformat {

// ---- FIFO header flags ---------------------------------------------------------

constexpr std::int32_t kFifoRing = 0x01;         // scan records in a ring; else channel blocks
constexpr std::int32_t kFifoSynchronised = 0x02; // written by the sync-processor
constexpr std::int32_t kFifoPCTimes = 0x10;      // a PC time stored per scan
constexpr std::int32_t kFifoKQTimes = 0x20;      // a unit time stamp stored per scan

// Bytes of time stamps in front of the samples of a scan record.
constexpr int StampBytes(std::int32_t fifoFlags) {
    return ((fifoFlags & kFifoPCTimes) ? 8 : 0) + ((fifoFlags & kFifoKQTimes) ? 8 : 0);
}

// ---- Channel value types ---------------------------------------------------------

// The channel type word: the low byte is the value size in bytes; bits 10
// and 11 are flags that do not change the type.
constexpr std::int32_t kTypeFlagBits = 0x0C00;
constexpr std::int32_t kTypeInt16 = 0x0002;
constexpr std::int32_t kTypeUInt16 = 0x0202;
constexpr std::int32_t kTypeInt32 = 0x0004;
constexpr std::int32_t kTypeUInt32 = 0x0204;
constexpr std::int32_t kTypeFloat = 0x0104;

constexpr std::int32_t ValueType(std::int32_t type) {
    return type & ~kTypeFlagBits;
}

// Bytes of a stored sample of this type: the status word and the value.
constexpr int StoredSampleSize(std::int32_t type) {
    return (type & 0xFF) + 2;
}

// ---- Stored record sizes -----------------------------------------------------------

constexpr std::int32_t kFixedHeaderSize = 192; // header without comment and records
constexpr std::int32_t kChannelRecordSize = 232;
constexpr std::int32_t kChannelRecordSizeTwoAlarms = 176;
constexpr std::int32_t kChannelRecordSizeExtra = 184;
constexpr std::int32_t kAlarmSettingSize = 24;
constexpr std::int32_t kAlarmSettingsPerChannel = 4;
constexpr std::int32_t kConstantRecordSize = 16;
constexpr std::int32_t kMathRecordSize = 136;
constexpr std::int32_t kTimerRecordSize = 16;
constexpr std::int32_t kGroupRecordSize = 2592;
constexpr std::int32_t kSlotsPerGroup = 32;
constexpr std::int32_t kSlotRecordSize = 80;
constexpr std::int32_t kMarkRecordSize = 32;
constexpr std::int32_t kUnitHeaderSize = 24;
constexpr std::int32_t kFifoHeaderSize = 72;
constexpr std::int32_t kMaxScanRecordSize = 2176;
constexpr std::int32_t kMaxUnits = 21;
constexpr std::int32_t kMaxFifos = 4;

// ---- Sample states ----------------------------------------------------------------

// The state of a sample, as the programs number it.
enum SampleState : int {
    kStateValue = 0,
    kStateOther = 1, // a stored combination without a name
    kStateNoValue = 3,
    kStatePlusOver = 6,
    kStateMinusOver = 7,
    kStateSkip = 8,
    kStateIllegal = 9,
    kStateLack = 10,
    kStateInvalid = 11,
};

// The status word a scan that a source does not cover gets, with value 0.
constexpr std::uint16_t kStatusNoValue = 0x8600;

// The texts of the named states 6 to 11, then the text of every other
// state that has no value.
inline constexpr const char* kSampleStateTexts[7] = {"+OVER", "-OVER",   "SKIP",   "ILLEGAL",
                                                     "LACK",  "INVALID", "- OFF -"};

// The text a state shows: the empty text for no value (3), the state's name
// for 6 to 11, "- OFF -" for any other state; null for a value (0).
constexpr const char* SampleStateText(int state) {
    if (state == kStateValue) return nullptr;
    if (state == kStateNoValue) return "";
    if (state >= kStatePlusOver && state <= kStateInvalid)
        return kSampleStateTexts[state - kStatePlusOver];
    return kSampleStateTexts[6];
}

// The name of one of the named states 6 to 11; the empty text for any other.
constexpr const char* SampleStateName(int state) {
    return state >= kStatePlusOver && state <= kStateInvalid
               ? kSampleStateTexts[state - kStatePlusOver]
               : "";
}

// The state of a stored 16-bit status word: bits 8 to 10 name the state,
// bit 15 separates the states with a value from the ones without; bits 0 to
// 7 are the alarm bits.
constexpr int SampleStateOf(std::uint16_t status) {
    const int state = (status >> 8) & 7;
    if ((status & 0x8000) == 0) {
        switch (state) {
        case 0:
            return kStateValue;
        case 1:
            return kStatePlusOver;
        case 2:
            return kStateMinusOver;
        default:
            return kStateOther;
        }
    }
    switch (state) {
    case 3:
        return kStateSkip;
    case 4:
        return kStateLack;
    case 5:
        return kStateIllegal;
    case 6:
        return kStateNoValue;
    case 7:
        return kStateInvalid;
    default:
        return kStateOther;
    }
}

// A decoded sample: the stored value as a number (not yet scaled by the
// channel's decimal places), its state and its alarm bits.
struct DecodedSample {
    double value;
    int state;
    int alarms;     // bit i: the alarm of level i + 1 is on
    bool typeKnown; // false: the channel type is none of the five, value 0
};

// Decodes a sample as the reads deliver it (host order: the status word,
// then the value of the channel's type).
inline DecodedSample DecodeSample(std::int32_t channelType, const void* sample) {
    const auto* p = static_cast<const unsigned char*>(sample);
    std::uint16_t status;
    std::memcpy(&status, p, 2);
    DecodedSample d{0, SampleStateOf(status), status & 0xFF, true};
    switch (ValueType(channelType)) {
    case kTypeInt16: {
        std::int16_t v;
        std::memcpy(&v, p + 2, 2);
        d.value = v;
        break;
    }
    case kTypeUInt16: {
        std::uint16_t v;
        std::memcpy(&v, p + 2, 2);
        d.value = v;
        break;
    }
    case kTypeInt32: {
        std::int32_t v;
        std::memcpy(&v, p + 2, 4);
        d.value = v;
        break;
    }
    case kTypeUInt32: {
        std::uint32_t v;
        std::memcpy(&v, p + 2, 4);
        d.value = v;
        break;
    }
    case kTypeFloat: {
        float v;
        std::memcpy(&v, p + 2, 4);
        d.value = v;
        break;
    }
    default:
        d.typeKnown = false;
        break;
    }
    return d;
}

} // namespace kqformat
