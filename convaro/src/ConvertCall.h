// One call of the conversion library: the arguments of DllConvertKQFile,
// and the function that makes it (the library by default; tests record).
#pragma once

#include <functional>
#include <string>

struct ConvertCall {
    std::string input;
    std::string output;
    int kind = 0;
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

using ConvertFunction = std::function<int(const ConvertCall&)>;

// DllConvertKQFile with the call's arguments.
int ConvertWithXportal(const ConvertCall& call);
