// The samples a meter column shows: one channel's value and status at a
// data index. The viewer's channels answer it; status 3 means no value.
#pragma once

class CGSampleSource {
public:
    virtual ~CGSampleSource() = default;
    virtual void GetValue(long long index, double& value, int& status) = 0;
};
