// A conversion call with the tests' defaults: channels 0 to 99999 of unit 1,
// records 0 to 10, into out.txt.
#pragma once

#include "ConvertCall.h"

namespace xptest {

struct Call : ConvertCall {
    Call() {
        output = "out.txt";
        firstChannel = 0;
        lastChannel = 99999;
        unit = 1;
        lastRecord = 10;
    }
    int Run() const { return ConvertWithXportal(*this); }
};

} // namespace xptest
