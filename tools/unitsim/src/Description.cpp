// Text form of the unit descriptions (see UnitSim.h).
#include "unitsim/UnitSim.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace unitsim {
namespace {

// Turns the line-based text form into a list of UnitDescription values. LoadDescription reads a
// whole file and hands its text to ParseDescription, which walks it line by line, strips comments
// and applies each key to the unit begun last. The small Parse helpers convert one value each and
// report only true or false; ParseModule and the main loop turn a failure into a message through
// Parser, which holds the current line number. A unit is checked and multiplied only when the next
// "unit" line or the end of the text closes it, so its keys may come in any order.
constexpr size_t kMaxUnits = 4096;
constexpr size_t kMaxTextRoom = 71; // texts of the settings block: 72 bytes with the NUL

// Position and error target shared by the parsing steps. It keeps a reference to the file name, so
// it must not outlive that string.
struct Parser {
    const std::string& file;
    int line = 0;
    std::string* error;

    // The result is always false, so a caller can report and leave in one statement. A null error
    // drops the message but still fails.
    bool Fail(const std::string& what) {
        if (error) *error = file + ":" + std::to_string(line) + ": " + what;
        return false;
    }
};

// Empty text is refused up front because strtoll would return 0 for it with nothing left over,
// which looks like a valid zero.
bool ParseNumber(const std::string& s, int64_t min, int64_t max, int64_t* out) {
    if (s.empty() || s.size() > 20) return false;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 0);
    // The end check refuses trailing characters, as in "12x" or "1 2".
    if (errno || *end != '\0' || v < min || v > max) return false;
    *out = v;
    return true;
}

bool ParseWord(const std::string& s, uint32_t* out) {
    int64_t v;
    // Negative input is taken as its 32-bit pattern: -1 is stored as 0xFFFFFFFF.
    if (!ParseNumber(s, INT32_MIN, UINT32_MAX, &v)) return false;
    *out = uint32_t(v);
    return true;
}

bool ParseInt(const std::string& s, int32_t* out) {
    int64_t v;
    if (!ParseNumber(s, INT32_MIN, INT32_MAX, &v)) return false;
    *out = int32_t(v);
    return true;
}

bool ParseAddress(const std::string& s, uint32_t* out) {
    in_addr a{};
    if (inet_pton(AF_INET, s.c_str(), &a) != 1) return false;
    *out = ntohl(a.s_addr);
    return true;
}

bool ParseMac(const std::string& s, std::array<uint8_t, 6>* out) {
    // Six pairs of digits and five separators make 17 characters; the separators sit at 2, 5, 8,
    // 11 and 14.
    if (s.size() != 17) return false;
    for (size_t i = 0; i < 6; ++i) {
        if (i > 0 && s[3 * i - 1] != ':') return false;
        const std::string part = s.substr(3 * i, 2);
        // Both characters are checked because strtoul alone would also accept a sign or a leading
        // blank. The cast keeps negative char values away from isxdigit.
        if (!std::isxdigit(uint8_t(part[0])) || !std::isxdigit(uint8_t(part[1]))) return false;
        (*out)[i] = uint8_t(std::strtoul(part.c_str(), nullptr, 16));
    }
    return true;
}

// A serial number: `exact` characters (or up to nine when 0), each 1..127,
// no blank.
bool ValidSerial(const std::string& s, bool exact) {
    // The accepted range is 0x21 to 0x7E. With exact false, an empty serial passes.
    if (exact ? s.size() != 9 : s.size() > 9) return false;
    for (char c : s)
        if (uint8_t(c) < 0x21 || uint8_t(c) > 0x7E) return false;
    return true;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep))
        parts.push_back(cur);
    // getline reports no empty last field, so "1," would pass as one value. Adding it here gives
    // "1" and "", and the number parser then refuses the second.
    if (!s.empty() && s.back() == sep) parts.push_back("");
    return parts;
}

