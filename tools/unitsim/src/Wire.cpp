/*
 * Encodes the replies a simulated unit sends over TCP and UDP and decodes the requests it
 * receives, all in big-endian byte order. BeWriter drops a write that does not fit and BeReader
 * yields zero or shorter text past the end, so the code above them places fields at fixed offsets
 * without handling errors. TCP replies start in ReplyFrame, which fills the header, and the
 * encoder then adds its payload and hands the buffer over with Take(). The decoders do not reject
 * input: they fill in what they can read and describe deviations in a text for the log or the
 * caller.
 */
#include "unitsim/Wire.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace unitsim {

// ---- Byte order --------------------------------------------------------------

void BeWriter::Word(size_t at, uint32_t v) {
    if (!Fits(at, 4)) return;
    // The shifts run 24, 16, 8, 0, so 0x01020304 is stored as 01 02 03 04 whatever the byte order
    // of the host.
    for (int i = 0; i < 4; ++i)
        bytes_[at + i] = uint8_t(v >> (24 - 8 * i));
}

void BeWriter::Half(size_t at, uint16_t v) {
    if (!Fits(at, 2)) return;
    bytes_[at] = uint8_t(v >> 8);
    bytes_[at + 1] = uint8_t(v);
}

// The halves are bounds-checked separately: with only four bytes left, the high half is written
// and the low half dropped. Callers need room for all eight.
void BeWriter::Long(size_t at, uint64_t v) {
    Word(at, uint32_t(v >> 32));
    Word(at + 4, uint32_t(v));
}

void BeWriter::Byte(size_t at, uint8_t v) {
    if (Fits(at, 1)) bytes_[at] = v;
}

void BeWriter::Bytes(size_t at, const void* data, size_t n) {
    // The test of n comes first so that an empty copy never reaches memcpy, and data may then be
    // null.
    if (n && Fits(at, n)) std::memcpy(bytes_.data() + at, data, n);
}

// Fills a fixed field of `room` bytes. Text is cut to room - 1 bytes so that a NUL always follows,
// and the rest of the field is zeroed: "UNIT01" in 72 bytes is 6 characters and 66 zeros.
void BeWriter::Text(size_t at, const std::string& text, size_t room) {
    if (room == 0 || !Fits(at, room)) return;
    const size_t n = std::min(text.size(), room - 1);
    std::memcpy(bytes_.data() + at, text.data(), n);
    std::memset(bytes_.data() + at + n, 0, room - n);
}

uint32_t BeReader::Word(size_t at) const {
    if (!Has(at, 4)) return 0;
    const uint8_t* p = data_ + at;
    // Each byte is widened before its shift. Without the cast it would promote to int, and a first
    // byte of 0x80 or more would be shifted into the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint16_t BeReader::Half(size_t at) const {
    if (!Has(at, 2)) return 0;
    return uint16_t(data_[at] << 8 | data_[at + 1]);
}

uint64_t BeReader::Long(size_t at) const {
    // Checks all eight bytes at once, so a value cut off after its high half reads as 0 and not as
    // a number with a zero low half.
    if (!Has(at, 8)) return 0;
    return uint64_t(Word(at)) << 32 | Word(at + 4);
}

uint8_t BeReader::Byte(size_t at) const {
    return Has(at, 1) ? data_[at] : 0;
}

// Unlike the numeric reads, a field cut off by the end of the data still returns the bytes that
// are present. The test of `at` must come first, since size_ - at would wrap around otherwise. A
// field without a NUL is taken at its full length.
std::string BeReader::Text(size_t at, size_t room) const {
    if (at >= size_) return {};
    const size_t limit = std::min(room, size_ - at);
    const void* nul = std::memchr(data_ + at, 0, limit);
    const size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - (data_ + at)) : limit;
    return std::string(reinterpret_cast<const char*>(data_ + at), n);
}

// ---- Identity texts ----------------------------------------------------------

