/*
 * Registers CGDialogRoot with the gadget class system; its own members are inline.
 */
#include "calgadget/GDialogRoot.h"

GADGET_IMPLEMENT_CLASS(CGDialogRoot, CGRoot);
