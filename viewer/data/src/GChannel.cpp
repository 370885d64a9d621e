/*
 * Registers CGChannel with the gadget class system as a CGCore.
 */
#include "GChannel.h"

GADGET_IMPLEMENT_CLASS(CGChannel, CGCore);