uint64_t PackSerial(const std::string& text) {
    // Packs nine characters of seven bits each, the first at bits 56-62 and the ninth at bits 0-6;
    // bit 63 stays 0. "AB" becomes 0x41 << 56 | 0x42 << 49 = 0x4184000000000000. Shorter texts are
    // padded with zero groups, and characters after the ninth are ignored.
    uint64_t serial = 0;
    for (size_t i = 0; i < 9; ++i) {
        // The mask keeps a byte with its top bit set from spilling into the group of the character
        // before it.
        const uint64_t c = i < text.size() ? uint8_t(text[i]) & 0x7F : 0;
        serial |= c << (56 - 7 * i);
    }
    return serial;
}

// Reverses PackSerial for ASCII texts of up to nine characters. The first zero group ends the
// text, so a serial of 0 gives an empty string.
std::string UnpackSerial(uint64_t serial) {
    std::string text;
    for (int i = 0; i < 9; ++i) {
        const char c = char((serial >> (56 - 7 * i)) & 0x7F);
        if (c == 0) break;
        text += c;
    }
    return text;
}

// The first octet is the top byte: 0xC0A8010A gives 192.168.1.10. The longest result has 15
// characters and fits the buffer with its NUL.
std::string FormatAddress(uint32_t a) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
                  a & 0xFF);
    return buf;
}

std::string FormatMac(const std::array<uint8_t, 6>& m) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4],
                  m[5]);
    return buf;
}

// ---- Module and range tables -----------------------------------------------

int ModuleKind(uint32_t code) {
    // The position in this table is the kind, and RangeCodes and EncodeCalibrationReply branch on
    // it: 0x0080C010 stands at index 6 and so gets point entries. Reordering the table or
    // inserting in its middle would give modules the wrong calibration layout.
    static const uint32_t kCodes[19] = {0xF0000010, 0xF0001C10, 0xB0101F10, 0x01004010, 0x01004110,
                                        0x01004210, 0x0080C010, 0xD0001130, 0x10003010, 0x10003210,
                                        0x0020C810, 0x00402010, 0x00085110, 0x00085220, 0x00085330,
                                        0x00085440, 0x00085550, 0x00085660, 0x0400B010};
    for (int i = 0; i < 19; ++i)
        if (kCodes[i] == code) return i;
    return -1;
}

std::vector<uint32_t> RangeCodes(int kind) {
    std::vector<uint32_t> codes;
    auto run = [&](uint32_t first, int n) {
        for (int i = 0; i < n; ++i)
            codes.push_back(first + i);
    };
    switch (kind) {
    case 0:
        run(0x1000000, 8);
        // Starts at 0x1000009, so 0x1000008 is left out: 8 + 7 = 15 codes, the longest list of all
        // kinds.
        run(0x1000009, 7);
        break;
    case 1:
        run(0x2000000, 11);
        break;
    case 2:
        run(0x3000000, 14);
        break;
    case 3:
    case 4:
    case 5:
        run(0x4000000, 3);
        break;
    case 6:
        codes.push_back(0x80000000);
        break;
    case 7:
        run(0x2000000, 8);
        break;
    default:
        break;
    }
    return codes;
}

// ---- Families and limits -----------------------------------------------------

namespace {
// 0-3 for families 1.0-1.3, -1 for none.
int Family(uint32_t version) {
    // Only the upper half decides: 0x01020000 is family 2, and 0x01000001 is still family 0.
    const uint32_t top = version >> 16;
    return top >= 0x0100 && top <= 0x0103 ? int(top - 0x0100) : -1;
}
} // namespace

uint32_t ReplyLimit(uint32_t code, uint32_t version) {
    // A version of no family is handled by the oldest converter.
    const int f = std::max(Family(version), 0);
    // The arguments stand for families 1.0 to 1.3 in that order. The index is within 0-3 because
    // Family returns at most 3 and the max above lifts -1 to 0.
    auto pick = [f](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        const uint32_t v[4] = {a, b, c, d};
        return v[f];
    };
    switch (code) {
    case 0x10004:
        return 328;
    case 0x10005:
        return pick(11560, 11560, 24048, 24048);
    case 0x10006:
        return pick(288, 296, 296, 296);
    case 0x10007:
        return 24576;
    case 0x10008:
        return pick(24544, 24544, 24536, 24536);
    case 0x10009:
        return pick(9864, 9864, 9864, 11784);
    case 0x1000A:
        return 96;
    case 0x1000B:
        return 4936;
    case 0x1000D:
    case 0x1000E:
        return 64;
    case 0x10010:
    case 0x10012:
    case 0x10015:
        return 40;
    case 0x10019:
    case 0x1001C:
    case 0x1001D:
        // Since a version of no family has become 0 by now, it gets the short limit of family 1.0.
        return f == 0 ? 32 : 520;
    default:
        return 32;
    }
}

