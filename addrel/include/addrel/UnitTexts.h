// The text forms in which the address-setting tool shows a unit's fields,
// and the reading of a typed IPv4 address.
//
// Each form writes a NUL-terminated text into a caller's field of the given
// size and cuts it to that size; a size of 0 writes nothing. The model name,
// the special-version text and the option names come from the program's
// string table (IDS_MODEL_NAME to IDS_OPTION_Y5).
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>

// The nine 7-bit characters from the most significant end; a character of
// value 0 ends the text.
void SerialNumberText(ULONGLONG serial, char* text, size_t size);
// The model name, directly followed by "(Sp. n)" for a special version.
void ModelText(DWORD modelCode, char* text, size_t size);
// "R major.minor" (minor with two digits); empty when the word is 0.
void FirmwareText(DWORD version, char* text, size_t size);
// "/F4" or "/F7", then "/Y2" and "/Y5", separated by single blanks.
void OptionText(DWORD optionBits, char* text, size_t size);
// Six lower-case hex pairs joined by colons; empty for an all-zero address.
void MacAddressText(const BYTE* mac, char* text, size_t size);
// "a.b.c.d" of bits 24-31, 16-23, 8-15 and 0-7.
void AddressText(DWORD address, char* text, size_t size);

// A dotted text as an address word: exactly four parts, each read from its
// leading decimal digits (none reads as 0) and cut to its lowest 8 bits.
// FALSE for any other number of parts (the word is then left alone).
BOOL ParseAddressText(const char* text, DWORD* address);
