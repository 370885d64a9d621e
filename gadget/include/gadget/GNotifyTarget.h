// What a gadget document's broadcasts reach: a child of the document that
// takes notifications and names the window it is shown in. Drawn gadgets
// (and so the roots of windows and the repeater) are such targets; the
// document itself knows nothing of windows.
#pragma once

class CWnd;

class CGNotifyTarget {
public:
    // The code names what changed; the data is whatever that code defines.
    virtual void OnNotify(int code, void* data) = 0;
    // The window the target is shown in, or none.
    virtual CWnd* GetWindow() = 0;

protected:
    ~CGNotifyTarget() = default;
};