// Units from kVersion11 up are addressed with their own version and a unit at exactly kVersion10
// with that one; any other version gets kVersion11. The comparison is signed, so a version with
// its top bit set counts as negative and does not pass for a newer one.
uint32_t ExpectedRequestVersion(uint32_t unitVersion) {
    if (int32_t(unitVersion) >= int32_t(kVersion11)) return unitVersion;
    if (unitVersion == kVersion10) return kVersion10;
    return kVersion11;
}

// ---- TCP replies -------------------------------------------------------------

BeWriter ReplyFrame(uint32_t length, uint32_t version, uint32_t sequence, uint32_t code,
                    uint32_t result) {
    // `length` is both the buffer size and the length word, so callers pass the final size with
    // the payload included. The first five header fields use the offsets that DecodeRequest reads
    // from requests; the result at +24 follows them.
    BeWriter out(length);
    out.Word(0, length);
    out.Word(8, 24);
    out.Word(12, version);
    out.Word(16, sequence);
    out.Word(20, code);
    out.Word(24, result);
    return out;
}

std::vector<uint8_t> EncodeHandshakeReply(uint32_t version, uint32_t sequence) {
    return ReplyFrame(32, version, sequence, 0x10001, 0).Take();
}

std::vector<uint8_t> EncodeUnitInfoReply(const UnitDescription& unit,
                                         const std::array<ModuleSlot, 6>& modules, uint32_t version,
                                         uint32_t sequence) {
    BeWriter out = ReplyFrame(kUnitInfoSize, version, sequence, 0x10004, 0);
    out.Word(36, unit.model);
    out.Word(40, unit.firmware);
    out.Word(44, unit.options);
    out.Long(48, PackSerial(unit.serial));
    out.Bytes(56, unit.mac.data(), 6);
    out.Word(68, uint32_t(unit.supplyFrequency));
    out.Word(84, 6);
    for (size_t i = 0; i < 6; ++i) {
        // Slots are 40 bytes apart. The last begins at 88 + 200 = 288 and ends at 328, the limit
        // ReplyLimit gives for 0x10004.
        const size_t at = 88 + 40 * i;
        out.Word(at + 12, modules[i].code);
        out.Word(at + 16, modules[i].state);
        // Only the low 16 bits go out, so a variant of -2 is sent as 0xFFFE.
        out.Half(at + 22, uint16_t(modules[i].variant));
        out.Long(at + 24, PackSerial(modules[i].serial));
    }
    return out.Take();
}

