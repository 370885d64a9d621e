// The start-up password as the profile keeps it. The password text itself
// is never stored: the value is a PBKDF2-HMAC-SHA256 hash of the entry with
// a random salt, written as
//   pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// (16-byte salt, 32-byte hash). An empty value means that no password is
// set. A value that does not read as that form is a password that no entry
// matches, so a damaged profile never opens the program.
#pragma once

#include "platform/CString.h"

#include <array>
#include <cstdint>
#include <string>

// The longest entry in bytes; longer entries are cut before hashing.
constexpr int kPasswordEntryBytes = 30;
// The work factor of passwords set now.
constexpr uint32_t kPasswordIterations = 600000;
// Stored values asking for more work than this are refused, so that a
// changed profile cannot stall the start for minutes.
constexpr uint32_t kPasswordMaxIterations = 10000000;
constexpr size_t kPasswordSaltBytes = 16;
constexpr size_t kPasswordHashBytes = 32;

struct StoredPasswordForm {
    uint32_t iterations = 0;
    std::array<unsigned char, kPasswordSaltBytes> salt{};
    std::array<unsigned char, kPasswordHashBytes> hash{};
};

// Cuts an entry to at most kPasswordEntryBytes bytes without splitting a
// double-byte character of the program's code page.
void CutPasswordEntry(CString& entry);

// Reads a non-empty stored value; false when it is not exactly the form
// above (scheme, decimal count 1 to kPasswordMaxIterations, canonical
// base64 of the right lengths).
bool ParseStoredPassword(const std::string& stored, StoredPasswordForm& form);

// The stored value of an entry (already cut): a fresh random salt, hashed
// with the given work factor. An empty entry gives the empty value (no
// password). False, with stored untouched, when no random salt could be had
// or hashing failed.
bool MakeStoredPassword(const std::string& entry, std::string& stored,
                        uint32_t iterations = kPasswordIterations);

// Whether the entry (already cut) is the password of a non-empty stored
// value: hashed with the stored salt and count and compared in constant
// time. A value that does not parse matches nothing.
bool StoredPasswordMatches(const std::string& stored, const std::string& entry);

// Overwrites a text that held a typed password, then empties it.
void WipeText(CString& text);
void WipeText(std::string& text);
