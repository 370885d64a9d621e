// Writes a kqfixture description through the access library's writer, the
// way the sync-processor writes its files: the header image in host order,
// then unit by unit and FIFO by FIFO.
#pragma once

#include "KqFixture.h"

#include "platform/WinTypes.h"

#include <string>

namespace kqfixture {

// 0, or the writer's result (1 create, 5 write) with its system error.
int WriteThroughFilacio(const File& file, const std::string& path, DWORD* error);

} // namespace kqfixture
