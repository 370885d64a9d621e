// Linked into the Japanese build of a program: code page 932.
#include "platform/Flavour.h"

namespace {
const bool registered = (kq::SetBuildFlavour(kq::BuildFlavour::Japanese), true);
}
