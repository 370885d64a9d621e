// The small data file the viewer's fuzz targets open their document on:
// channels numbered 0, 1, ... in ascending scan position, one ring FIFO of
// scans 100 ms apart from 2026-01-01 00:00:00, each sample given by the
// caller. Marks, the file's identity and other fields are the caller's.
#pragma once

#include "KqFixture.h"

#include <functional>
#include <vector>

namespace fuzzfiles {

inline kqfixture::File RingFifoFile(
    int channels, int scans, const std::function<std::vector<kqfixture::Sample>(int scan)>& samples) {
    kqfixture::File f;
    f.startTime[0] = 1767225600;
    f.endTime[0] = f.startTime[0] + (scans - 1) / 10;
    f.startPC = 1767225600000LL;
    f.endPC = f.startPC + (scans - 1) * 100;
    f.channels.resize(channels);
    for (int c = 0; c < channels; ++c) {
        f.channels[c].number = c;
        f.channels[c].scanPosition = c;
    }
    kqfixture::Unit unit;
    unit.fifos.resize(1);
    unit.fifos[0].firstTime[0] = f.startTime[0];
    unit.fifos[0].lastTime[0] = f.endTime[0];
    unit.fifos[0].lastTime[1] = 900;
    for (int s = 0; s < scans; ++s) {
        kqfixture::Scan scan;
        scan.pcTime = f.startPC + s * 100;
        scan.samples = samples(s);
        unit.fifos[0].scans.push_back(scan);
    }
    f.units = {unit};
    return f;
}

} // namespace fuzzfiles