std::vector<uint8_t> EncodeCalibrationReply(const std::array<ModuleSlot, 6>& modules,
                                            uint32_t version, uint32_t sequence) {
    BeWriter out = ReplyFrame(kCalibrationReplySize, version, sequence, 0x1000B, 0);
    const bool flags = Family(version) > 0; // family 1.0 records carry no entry-kind flags
    out.Word(36, 6);
    for (size_t i = 0; i < 6; ++i) {
        // A record has to hold four range entries, 16 + 4 * 200 = 816 bytes. Six of these after
        // the 40 bytes in front make 4936, the limit ReplyLimit gives for 0x1000B.
        const size_t rec = 40 + kCalibrationRecordSize * i;
        const ModuleSlot& m = modules[i];
        // The kind selects the layout: 6 takes eight point entries, 0-5 and 7 take four range
        // entries. For higher kinds and for -1, an unknown code, nothing but the module code is
        // written.
        const int kind = ModuleKind(m.code);
        out.Word(rec, m.code);
        if (kind == 6) {
            // Point entries, one per channel: 0 V and 10 V counters and time.
            if (flags) out.Word(rec + 4, 0x00800000);
            out.Word(rec + 12, 8);
            for (size_t c = 0; c < 8; ++c) {
                const size_t e = rec + 16 + 24 * c;
                out.Word(e, uint32_t(c));
                out.Word(e + 4, 1);
                out.Word(e + 8, uint32_t(m.counters[c][0]));
                out.Word(e + 12, uint32_t(m.counters[c][1]));
                // A time of -1 goes out as 0xFFFFFFFF.
                out.Word(e + 16, uint32_t(m.calibrationTimes[c]));
            }
        } else if (kind >= 0 && kind <= 7) {
            // Range entries, one per channel: the kind's range codes and the time.
            if (flags) out.Word(rec + 4, 0x01000000);
            out.Word(rec + 12, 4);
            const std::vector<uint32_t> codes = RangeCodes(kind);
            for (size_t c = 0; c < 4; ++c) {
                // An entry has room for (192 - 8) / 8 = 23 codes before its time at +192. The
                // longest list, 15 codes, ends at +128; a list of more than 23 would be
                // overwritten by the time and run on towards the next entry.
                const size_t e = rec + 16 + 200 * c;
                out.Word(e, uint32_t(c));
                out.Word(e + 4, uint32_t(codes.size()));
                for (size_t r = 0; r < codes.size(); ++r)
                    out.Word(e + 8 + 8 * r, codes[r]);
                out.Word(e + 192, uint32_t(m.calibrationTimes[c]));
            }
        }
    }
    return out.Take();
}

// ---- UDP -------------------------------------------------------------------------

void WriteNetworkSettings(BeWriter& out, size_t at, const NetworkSettings& s) {
    // Offsets here and in ReadNetworkSettings must change together. The block opens with its own
    // size; that word and the fixed words at +184 and +196 are not read back.
    out.Word(at, uint32_t(kNetworkSettingsSize));
    out.Word(at + 4, s.address);
    out.Word(at + 8, s.word8);
    out.Word(at + 12, s.mask);
    out.Word(at + 16, s.gateway);
    // The field of 72 bytes keeps at most 71 characters, as do the other texts of the block.
    out.Text(at + 24, s.hostName, 72);
    out.Word(at + 96, s.dhcp);
    out.Word(at + 100, s.dnsAuto);
    out.Word(at + 104, s.registerName);
    out.Text(at + 112, s.domain, 72);
    out.Word(at + 184, 2);
    out.Word(at + 188, s.dns1);
    out.Word(at + 192, s.dns2);
    out.Word(at + 196, 2);
    out.Text(at + 200, s.suffix1, 72);
    out.Text(at + 272, s.suffix2, 72);
}

// Fields beyond the end of the data come back as zero or as empty or shortened text, and nothing
// here tells that from real zeros. DecodeDatagram therefore reports completeness separately.
NetworkSettings ReadNetworkSettings(const BeReader& in, size_t at) {
    NetworkSettings s;
    s.address = in.Word(at + 4);
    s.word8 = in.Word(at + 8);
    s.mask = in.Word(at + 12);
    s.gateway = in.Word(at + 16);
    s.hostName = in.Text(at + 24, 72);
    s.dhcp = in.Word(at + 96);
    s.dnsAuto = in.Word(at + 100);
    s.registerName = in.Word(at + 104);
    s.domain = in.Text(at + 112, 72);
    s.dns1 = in.Word(at + 188);
    s.dns2 = in.Word(at + 192);
    s.suffix1 = in.Text(at + 200, 72);
    s.suffix2 = in.Text(at + 272, 72);
    return s;
}

