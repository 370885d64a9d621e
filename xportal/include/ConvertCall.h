// One call of DllConvertKQFile with its sixteen arguments named, for C++
// callers (the convertor, the viewer, the tests), and the call itself.
#pragma once

#include "Xportal.h"

#include <string>

struct ConvertCall {
    std::string input;
    std::string output;
    int kind = XPORTAL_TEXT;
    int byChannel = 1;
    int firstGroup = -1, lastGroup = -1;
    int firstChannel = -1, lastChannel = -1;
    int unit = 0, fifo = 0;
    int firstRecord = 0, lastRecord = 0;
    int step = 1;
    int transpose = 0;
    int progress = 0;
    std::string displaySetting; // empty: none
};

// DllConvertKQFile with the call's arguments.
inline int ConvertWithXportal(const ConvertCall& c) {
    return DllConvertKQFile(c.input.c_str(), c.output.c_str(), c.kind, c.byChannel, c.firstGroup,
                            c.lastGroup, c.firstChannel, c.lastChannel, c.unit, c.fifo,
                            c.firstRecord, c.lastRecord, c.step, c.transpose, c.progress,
                            c.displaySetting.c_str());
}
