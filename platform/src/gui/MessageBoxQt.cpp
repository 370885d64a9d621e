// The Qt backend of the message box.
#include "WindowInternal.h"

namespace kq {
void InstallMessageBoxBackend() {}
} // namespace kq
