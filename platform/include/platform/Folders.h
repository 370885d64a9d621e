// The per-user folders of the suite. Every function returns a path ending
// with '/', or an empty text (with GetLastError set) when the folder cannot
// be made safe to use.
#pragma once

#include <string>

namespace kq {
// The folder name the suite uses under the runtime folder.
inline constexpr const char* kSuiteFolderName = "kqsuite";

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
std::string ConfigFolder();
// <cache>/<sub>/ under $XDG_CACHE_HOME (or ~/.cache when it is unset or not
// absolute), each missing level created with mode 0700; sub may hold several
// levels ("Maker Product/Conv").
std::string CacheFolder(const std::string& sub);
// $XDG_RUNTIME_DIR/kqsuite/, or /tmp/kqsuite-<uid>/ when the variable is
// unset: created with mode 0700; refused when it is not a folder, is owned by
// another user or can be written by group or others.
std::string RuntimeFolder();
// Why the runtime folder is refused, as a sentence that names it: it is not
// a folder, another user owns it, or group or others may write into it. ""
// when it can be used, or when it is missing for another reason (it could
// not be made). A program refuses to start on such a folder.
std::string RuntimeFolderProblem();
} // namespace kq
