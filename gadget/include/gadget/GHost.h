// The window side of a program as the window-free gadget tree reaches it.
//
// The tree, the pools and the gadget document link no window code; what
// they need of the program's root master and main window goes through the
// host registered here. The root master of the gadget library registers one
// when the first master is made. Without a host (a program or test that
// only uses the window-free core) a node re-parented to none stays without
// parent, a released node is destroyed, and the framework's message boxes
// have no owner.
#pragma once

#include "platform/WinTypes.h"

class CGCore;

class CGHost {
public:
    virtual ~CGHost() = default;
    // The node that Reparent(nullptr) links under: the root master.
    virtual CGCore* GetHostNode() = 0;
    // Takes a released node into the pool of released gadgets, or destroys it.
    virtual void StockGadget(CGCore* gadget) = 0;
    // The window that owns the framework's message boxes (0 for none).
    virtual HWND GetMessageOwner() = 0;
};

// Registers the host (none removes it) and returns the previous one. The
// host must outlive its registration.
CGHost* SetGadgetHost(CGHost* host);
CGHost* GetGadgetHost();
