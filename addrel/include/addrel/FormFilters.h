// The cleaning that the settings form applies to a field's text when its
// edit ends. Each takes the typed text and gives the text the field keeps.
#pragma once

#include <string>

// Control characters (codes 1 to 31) removed.
std::string RemoveControlCharacters(const std::string& text);
// A host or domain name: control characters and double-byte characters
// removed, then every character but letters, digits, "-", "_" and ".".
std::string FilterNameText(const std::string& text);
// An IPv4 address: the text up to its first character of code 1 to 32;
// "0.0.0.0" when that is empty, not a dotted address or not of exactly four
// parts.
std::string FilterAddressFieldText(const std::string& text);
