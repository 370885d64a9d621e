// Path pieces and the program's own location. Paths accept both '/' and
// '\' as separators; the drive is always empty on Linux.
#pragma once

#include "platform/WinTypes.h"

#include <string>
#include <string_view>

// Splits path into drive (always empty), folder (up to and including the
// last separator), file name and extension (from the last '.' of the file
// part, dot included). Any output may be null; each is cut to its _MAX_*
// size and terminated.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Joins the pieces; a separator is added after a folder that lacks one (the
// kind the folder already uses, '/' otherwise) and a '.' before an extension
// that lacks one. The result is cut to _MAX_PATH bytes.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);

// The executable's full path (module must be null). Returns the length
// copied; on truncation size (text cut to size - 1) and
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size);
// Absolute form of path, "." and ".." resolved textually; null when it does
// not fit in maxLength bytes.
char* _fullpath(char* absPath, const char* relPath, size_t maxLength);
DWORD GetFullPathName(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);

namespace kq {
// What the file functions open: the path with every '\' separator turned
// into '/' (trail bytes of double-byte characters left alone) and converted
// from the program's code page to the file system's UTF-8 (ToUtf8Name: two
// different paths never become one).
std::string NativePath(const char* path);
// A file-system (UTF-8) path in the program's code page (FromUtf8Name).
std::string PathFromNative(const std::string& path);
// True when the path's last character is a '/' or '\' separator (never the
// trail byte of a double-byte character).
bool EndsWithSeparator(std::string_view path);
// Where the last path's separator is, or npos.
size_t LastSeparator(std::string_view path);
// The folder of the running executable, ending with '/'.
std::string ExecutableFolder();
// The folder of the suite's programs, ending with '/': the executable's own
// folder, or $KQ_BIN_DIR when set (tests run programs from the build tree).
std::string SuiteBinFolder();
} // namespace kq
