// What the sample cache needs of a progress window while it reads many
// scans: the main frame hands its Status dialog through this.
#pragma once

class CStatusDisplay {
public:
    virtual ~CStatusDisplay() = default;
    virtual void Show(const char* text) = 0;
    // percent 0..100
    virtual void SetProgress(int percent) = 0;
    virtual void Close() = 0;
};