std::vector<uint8_t> EncodeUnitRecord(const UnitDescription& unit,
                                      const NetworkSettings& settings) {
    BeWriter out(kUnitRecordSize);
    out.Word(0, uint32_t(kUnitRecordSize));
    out.Word(8, 16);
    out.Word(12, kUdpVersion);
    out.Word(16, 1);
    out.Word(24, unit.recordWord);
    // Two differences from EncodeUnitInfoReply are easy to miss: this record carries searchModel,
    // not model, and its options come before the firmware at +40 and +44, where the TCP reply has
    // them the other way round.
    out.Word(36, unit.searchModel);
    out.Word(40, unit.options);
    out.Word(44, unit.firmware);
    out.Long(48, PackSerial(unit.serial));
    out.Bytes(56, unit.mac.data(), 6);
    // The settings are the caller's argument, not unit.network, so a record can show settings that
    // differ from the description.
    WriteNetworkSettings(out, 64, settings);
    return out.Take();
}

// ---- Decoding ---------------------------------------------------------------------

namespace {
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// Length of each request the calibrator sends, for a request stamped `version`.
uint32_t ExpectedLength(uint32_t command, uint32_t version) {
    // A result of 0 means that no length is known, and DecodeRequest then skips the length check.
    // An unknown command is thus not a violation by itself.
    switch (command) {
    case 1:
    case 4:
    case 11:
        return 32;
    case 3:
        return 112;
    case 16:
        return 40;
    case 21:
        return 48;
    case 23:
        return version == kVersion10 ? 48 : 56;
    case 24:
        return 64;
    default:
        return 0;
    }
}
} // namespace

// Checks one TCP frame against what a unit of `unitVersion` should receive; `handshake` marks the
// first frame of a connection. Deviations are collected in `violations` and also appended to the
// text in brackets, while the decoded header fields are returned either way.
DecodedRequest DecodeRequest(const uint8_t* data, size_t size, bool handshake,
                             uint32_t unitVersion) {
    const BeReader in(data, size);
    DecodedRequest d;
    d.length = in.Word(0);
    d.version = in.Word(12);
    d.sequence = in.Word(16);
    d.command = in.Word(20);
    std::string t = "cmd " + std::to_string(d.command) + " seq " + std::to_string(d.sequence) +
                    " ver " + Hex(d.version) + " len " + std::to_string(d.length);
    auto& v = d.violations;
    // The header reads above are harmless on a short frame, as missing words read as 0. The
    // function returns here because the later checks would report those zeros as if they had been
    // sent.
    if (size < kTcpHeaderSize) {
        v.push_back("frame of " + std::to_string(size) + " bytes, below 32");
        d.text = t;
        return d;
    }
    if (d.length != size)
        v.push_back("length word " + std::to_string(d.length) + ", " + std::to_string(size) +
                    " bytes received");
    if (in.Word(4) != 0) v.push_back("word +4 not 0");
    if (in.Word(8) != 24) v.push_back("header length " + std::to_string(in.Word(8)));
    const uint32_t stamp = handshake ? kVersion10 : ExpectedRequestVersion(unitVersion);
    if (handshake && d.command != 1) v.push_back("first frame is not the handshake");
    if (d.version != stamp)
        v.push_back("version " + Hex(d.version) + ", " + Hex(stamp) + " expected");
    // The length is judged by the expected version, not the one in the frame. A command 23 with a
    // wrong version stamp is still measured against the 48 or 56 bytes that this unit calls for.
    const uint32_t want = ExpectedLength(d.command, stamp);
    if (want && d.length != want)
        v.push_back("command " + std::to_string(d.command) + " of " + std::to_string(d.length) +
                    " bytes, " + std::to_string(want) + " expected");

    switch (d.command) {
    case 3:
        t += " address " + FormatAddress(in.Word(36)) + " host \"" + in.Text(40, 72) + "\"";
        if (in.Word(32) != 3) v.push_back("command 3 word +32 is " + std::to_string(in.Word(32)));
        break;
    case 16:
        t += " time " + std::to_string(int32_t(in.Word(32)));
        break;
    case 21: {
        // The longest text has 47 characters, with both words at ten digits, so it fills this
        // buffer exactly with its NUL. A longer format needs a larger buffer.
        char buf[48];
        std::snprintf(buf, sizeof buf, " words %u %u patterns 0x%02X 0x%02X", in.Word(32),
                      in.Word(36), in.Byte(40), in.Byte(41));
        t += buf;
        break;
    }
    case 23:
        t += " slot " + std::to_string(int32_t(in.Word(32))) + " channel " +
             std::to_string(int32_t(in.Word(36))) + " range " + Hex(in.Word(40)) + " counter " +
             std::to_string(int32_t(in.Word(44)));
        // The 1.0 form ends after the word at +44, so only the longer form has an adjust value at
        // +48 to print.
        if (stamp == kVersion10) {
            if (in.Word(44) != 0) v.push_back("command 23 word +44 not 0 for a 1.0 unit");
        } else {
            t += " adjust " + std::to_string(int32_t(in.Word(48)));
        }
        break;
    case 24: {
        const uint32_t n = in.Word(36);
        t += " count " + std::to_string(n) + " words";
        // The count comes from the frame and may be anything, so the loop also stops after six
        // words and at the end of the data. Six words from +40 end at 64, the expected length of
        // command 24.
        for (uint32_t i = 0; i < n && i < 6 && in.Has(40 + 4 * i, 4); ++i)
            t += " " + Hex(in.Word(40 + 4 * i));
        break;
    }
    default:
        break;
    }
    for (const std::string& s : v)
        t += " [" + s + "]";
    d.text = t;
    return d;
}