// Reads the words left on a "module" line. The slot is filled in a local and stored at the end, so
// a second line for the same slot replaces the first entirely, and items not given take their
// defaults.
bool ParseModule(Parser& p, std::istringstream& rest, UnitDescription& unit) {
    std::string slotText;
    int32_t slot;
    if (!(rest >> slotText) || !ParseInt(slotText, &slot) || slot < 0 || slot > 5)
        return p.Fail("module slot must be 0 to 5");
    ModuleSlot m;
    std::string item;
    while (rest >> item) {
        // Splitting at the first '=' lets a serial contain further ones.
        const size_t eq = item.find('=');
        if (eq == std::string::npos) return p.Fail("module item without '=': " + item);
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "code") {
            if (!ParseWord(value, &m.code)) return p.Fail("bad module code");
        } else if (key == "state") {
            if (!ParseWord(value, &m.state)) return p.Fail("bad module state");
        } else if (key == "variant") {
            int64_t v;
            if (!ParseNumber(value, INT16_MIN, UINT16_MAX, &v)) return p.Fail("bad variant");
            // Both signed and unsigned spellings are accepted: 0xFFFF and -1 each give -1.
            m.variant = int16_t(uint16_t(v));
        } else if (key == "serial") {
            if (!ValidSerial(value, false)) return p.Fail("bad module serial");
            m.serial = value;
        } else if (key == "times") {
            const auto parts = Split(value, ',');
            if (parts.empty() || parts.size() > 8) return p.Fail("times: 1 to 8 values");
            // Channels beyond the list keep -1, never calibrated.
            for (size_t i = 0; i < parts.size(); ++i)
                if (!ParseInt(parts[i], &m.calibrationTimes[i])) return p.Fail("bad time");
        } else if (key == "counters") {
            const auto parts = Split(value, ',');
            if (parts.empty() || parts.size() > 8) return p.Fail("counters: 1 to 8 pairs");
            for (size_t i = 0; i < parts.size(); ++i) {
                const auto pair = Split(parts[i], '/');
                if (pair.size() != 2 || !ParseInt(pair[0], &m.counters[i][0]) ||
                    !ParseInt(pair[1], &m.counters[i][1]))
                    return p.Fail("bad counter pair: " + parts[i]);
            }
        } else {
            return p.Fail("unknown module item: " + key);
        }
    }
    unit.modules[slot] = m;
    return true;
}

// The next unit of a "copies" run: serial, MAC and record word counted up.
UnitDescription NextCopy(const UnitDescription& u) {
    // Everything not counted up below, network settings included, is the same in each copy.
    UnitDescription next = u;
    // Counts like an odometer from the last character: 9, Z and z wrap and carry to the left, so
    // ABC000009 becomes ABC000010 and ABC999999 becomes ABD000000.
    for (size_t i = next.serial.size(); i-- > 0;) {
        char& c = next.serial[i];
        if (c >= '0' && c < '9') {
            ++c;
            break;
        }
        if (c == '9') {
            c = '0';
            continue;
        }
        if ((c >= 'A' && c < 'Z') || (c >= 'a' && c < 'z')) {
            ++c;
            break;
        }
        // Any other character turns into '0' and carries on as well.
        c = c == 'Z' ? 'A' : c == 'z' ? 'a' : '0';
    }
    // A byte that wraps to 0 carries into the one before it: 00:FF becomes 01:00.
    for (size_t i = 6; i-- > 0;)
        if (++next.mac[i] != 0) break;
    ++next.recordWord;
    return next;
}

} // namespace

