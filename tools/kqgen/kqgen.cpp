// kqgen: writes data files for tests and demonstrations.
//   kqgen --demo <folder> [scans]         a realistic demo measurement (demo.kqd);
//                                         more scans make a large file
//   kqgen --sample ring|two-unit le|be <file>   the small sample files of the tests
#include "FixtureWriter.h"
#include "KqFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace kqfixture;

namespace {

constexpr int kDemoScansDefault = 100000;
constexpr int kChannelsPerUnit = 8;
// The same instant as kDemoStartSeconds, in milliseconds. The two must be changed together, or the
// PC times and the unit times of the demo file drift apart.
constexpr int64_t kDemoStartPC = 1767225600000LL; // 2026-01-01 00:00:00 UTC
constexpr int32_t kDemoStartSeconds = 1767225600;
constexpr double kPi = 3.14159265358979323846;

// Eight smooth waveforms per unit; channel 0 of each unit raises a high alarm
// (level 1) above its trip point, channel 1 a low alarm (level 2) below it.
File DemoFile(int scans) {
    File f;
    f.order = Order::Little;
    f.creator = 6;
    f.startCondition = 1;
    f.endCondition = 1;
    for (int i = 0; i < 16; ++i)
        f.guid[i] = static_cast<uint8_t>(0x40 + i * 7);
    f.fileNumber = 1;
    f.startPC = kDemoStartPC;
    // n scans span n - 1 intervals of 100 ms. With 100000 scans the end lies 9999900 ms after the
    // start, which the lines below split into 9999 seconds and 900 milliseconds.
    f.endPC = kDemoStartPC + int64_t{scans - 1} * 100;
    f.startTime[0] = kDemoStartSeconds;
    f.endTime[0] = kDemoStartSeconds + (scans - 1) / 10;
    f.endTime[1] = ((scans - 1) % 10) * 100;
    f.comment = "Demo measurement: two units, 16 channels";

    Group group;
    group.name = "All channels";
    for (int u = 0; u < 2; ++u) {
        for (int c = 0; c < kChannelsPerUnit; ++c) {
            Channel ch;
            ch.type = 0x0002;
            // Numbers count from 0 and leave a gap between units: unit 0 has 0 to 7, unit 1 has
            // 1000 to 1007.
            ch.number = u * 1000 + c;
            ch.tag = "TAG" + std::to_string(u) + std::to_string(c);
            ch.comment = (c % 2 ? "Pressure " : "Temperature ") + std::to_string(u * 8 + c + 1);
            ch.unitText = c % 2 ? "kPa" : "degC";
            ch.unit = u;
            ch.fifo = 0;
            ch.scanPosition = c;
            // One decimal means raw values are tenths, so the alarm trip points of 800 and -800
            // below stand for 80.0 and -80.0. The same raw limits are repeated where the samples
            // get their status and must be kept equal to these.
            ch.decimals = 1;
            if (c == 0) ch.alarms[0] = Alarm{1, 800, 0};
            if (c == 1) ch.alarms[1] = Alarm{2, -800, 0};
            f.channels.push_back(ch);
            // Slots are filled without gaps, unit 0 in 0 to 7 and unit 1 in 8 to 15. The colour
            // puts a brightness step in the low byte for unit 0 and in the next byte for unit 1;
            // the largest, 0x1F * 8 = 0xF8, still fits in one byte.
            Slot& s = group.slots[u * kChannelsPerUnit + c];
            s = Slot{
                1,      ch.number, 1,
                0,      0,         0,
                -100.0, 100.0,     0,
                100,    0,         0,
                0,      0,         static_cast<int32_t>(0x02000000u | (0x1F * (c + 1) << (8 * u)))};
        }
    }
    f.groups = {group};
    const char* texts[] = {"start heater", "valve open", "valve closed", "trigger"};
    for (int i = 0; i < 4; ++i) {
        Mark m;
        m.flags = static_cast<int16_t>(i == 3 ? 0x8381 : 0x0381);
        m.group = -1;
        m.colour = 0x0200FF00;
        // Places the four marks at one to four fifths of the recording: with 100000 scans they
        // fall on scans 20000, 40000, 60000 and 80000.
        m.pcTime = kDemoStartPC + int64_t{(i + 1) * scans / 5} * 100;
        m.text = texts[i];
        f.marks.push_back(m);
    }

    for (int u = 0; u < 2; ++u) {
        Unit unit;
        unit.identity = 0x4B510000 + u;
        Fifo fi;
        fi.interval = 100;
        fi.word52 = kChannelsPerUnit; // the unit counts the FIFO's channels here
        fi.firstScan = 0;
        fi.capacity = scans;
        // Unit 1's ring has wrapped: its oldest record lies inside the storage.
        fi.oldest = u == 0 ? 0 : std::min(37000, scans / 2);
        fi.firstTime[0] = kDemoStartSeconds;
        fi.lastTime[0] = f.endTime[0];
        fi.lastTime[1] = f.endTime[1];
        fi.scans.resize(scans);
        for (int k = 0; k < scans; ++k) {
            Scan& s = fi.scans[k];
            s.pcTime = kDemoStartPC + int64_t{k} * 100;
            s.seconds = kDemoStartSeconds + k / 10;
            s.milliseconds = (k % 10) * 100;
            s.samples.resize(kChannelsPerUnit);
            for (int c = 0; c < kChannelsPerUnit; ++c) {
                // Periods are counted in scans and grow with the channel and the unit, so channel
                // 0 of unit 0 repeats after 2000 scans, or 200 seconds. The two sines together
                // stay within 960 in size, which fits the two-byte sample type and, as 96.0, the
                // slots' range of -100 to 100.
                const double period = 2000.0 * (c + 1 + u);
                const double v = 900.0 * std::sin(2 * kPi * k / period + c) +
                                 60.0 * std::sin(2 * kPi * k / 97.0);
                Sample& sm = s.samples[c];
                sm.value = static_cast<int32_t>(std::lround(v));
                if (c == 0 && sm.value > 800) sm.status |= 0x01;
                if (c == 1 && sm.value < -800) sm.status |= 0x02;
            }
        }
        unit.fifos = {fi};
        f.units.push_back(unit);
    }
    return f;
}

int Usage() {
    std::fprintf(stderr, "usage: kqgen --demo <folder> [scans]\n"
                         "       kqgen --sample ring|two-unit le|be <file>\n");
    return 2;
}

// Returns the process exit status directly. The path goes to standard output and failures to
// standard error, so a script can capture the name of the file written.
int Write(const File& f, const std::string& path) {
    DWORD error = 0;
    const int rc = WriteThroughFilacio(f, path, &error);
    if (rc) {
        std::fprintf(stderr, "kqgen: writing %s failed: result %d, system error %u\n", path.c_str(),
                     rc, static_cast<unsigned>(error));
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--demo") == 0) {
        // Text that does not begin with a number converts to 0 and is turned away by the range
        // check below. The upper limit also keeps the later int arithmetic on scans within range.
        const long scans = argc == 4 ? std::strtol(argv[3], nullptr, 10) : kDemoScansDefault;
        if (scans < 1000 || scans > 20000000) return Usage();
        std::error_code ec;
        // The error_code overload is used because the other one throws when a folder cannot be
        // created.
        std::filesystem::create_directories(argv[2], ec);
        return Write(DemoFile(static_cast<int>(scans)),
                     (std::filesystem::path(argv[2]) / "demo.kqd").string());
    }
    if (argc == 5 && std::strcmp(argv[1], "--sample") == 0) {
        const Order order = std::strcmp(argv[3], "be") == 0 ? Order::Big : Order::Little;
        // An unknown sample name matches neither test and falls through to the usage text at the
        // end.
        if (std::strcmp(argv[2], "ring") == 0) return Write(SampleRingFile(order), argv[4]);
        if (std::strcmp(argv[2], "two-unit") == 0) return Write(SampleTwoUnitFile(order), argv[4]);
    }
    return Usage();
}
