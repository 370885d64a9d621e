// Test seam of the request sockets: socket and bind cannot be made to fail
// through the Winsock layer's own hook, which covers only the transfers.
#pragma once

#include <functional>

namespace addrel {
// While set, a request asks the hook before socket ("socket") and bind
// ("bind"); a non-zero answer is a Winsock error that fails the call.
using UdpCallFaultHook = std::function<int(const char* call)>;
void SetUdpCallFaultHook(UdpCallFaultHook hook);
} // namespace addrel
