// A copy-data record as another program may send it to the viewer, checked
// as the main frame checks results and release requests; and the same bytes
// as a path quoted onto the sync-processor's command line, which must split
// back to exactly the switch and the path.
#include "GProcessManager.h"

#include "kqproto/Messages.h"

#include "platform/Process.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte chooses the declared size: the payload's own, or off by
    // a little either way.
    const int skew = static_cast<int>(data[0] % 5) - 2;
    std::vector<char> payload(data + 1, data + size);
    payload.resize(kCopyDataBytes + 4, 0);
    const DWORD declared = static_cast<DWORD>(std::max<int>(0, static_cast<int>(size) - 1 + skew));

    CGProcessManager manager(nullptr, 0);
    CGProcess* child = manager.FindFreeRecord();
    child->m_window = static_cast<HWND>(0x51);
    child->m_processInfo.dwProcessId = 777;
    COPYDATASTRUCT record{CD_SYNC_RESULT, std::min<DWORD>(declared, kCopyDataBytes + 4),
                          payload.data()};
    if (manager.AcceptsChildRecord(777, &record)) {
        // Taken only whole: the path ends inside the record.
        if (record.cbData != static_cast<DWORD>(kCopyDataBytes) ||
            std::strlen(payload.data()) >= static_cast<size_t>(kCopyDataBytes))
            std::abort();
    }
    if (manager.AcceptsChildRecord(778, &record)) std::abort();

    const std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string quoted;
    if (kq::QuoteCommandArgument(path, &quoted)) {
        const std::vector<std::string> words =
            kq::SplitCommandLine("MergelyE.EXE /IFN=" + quoted + " /TYP=0");
        if (words.size() != 3 || words[1] != "/IFN=" + path || words[2] != "/TYP=0") std::abort();
    }
    return 0;
}
