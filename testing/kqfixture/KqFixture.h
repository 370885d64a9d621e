// kqfixture: builds the bytes of a data file from a plain description, in
// either byte order, with rings or channel-block FIFOs and several units. It
// lays the format out on its own, without the access library, so that tests
// compare the library against an independent picture of the format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kqfixture {

enum class Order { Big, Little };

struct Alarm {
    int32_t type = 0;
    int64_t value1 = 0;
    int64_t value2 = 0;
};

struct Channel {
    int32_t type = 0x0002; // low byte: value size 2 or 4
    int32_t number = 0;
    std::string tag, comment, unitText;
    int32_t unit = 0, fifo = 0, scanPosition = 0, decimals = 0;
    int64_t values[6] = {};
    Alarm alarms[4];
    int32_t extra = 0;
};

struct Sample {
    uint16_t status = 0;
    int32_t value = 0; // stored as int16 for 2-byte channels
};

struct Scan {
    int64_t pcTime = 0;
    int32_t seconds = 0, milliseconds = 0;
    std::vector<Sample> samples; // the FIFO's channels in ascending scan position
};

struct Fifo {
    bool ring = true;
    bool pcTimes = true;
    bool kqTimes = true;
    int32_t moreFlags = 0; // e.g. bit 1, set by the sync-processor
    int32_t word8 = 0, interval = 100, recordFactor = 1, word52 = 0, word60 = 0, word68 = 0;
    int64_t firstScan = 0; // scan number of the oldest scan
    int32_t firstTime[2] = {}, lastTime[2] = {};
    int32_t capacity = 0;                // ring records; 0: as many as scans
    int32_t oldest = 0;                  // ring position of the oldest scan
    std::optional<int32_t> bytesPerScan; // default: computed from the channels
    std::vector<Scan> scans;             // time order
};

struct Unit {
    int32_t word = 0;
    int64_t identity = 0;
    int32_t word16 = 0;
    std::vector<Fifo> fifos;
};

struct Constant {
    std::array<uint8_t, 12> data{};
    int32_t value = 0;
};

struct Math {
    int32_t word0 = 0, word1 = 0;
    std::string expression;
};

struct Slot {
    int32_t shown = 0, channel = 0, yAxis = 0, scaleForm = 0, notation = 0, fifth = 0;
    double lower = 0, upper = 0;
    int32_t zoneLower = 0, zoneUpper = 100, trip1On = 0, trip2On = 0;
    double trip1 = 0, trip2 = 0;
    int32_t colour = 0;
};

struct Group {
    std::string name;
    std::array<Slot, 32> slots{};
};

struct Mark {
    int16_t flags = 0; // 0: an empty record
    int16_t group = -1;
    int32_t colour = 0;
    int64_t pcTime = 0;
    std::string text;
};

struct File {
    Order order = Order::Little;
    uint32_t version = 0x01020100;
    int16_t fileType = 1, flags = 0;
    int32_t timeZone[2] = {};
    int32_t processing = 0, creator = 6;
    std::array<uint8_t, 16> guid{};
    int64_t fileNumber = 0;
    int32_t startCondition = 1, endCondition = 1;
    int64_t startPC = 0, endPC = 0;
    int32_t startTime[2] = {}, endTime[2] = {};
    int32_t reserved96 = 0;
    std::string comment;
    int32_t channelRecordSize = 232, alarmsPerChannel = 4;
    std::vector<Channel> channels;
    std::vector<Constant> constants;
    std::vector<Math> math;
    std::vector<std::array<int32_t, 4>> timers;
    std::vector<Group> groups;
    std::vector<Mark> marks; // as stored, empty records included
    std::array<uint8_t, 16> refGuid{};
    std::vector<int64_t> refFiles;
    std::vector<Unit> units;
};

// Where the parts of a built file lie (offsets from the file's start); tests
// use them to damage one field at a time.
struct Layout {
    std::size_t headerSize = 0;
    std::size_t comment = 0, channelHead = 0, constantHead = 0, mathHead = 0, timerHead = 0,
                groupHead = 0, markHead = 0, refGuid = 0, unitCount = 0;
    std::vector<std::size_t> unitStart;              // the unit size word
    std::vector<std::vector<std::size_t>> fifoStart; // the FIFO size word
};

std::vector<uint8_t> Build(const File& file, Layout* layout = nullptr);

// The header alone with its numbers in the given order (byte 3 is the file's
// own flag), as the writer takes it.
std::vector<uint8_t> BuildHeader(const File& file, Order numbers);

// The data part of one FIFO in the given order (a ring or channel blocks).
std::vector<uint8_t> FifoData(const File& file, int unit, int fifo, Order numbers);

// The channels of one FIFO in ascending scan position.
std::vector<const Channel*> FifoChannels(const File& file, int unit, int fifo);
int32_t BytesPerScan(const File& file, int unit, int fifo); // the stored value
int32_t FifoSize(const File& file, int unit, int fifo);
int32_t UnitSize(const File& file, int unit);

// Host order (the numbers a writer is handed).
Order HostOrder();

void PutI16(std::vector<uint8_t>& bytes, std::size_t offset, int16_t value, Order order);
void PutI32(std::vector<uint8_t>& bytes, std::size_t offset, int32_t value, Order order);
void PutI64(std::vector<uint8_t>& bytes, std::size_t offset, int64_t value, Order order);

bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> LoadBytes(const std::string& path);

// A small file with every block filled: one unit, one ring FIFO of 2 int16
// channels and one int32 channel, wrapped (capacity 6, 5 scans, oldest 3).
File SampleRingFile(Order order);

// A file of `channels` default channels numbered from 0, one per scan
// position of unit 0's only FIFO; the header is built from it and the FIFO
// itself is written through the writer.
File PlainChannelFile(Order order, int channels);
// Two units: unit 0 a ring FIFO and a channel-block FIFO, unit 1 one
// channel-block FIFO without time columns.
File SampleTwoUnitFile(Order order);

} // namespace kqfixture
