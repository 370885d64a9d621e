// The address-setting tool's root master: the framework's managers plus the
// one UDP object of the process, which the document finds through the tree.
#pragma once

#include "gadget/GRootMaster.h"

class CGZrUdp;

class CGZrRootMaster : public CGRootMaster {
    GADGET_DECLARE_CLASS()

public:
    CGZrRootMaster(CGCore* parent, int id);
    ~CGZrRootMaster() override;

    // Makes the UDP object (a child, id 0) unless one exists; it starts
    // Winsock, and deleting the master stops it.
    void CreateUdp();
    CGZrUdp* GetUdp() const { return m_udp; }

private:
    CGZrUdp* m_udp = nullptr;
};
