/*
 * Turns a typed password into a salted hash string and checks an entry against such a string. Both
 * directions go through Hash: MakeStoredPassword with a fresh salt, StoredPasswordMatches with the
 * salt and count that ParseStoredPassword reads back. Neither cuts the entry, so callers must run
 * CutPasswordEntry before both, or a long password would be hashed differently when set and when
 * checked.
 */
#include "StoredPassword.h"

#include "gadget/GHelpers.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
// Base64 of the salt and of the hash, with their padding.
constexpr size_t kSaltTextLength = 24;
constexpr size_t kHashTextLength = 44;

std::string EncodeBase64(const unsigned char* data, size_t size) {
    // Every started group of 3 bytes gives 4 characters: 16 bytes give 4 * 6 = 24, 32 bytes give 4
    // * 11 = 44. EVP_EncodeBlock also writes a closing NUL, which lands on the string's own
    // terminator.
    std::string text(4 * ((size + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data,
                                        static_cast<int>(size));
    text.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return text;
}

// Decodes exactly out.size() bytes from their canonical base64 text: any
// other length, a character outside the alphabet, wrong padding or stray
// low bits are refused (the text must be what EncodeBase64 writes).
template <size_t N>
bool DecodeBase64(const std::string& text, std::array<unsigned char, N>& out) {
    if (text.size() != 4 * ((N + 2) / 3)) return false;
    // EVP_DecodeBlock counts padding as zero bytes, so the buffer must hold more than N: 24
    // characters decode to 18 bytes for a 16-byte salt. That is also why the length is tested with
    // "less than" and only N bytes are copied.
    unsigned char decoded[4 * ((N + 2) / 3)];
    const int length = EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < static_cast<int>(N)) return false;
    std::memcpy(out.data(), decoded, N);
    return EncodeBase64(out.data(), N) == text;
}

bool ParseIterations(const std::string& text, uint32_t& iterations) {
    // Eight digits are enough for the maximum of 10000000 and keep the sum below at 99999999 or
    // less, so it cannot overflow. Refusing a leading zero leaves one spelling for each count.
    if (text.empty() || text.size() > 8 || text[0] == '0') return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value < 1 || value > kPasswordMaxIterations) return false;
    iterations = value;
    return true;
}

bool Hash(const std::string& entry, const unsigned char* salt, uint32_t iterations,
          unsigned char* hash) {
    return PKCS5_PBKDF2_HMAC(entry.data(), static_cast<int>(entry.size()), salt,
                             static_cast<int>(kPasswordSaltBytes), static_cast<int>(iterations),
                             EVP_sha256(), static_cast<int>(kPasswordHashBytes), hash) == 1;
}

} // namespace

void CutPasswordEntry(CString& entry) {
    CString cut = entry;
    TruncateMbcsText(kPasswordEntryBytes, cut);
    // Wiped at its full length before the shorter text replaces it, so that the part cut off is
    // overwritten too.
    WipeText(entry);
    entry = cut;
    WipeText(cut);
}

bool ParseStoredPassword(const std::string& stored, StoredPasswordForm& form) {
    // Four fields separated by '$'.
    std::string fields[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The last field takes all that remains. With the count 600000 the separators stand at 13,
        // 20 and 45, and the hash runs from 46 to the end at 90.
        const size_t end = i < 3 ? stored.find('$', start) : stored.size();
        if (end == std::string::npos) return false;
        fields[i] = stored.substr(start, end - start);
        start = end + 1;
    }
    if (fields[3].find('$') != std::string::npos) return false;
    if (fields[0] != kScheme) return false;
    if (fields[2].size() != kSaltTextLength || fields[3].size() != kHashTextLength) return false;
    StoredPasswordForm parsed;
    if (!ParseIterations(fields[1], parsed.iterations)) return false;
    if (!DecodeBase64(fields[2], parsed.salt) || !DecodeBase64(fields[3], parsed.hash))
        return false;
    // Assigned only once all fields have passed, so a refused value leaves the caller's form
    // untouched.
    form = parsed;
    return true;
}

bool MakeStoredPassword(const std::string& entry, std::string& stored, uint32_t iterations) {
    if (entry.empty()) {
        stored.clear();
        return true;
    }
    if (iterations < 1 || iterations > kPasswordMaxIterations) return false;
    StoredPasswordForm form;
    form.iterations = iterations;
    if (RAND_bytes(form.salt.data(), static_cast<int>(form.salt.size())) != 1) return false;
    if (!Hash(entry, form.salt.data(), iterations, form.hash.data())) return false;
    stored = std::string(kScheme) + "$" + std::to_string(iterations) + "$" +
             EncodeBase64(form.salt.data(), form.salt.size()) + "$" +
             EncodeBase64(form.hash.data(), form.hash.size());
    return true;
}

bool StoredPasswordMatches(const std::string& stored, const std::string& entry) {
    StoredPasswordForm form;
    if (!ParseStoredPassword(stored, form)) return false;
    unsigned char hash[kPasswordHashBytes];
    if (!Hash(entry, form.salt.data(), form.iterations, hash)) return false;
    const bool equal = CRYPTO_memcmp(hash, form.hash.data(), sizeof hash) == 0;
    OPENSSL_cleanse(hash, sizeof hash);
    return equal;
}

void WipeText(CString& text) {
    const int length = text.GetLength();
    if (length > 0) {
        // A plain memset could be optimised away because the text is not read again;
        // OPENSSL_cleanse is not.
        OPENSSL_cleanse(text.GetBuffer(length), static_cast<size_t>(length));
        text.ReleaseBuffer(0);
    }
    text.Empty();
}

void WipeText(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}
