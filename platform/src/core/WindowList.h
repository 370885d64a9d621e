// The window list a process with windows publishes in the runtime folder
// ("windows-<pid>"): one line per top-level window, "token tid parent class
// title" separated by tabs (tokens in hexadecimal). Other programs of the
// user read it to find windows; any process of the user can write there, so
// the reader takes nothing on trust.
#pragma once
#include "platform/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace kq {

struct WindowListEntry {
    HWND hwnd = 0;
    DWORD tid = 0;
    HWND parent = 0;
    std::string className;
    std::string title;
    bool operator==(const WindowListEntry&) const = default;
};

// The entries of the lines that have at least token, thread and parent.
std::vector<WindowListEntry> ParseWindowList(std::string_view text);
// The text of a list; tabs and line ends in names become blanks.
std::string FormatWindowList(const std::vector<WindowListEntry>& entries);
// The text of the list file at nativePath: read without blocking and without
// following a link, only from a regular file, at most kMaxWindowListSize
// bytes; "" for anything else.
inline constexpr size_t kMaxWindowListSize = 1024 * 1024;
std::string ReadWindowListFile(const std::string& nativePath);

} // namespace kq
