// Linked into the English build of a program: code page 1252.
#include "platform/Flavour.h"

namespace {
const bool registered = (kq::SetBuildFlavour(kq::BuildFlavour::English), true);
}
