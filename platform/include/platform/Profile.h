// Private-profile (INI) files: "[section]" lines followed by "key=value"
// lines. Sections and keys match without regard to ASCII case, the first of
// two equal names wins, and writes replace the file atomically (a new file
// renamed over the old), so a crash never leaves a half-written profile.
#pragma once

#include "platform/WinTypes.h"

#include <string>

// The value of key in section (blanks around it and one pair of enclosing
// quotes removed), or def when there is none. A null section lists the
// section names, a null key the keys of the section, each terminated by a
// NUL with one more NUL at the end. Returns the bytes copied without the
// final NUL; when the buffer is too small the text is cut and the result is
// size - 1 (size - 2 for the lists).
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size,
                              LPCSTR fileName);
// The decimal value of the key (an optional sign, digits up to the first
// other character; 0 when there are none), or def when the key is missing.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT def, LPCSTR fileName);
// Sets key in section (created when missing); a null value deletes the key,
// a null key the whole section. Values or names holding CR or LF are refused
// (FALSE, ERROR_INVALID_PARAMETER), as are section names with ']' and keys
// with '=' or a leading '['.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

namespace kq {
// The per-user "registry" profile of an application: the INI file
// $XDG_CONFIG_HOME/<registryKey>/<appName>.ini (its folder created with mode
// 0700). Empty when the folder cannot be made.
std::string RegistryProfilePath(const std::string& registryKey, const std::string& appName);

// Whole-text helpers over any profile file, for the application framework.
std::string GetProfileText(const std::string& fileName, const std::string& section,
                           const std::string& key, const std::string& def);
int GetProfileNumber(const std::string& fileName, const std::string& section,
                     const std::string& key, int def);
bool WriteProfileText(const std::string& fileName, const std::string& section,
                      const std::string& key, const std::string& value);
bool WriteProfileNumber(const std::string& fileName, const std::string& section,
                        const std::string& key, int value);
} // namespace kq
