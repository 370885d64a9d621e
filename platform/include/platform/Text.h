// Text in code-page bytes. Strings hold the bytes of the program's ANSI code
// page (GetACP(): 1252 in English builds, 932 in Japanese builds); Unicode
// appears only where text leaves the program (the display, UTF-8 files), and
// the conversion goes through iconv. Byte limits stay byte limits.
#pragma once

#include "platform/WinTypes.h"
#include "platform/Flavour.h"

#include <cstddef>
#include <string>
#include <string_view>

// Lead byte of a double-byte character in the program's code page (never in
// 1252; 0x81-0x9F and 0xE0-0xFC in 932).
BOOL IsDBCSLeadByte(BYTE ch);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE ch);
int _ismbblead(unsigned int ch);

// Character stepping that never splits a double-byte character. CharNext
// stops at the terminating NUL; CharPrev stops at start.
LPSTR CharNext(LPCSTR text);
LPSTR CharPrev(LPCSTR start, LPCSTR current);

// Case-insensitive comparison of ASCII letters (<0, 0, >0 like strcmp).
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
// The same, but the trail byte of a double-byte character is compared as
// it is (in code page 932 a trail byte may look like an ASCII letter).
int _mbsicmp(const unsigned char* a, const unsigned char* b);
int _mbsicmp(const char* a, const char* b);
int _mbsnbicmp(const unsigned char* a, const unsigned char* b, size_t count);
// In-place case change of ASCII letters, double-byte characters untouched.
char* _strupr(char* text);
char* _strlwr(char* text);
unsigned char* _mbsupr(unsigned char* text);
unsigned char* _mbslwr(unsigned char* text);

int lstrlen(LPCSTR text);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
// Copies at most maxChars - 1 bytes and always terminates (maxChars > 0).
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int maxChars);
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
LPSTR lstrcat(LPSTR dst, LPCSTR src);

namespace kq {
// Code-page bytes to UTF-8. Bytes the code page does not define become
// U+FFFD; an unknown code page gives the bytes unchanged.
std::string ToUtf8(std::string_view text, UINT codePage = GetACP());
// UTF-8 to code-page bytes; characters the code page cannot hold become '?'.
std::string FromUtf8(std::string_view text, UINT codePage = GetACP());
// The same for names that cross to the system (paths, program arguments),
// without ever making two names one: a byte the code page does not define
// becomes the escape U+DC00 + byte (U+DC80..U+DCFF written as UTF-8, which
// no valid UTF-8 name holds), and FromUtf8Name turns it back into the byte.
std::string ToUtf8Name(std::string_view text, UINT codePage = GetACP());
std::string FromUtf8Name(std::string_view text, UINT codePage = GetACP());
// True when text holds a byte the code page does not define (a lone lead
// byte, a pair the code page leaves empty). Such text is no valid name.
bool HoldsUndefinedBytes(std::string_view text, UINT codePage = GetACP());
// True when every character of a file-system (UTF-8) name has a code-page
// form that leads back to the same name. A name that fails this has no name
// in the program: FromUtf8Name gives '?' in its place, which every file
// call refuses with ERROR_INVALID_NAME, and the name is to be refused, never
// used as another.
bool NativeNameHeld(std::string_view utf8, UINT codePage = GetACP());

// Scans of code-page text for a single-byte character (a separator such as
// '|', backslash, '/', '.', ':', a quote or TAB). In code page 932 the trail
// byte of a double-byte character can be a backslash or '|' (0x83 0x5C,
// 0x83 0x7C), so these step over whole characters and never match a trail
// byte. npos when there is none.
size_t FindCharacter(std::string_view text, char c, size_t from = 0, UINT codePage = GetACP());
size_t FindLastCharacter(std::string_view text, char c, UINT codePage = GetACP());
// The same for the first or last of any character of set.
size_t FindAnyCharacter(std::string_view text, std::string_view set, size_t from = 0,
                        UINT codePage = GetACP());
size_t FindLastOfCharacters(std::string_view text, std::string_view set, UINT codePage = GetACP());

// Copies src into dst[size] (always terminated when size > 0), cutting it
// so that no double-byte character of the program's code page is split.
// Returns the number of bytes copied.
size_t CopyText(char* dst, size_t size, std::string_view src);

// The length of the longest prefix of at most maxBytes bytes that does not
// split a double-byte character.
size_t MbcsPrefixLength(std::string_view text, size_t maxBytes, UINT codePage = GetACP());

// ASCII case changes that leave double-byte characters whole.
std::string ToUpperMbcs(std::string_view text, UINT codePage = GetACP());
std::string ToLowerMbcs(std::string_view text, UINT codePage = GetACP());
} // namespace kq
