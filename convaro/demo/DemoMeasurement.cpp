// convaro_demo_data <folder>: writes the demo measurement demo.kqd for the
// convertor's demonstration: two units of eight channels each (temperatures
// and pressures, one decimal), a display group, four marks, and high and low
// alarms on the first two channels of each unit.
#include "FixtureWriter.h"
#include "KqFixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace kqfixture;

namespace {

constexpr int kScans = 20000; // 2000 s at 100 ms
constexpr int kChannelsPerUnit = 8;
// Must stay the same instant as kStartSeconds, in milliseconds here and in seconds there, because
// every scan is stamped from both.
constexpr int64_t kStartPC = 1767225600000LL; // 2026-01-01 00:00:00 UTC
constexpr int32_t kStartSeconds = 1767225600;
constexpr double kPi = 3.14159265358979323846;

File DemoFile() {
    File f;
    f.creator = 6;
    for (int i = 0; i < 16; ++i)
        f.guid[i] = static_cast<uint8_t>(0x31 + i * 5);
    f.fileNumber = 1;
    f.startPC = kStartPC;
    // The end is the time of the last scan, not one interval after it: scan 19999 lies 1,999,900
    // ms after the start, which the lines below split into 1999 s and 900 ms.
    f.endPC = kStartPC + int64_t{kScans - 1} * 100;
    f.startTime[0] = kStartSeconds;
    f.endTime[0] = kStartSeconds + (kScans - 1) / 10;
    f.endTime[1] = ((kScans - 1) % 10) * 100;
    f.comment = "Demo measurement: two units, 16 channels";

    Group group;
    group.name = "All channels";
    for (int u = 0; u < 2; ++u) {
        for (int c = 0; c < kChannelsPerUnit; ++c) {
            Channel ch;
            ch.type = 0x0002;
            // Numbers run 0 to 7 and 1000 to 1007, while the group slots below are packed without
            // a gap: channel 1000 takes slot 8.
            ch.number = u * 1000 + c;
            ch.tag = "TAG" + std::to_string(u) + std::to_string(c);
            ch.comment = (c % 2 ? "Pressure " : "Temperature ") + std::to_string(u * 8 + c + 1);
            ch.unitText = c % 2 ? "kPa" : "degC";
            ch.unit = u;
            ch.scanPosition = c;
            ch.decimals = 1;
            // Samples are integers with one decimal, so 800 stands for 80.0. The limits must match
            // the tests that set the sample status in the scan loop below.
            if (c == 0) ch.alarms[0] = Alarm{1, 800, 0};
            if (c == 1) ch.alarms[1] = Alarm{2, -800, 0};
            f.channels.push_back(ch);
            Slot& s = group.slots[u * kChannelsPerUnit + c];
            s.shown = 1;
            s.channel = ch.number;
            s.lower = -100.0;
            s.upper = 100.0;
        }
    }
    f.groups = {group};
    const char* texts[] = {"start heater", "valve open", "valve closed", "trigger"};
    for (int i = 0; i < 4; ++i) {
        Mark m;
        m.flags = static_cast<int16_t>(i == 3 ? 0x8381 : 0x0381);
        m.colour = 0x0200FF00;
        // The marks cut the run into fifths, at scans 4000, 8000, 12000 and 16000, so the first
        // lies 400 s after the start.
        m.pcTime = kStartPC + int64_t{(i + 1) * kScans / 5} * 100;
        m.text = texts[i];
        f.marks.push_back(m);
    }

    for (int u = 0; u < 2; ++u) {
        Unit unit;
        unit.identity = 0x4B510000 + u;
        Fifo fi;
        fi.interval = 100;
        fi.word52 = kChannelsPerUnit; // the FIFO's channel count
        fi.capacity = kScans;
        fi.firstTime[0] = kStartSeconds;
        fi.lastTime[0] = f.endTime[0];
        fi.lastTime[1] = f.endTime[1];
        fi.scans.resize(kScans);
        for (int k = 0; k < kScans; ++k) {
            Scan& s = fi.scans[k];
            // One moment is written in two forms that have to agree: scan 12345 gets start +
            // 1,234,500 ms, and also start + 1234 s with 500 ms.
            s.pcTime = kStartPC + int64_t{k} * 100;
            s.seconds = kStartSeconds + k / 10;
            s.milliseconds = (k % 10) * 100;
            s.samples.resize(kChannelsPerUnit);
            for (int c = 0; c < kChannelsPerUnit; ++c) {
                const double period = 2000.0 * (c + 1 + u);
                // Wave and ripple together reach at most 960, or 96.0, which can pass the alarm
                // limits yet stays inside the slots' range of -100 to 100.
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: convaro_demo_data <folder>\n");
        return 2;
    }
    // With an error_code the call reports failure without throwing, so the write below is tried
    // either way and its result decides the exit code.
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    const std::string path = (std::filesystem::path(argv[1]) / "demo.kqd").string();
    DWORD error = 0;
    if (int rc = WriteThroughFilacio(DemoFile(), path, &error)) {
        std::fprintf(stderr, "convaro_demo_data: writing %s failed: result %d, system error %u\n",
                     path.c_str(), rc, static_cast<unsigned>(error));
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
