/*
 * Supplies the class records of the window-free test nodes, each naming its base class.
 */
#include "CoreTestNodes.h"

namespace gtest_gadget_core {
GADGET_IMPLEMENT_CLASS(Leaf, CGCore);
GADGET_IMPLEMENT_CLASS(OtherLeaf, Leaf);
GADGET_IMPLEMENT_CLASS(Listener, CGCore);
GADGET_IMPLEMENT_CLASS(OtherListener, Listener);
} // namespace gtest_gadget_core
