// The unit's calibration protocol as the calibrator speaks it over TCP:
// the common message header, protocol versions, and the two converters
// that turn a message between host byte order and the big-endian wire
// order in place.
//
// Every message starts with a UnitMessageHeader and is at least 32 bytes
// long. A reply is received into a buffer of kUnitReceiveBufferSize bytes.
// The converters know the layout of every command and reply in the version
// families 1.0 to 1.3 and convert only the fields that a layout names as
// numbers; byte fields pass unchanged. They never touch a byte beyond the
// message's own length word or beyond kUnitReceiveBufferSize.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The first 24 bytes of every message.
struct UnitMessageHeader {
    LONG length;       // whole message in bytes, header included
    BYTE reserved[4];  // 0 in requests
    LONG headerLength; // always 24
    LONG version;      // protocol version
    LONG sequence;     // a reply carries the number of its request
    LONG command;      // a reply carries 0x10000 + the command it answers
};
static_assert(sizeof(UnitMessageHeader) == 24);
static_assert(offsetof(UnitMessageHeader, version) == 12);
static_assert(offsetof(UnitMessageHeader, command) == 20);

constexpr int kUnitMessageLengthOffset = 0;
constexpr int kUnitMessageVersionOffset = 12;
constexpr int kUnitMessageSequenceOffset = 16;
constexpr int kUnitMessageCommandOffset = 20;
// A request's long at +24 (0 for every request the calibrator sends), a
// reply's result word (0 = done) and second status word.
constexpr int kUnitMessageResultOffset = 24;

constexpr int kUnitMessageHeaderSize = 24;
constexpr int kUnitMessageMinimumSize = 32;
constexpr int kUnitReceiveBufferSize = 0x6000;

// A reply's code is the request's command plus this.
constexpr LONG kUnitReplyCodeBase = 0x10000;

// Protocol versions: major number in bits 24-31, minor number in bits
// 16-23, a revision below; the family is the top 16 bits.
constexpr LONG kUnitVersion10 = 0x01000000;
constexpr LONG kUnitVersion11 = 0x01010000;
constexpr LONG kUnitVersion12 = 0x01020000;
constexpr LONG kUnitVersion13 = 0x01030000;

// A host-order word of a message buffer, read or written without any
// alignment assumption.
inline LONG GetMessageWord(const BYTE* message, int offset) {
    LONG value;
    std::memcpy(&value, message + offset, sizeof value);
    return value;
}
inline void SetMessageWord(BYTE* message, int offset, LONG value) {
    std::memcpy(message + offset, &value, sizeof value);
}

// Converts a request from host to network order: header and the payload
// of its command in the layout of its version's family. A version of no
// known family, or a command the family does not know, gets the header
// only.
void MessageToNetworkOrder(BYTE* message);
// Converts a reply from network to host order. FALSE with nothing
// converted when the length is below 32 or above the largest length of
// that reply in its family; FALSE with only the header converted when the
// version belongs to no known family; TRUE otherwise.
BOOL MessageToHostOrder(BYTE* message);

// Header-only converters (the header words and the 8 bytes behind them) of
// the handshake, whose messages are 32 bytes in every version.
void MessageHeaderToNetworkOrder(BYTE* message);
void MessageHeaderToHostOrder(BYTE* message);