// The UDP header has its command at +16, where TCP frames carry the sequence. The length word is
// reported but not compared with the size received.
DecodedDatagram DecodeDatagram(const uint8_t* data, size_t size) {
    const BeReader in(data, size);
    DecodedDatagram d;
    d.length = in.Word(0);
    d.version = in.Word(12);
    d.command = in.Word(16);
    if (size < kUdpHeaderSize) {
        d.text = std::to_string(size) + " bytes [shorter than the header]";
        return d;
    }
    std::string t = "cmd " + std::to_string(d.command) + " ver " + Hex(d.version) + " len " +
                    std::to_string(d.length) + " bytes " + std::to_string(size);
    size_t need = 0;
    switch (d.command) {
    case 1:
        need = kUdpHeaderSize;
        break;
    case 2:
        need = kSetSize;
        break;
    case 3:
        need = kDisplaySize;
        break;
    case 4:
        need = kReleaseSize;
        break;
    default:
        break;
    }
    // `need` stays 0 for an unknown command, which is then never complete. Extra bytes after a
    // known command's size are accepted.
    d.complete = need != 0 && size >= need;
    // Commands 2 and 4 begin with a record word, which puts the serial at +32 and the MAC at +40.
    // Command 3 has none, so both sit eight bytes earlier. The fields are read even from a short
    // datagram, with zeros for what is absent, so callers must look at `complete` before acting on
    // them.
    if (d.command == 2 || d.command == 4) {
        d.recordWord = in.Word(24);
        d.serial = in.Long(32);
        for (size_t i = 0; i < 6; ++i)
            d.mac[i] = in.Byte(40 + i);
        if (d.command == 2) d.network = ReadNetworkSettings(in, 48);
    } else if (d.command == 3) {
        d.serial = in.Long(24);
        for (size_t i = 0; i < 6; ++i)
            d.mac[i] = in.Byte(32 + i);
        d.word40 = in.Word(40);
        d.word44 = in.Word(44);
        d.patterns = {in.Byte(48), in.Byte(49)};
    }
    if (d.command >= 2 && d.command <= 4) {
        t += " serial \"" + UnpackSerial(d.serial) + "\" mac " + FormatMac(d.mac);
        if (d.command != 3) t += " record " + std::to_string(d.recordWord);
    }
    if (d.command == 2)
        t +=
            " address " + FormatAddress(d.network.address) + " host \"" + d.network.hostName + "\"";
    if (d.command == 3) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " words %u %u patterns 0x%02X 0x%02X", d.word40, d.word44,
                      d.patterns[0], d.patterns[1]);
        t += buf;
    }
    if (need == 0)
        t += " [unknown command]";
    else if (!d.complete)
        t += " [shorter than " + std::to_string(need) + " bytes]";
    d.text = t;
    return d;
}

} // namespace unitsim
