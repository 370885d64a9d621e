// DllConvertKQFile with named arguments and defaults for the tests.
#pragma once

#include "Xportal.h"

#include <string>

namespace xptest {

// The group range of -1 goes with selection by channel, and records 0 to 10 of unit 1, FIFO 0
// cover the small file's eleven. Run passes pointers into the struct's own strings, so they stay
// valid for the whole call.
struct Call {
    std::string input, output = "out.txt";
    int kind = XPORTAL_TEXT;
    int byChannel = 1;
    int firstGroup = -1, lastGroup = -1;
    int firstChannel = 0, lastChannel = 99999;
    int unit = 1, fifo = 0;
    int firstRecord = 0, lastRecord = 10;
    int step = 1;
    int transpose = 0;
    int progress = 0;
    std::string settings;

    int Run() const {
        return DllConvertKQFile(input.c_str(), output.c_str(), kind, byChannel, firstGroup,
                                lastGroup, firstChannel, lastChannel, unit, fifo, firstRecord,
                                lastRecord, step, transpose, progress, settings.c_str());
    }
};

} // namespace xptest