bool ParseDescription(const std::string& text, const std::string& fileName,
                      std::vector<UnitDescription>* units, std::string* error) {
    Parser p{fileName, 0, error};
    std::vector<UnitDescription> out;
    std::set<std::string> seen;
    int unitLine = 0;
    long copies = 1;

    // Checks the unit under construction and appends it (with its copies).
    auto finish = [&]() -> bool {
        if (out.empty()) return true;
        static const char* const kRequired[] = {"model", "firmware", "serial", "mac", "protocol"};
        const int keep = p.line;
        // A missing key is reported at the "unit" line it belongs to, not where the gap was
        // noticed.
        p.line = unitLine;
        for (const char* key : kRequired)
            if (!seen.count(key)) return p.Fail(std::string("unit lacks '") + key + "'");
        p.line = keep;
        // The unit itself is already in the list, so only copies - 1 are added; copies is at least
        // 1, so the subtraction cannot wrap.
        if (out.size() + size_t(copies) - 1 > kMaxUnits)
            return p.Fail("more than " + std::to_string(kMaxUnits) + " units");
        for (long i = 1; i < copies; ++i)
            out.push_back(NextCopy(out.back()));
        return true;
    };

    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        ++p.line;
        const size_t hash = raw.find('#');
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::string key;
        if (!(words >> key)) continue;
        if (key == "unit") {
            if (!finish()) return false;
            if (out.size() >= kMaxUnits) return p.Fail("too many units");
            out.emplace_back();
            seen.clear();
            unitLine = p.line;
            copies = 1;
            continue;
        }
        if (out.empty()) return p.Fail("'" + key + "' before the first 'unit'");
        // Fetched anew for each line, since growing the vector may move its elements.
        UnitDescription& u = out.back();
        if (key == "module") {
            if (!ParseModule(p, words, u)) return false;
            continue;
        }
        std::string value, extra;
        // Takes the rest of the line, because "dns" and "suffixes" carry two values. The trimming
        // below also removes the '\r' of CRLF line ends.
        std::getline(words >> std::ws, value);
        while (!value.empty() &&
               (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.empty()) return p.Fail("'" + key + "' without a value");
        seen.insert(key);
        NetworkSettings& n = u.network;
        bool ok = true;
        if (key == "model")
            ok = ParseWord(value, &u.model);
        else if (key == "options")
            ok = ParseWord(value, &u.options);
        else if (key == "firmware")
            ok = ParseWord(value, &u.firmware);
        else if (key == "serial") {
            ok = ValidSerial(value, true);
            if (ok)
                u.serial = value;
            else
                return p.Fail("serial must be nine characters without blanks");
        } else if (key == "mac") {
            if (!ParseMac(value, &u.mac)) return p.Fail("bad MAC address: " + value);
        } else if (key == "frequency")
            ok = ParseInt(value, &u.supplyFrequency);
        else if (key == "protocol")
            ok = ParseWord(value, &u.protocolVersion);
        else if (key == "record")
            ok = ParseWord(value, &u.recordWord);
        else if (key == "search-model")
            ok = ParseWord(value, &u.searchModel);
        else if (key == "address")
            ok = ParseAddress(value, &n.address);
        else if (key == "mask")
            ok = ParseAddress(value, &n.mask);
        else if (key == "gateway")
            ok = ParseAddress(value, &n.gateway);
        else if (key == "word8")
            ok = ParseWord(value, &n.word8);
        else if (key == "dhcp")
            ok = ParseWord(value, &n.dhcp);
        else if (key == "dns-auto")
            ok = ParseWord(value, &n.dnsAuto);
        else if (key == "register")
            ok = ParseWord(value, &n.registerName);
        else if (key == "hostname" || key == "domain") {
            if (value.size() > kMaxTextRoom) return p.Fail(key + " longer than 71 characters");
            (key == "hostname" ? n.hostName : n.domain) = value;
        } else if (key == "dns" || key == "suffixes") {
            std::istringstream two(value);
            std::string a, b;
            // Reading a third word must fail, or the line has too many values.
            if (!(two >> a >> b) || (two >> extra)) return p.Fail(key + " needs two values");
            if (key == "dns") {
                ok = ParseAddress(a, &n.dns1) && ParseAddress(b, &n.dns2);
            } else {
                if (a.size() > kMaxTextRoom || b.size() > kMaxTextRoom)
                    return p.Fail("suffix longer than 71 characters");
                n.suffix1 = a;
                n.suffix2 = b;
            }
        } else if (key == "copies") {
            int32_t c = 1;
            // The order matters: c is known to be positive before it is converted to size_t.
            ok = ParseInt(value, &c) && c >= 1 && size_t(c) <= kMaxUnits;
            copies = c;
        } else {
            return p.Fail("unknown key '" + key + "'");
        }
        if (!ok) return p.Fail("bad value for '" + key + "': " + value);
    }
    // Errors found at the end are placed one past the last line, except for a missing key.
    ++p.line;
    if (!finish()) return false;
    if (out.empty()) return p.Fail("no unit described");
    *units = std::move(out);
    return true;
}

bool LoadDescription(const std::string& path, std::vector<UnitDescription>* units,
                     std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ":0: cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        if (error) *error = path + ":0: cannot be read";
        return false;
    }
    return ParseDescription(text.str(), path, units, error);
}

} // namespace unitsim
