#include "addrel/CGZrRootMaster.h"

#include "addrel/CGZrUdp.h"

GADGET_IMPLEMENT_CLASS(CGZrRootMaster, CGRootMaster);

CGZrRootMaster::CGZrRootMaster(CGCore* parent, int id) : CGRootMaster(parent, id) {}

// The UDP object is a child: the base deletes it with the other children.
CGZrRootMaster::~CGZrRootMaster() = default;

void CGZrRootMaster::CreateUdp() {
    if (!m_udp) m_udp = new CGZrUdp(this, 0);
}
