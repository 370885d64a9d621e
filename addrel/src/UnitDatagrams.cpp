/*
 * Converts datagrams between host and network byte order, in place. Each public function swaps the
 * header and the numeric fields of one datagram type through shared helpers, while MAC addresses
 * and texts stay as they are. A swap undoes itself, so a datagram must be converted exactly once:
 * a request after its last field is set, a reply before its words are read.
 */
#include "addrel/UnitDatagrams.h"

#include <bit>

namespace {
// Host and network order differ only on a little-endian host; the same swap
// serves both directions.
void SwapWord(DWORD* word) {
    // On a little-endian host 0x00000104 becomes 0x04010000; on a big-endian one the word stays
    // unchanged.
    if constexpr (std::endian::native == std::endian::little) *word = __builtin_bswap32(*word);
}

// A long travels as one 64-bit number, high half first.
void SwapLong(ULONGLONG* value) {
    // Swapping the two halves as separate words would leave the low half first.
    if constexpr (std::endian::native == std::endian::little) *value = __builtin_bswap64(*value);
}

void SwapHeader(UnitDatagramHeader* header) {
    SwapWord(&header->length);
    SwapWord(&header->headerWord);
    SwapWord(&header->version);
    SwapWord(&header->command);
    SwapWord(&header->status);
}

// The block's words; its texts and reserved bytes pass unchanged.
void SwapSettings(NetworkSettingsBlock* block) {
    SwapWord(&block->length);
    SwapWord(&block->address);
    SwapWord(&block->word8);
    SwapWord(&block->mask);
    SwapWord(&block->gateway);
    SwapWord(&block->dhcp);
    SwapWord(&block->dnsAutomatic);
    SwapWord(&block->registerHostName);
    SwapWord(&block->dnsServerCount);
    // Both server words are swapped whatever dnsServerCount says, so the order of these calls does
    // not matter.
    SwapWord(&block->dnsServers[0]);
    SwapWord(&block->dnsServers[1]);
    SwapWord(&block->suffixCount);
}
} // namespace

void SearchRequestToNetworkOrder(UnitSearchRequest* request) {
    SwapHeader(&request->header);
}

void SetRequestToNetworkOrder(UnitSetRequest* request) {
    SwapHeader(&request->header);
    SwapWord(&request->recordWord);
    SwapLong(&request->serialNumber);
    SwapSettings(&request->settings);
}

// The pattern bytes are not swapped: they are copied in as single bytes and have no byte order.
void DisplayRequestToNetworkOrder(UnitDisplayRequest* request) {
    SwapHeader(&request->header);
    SwapLong(&request->serialNumber);
    SwapWord(&request->word40);
    SwapWord(&request->word44);
}

void ReleaseRequestToNetworkOrder(UnitReleaseRequest* request) {
    SwapHeader(&request->header);
    SwapWord(&request->recordWord);
    SwapLong(&request->serialNumber);
}

void UnitRecordToHostOrder(UnitRecord* record) {
    SwapHeader(&record->header);
    SwapWord(&record->recordWord);
    SwapWord(&record->word32);
    SwapWord(&record->modelCode);
    SwapWord(&record->optionBits);
    SwapWord(&record->firmwareVersion);
    SwapLong(&record->serialNumber);
    SwapSettings(&record->settings);
    for (DWORD& word : record->words408)
        SwapWord(&word);
}

void SetReplyToHostOrder(UnitSetReply* reply) {
    SwapHeader(&reply->header);
    SwapWord(&reply->result);
    SwapLong(&reply->long32);
    SwapSettings(&reply->settings);
}

void ReleaseReplyToHostOrder(UnitReleaseReply* reply) {
    SwapHeader(&reply->header);
    SwapWord(&reply->result);
    SwapLong(&reply->long32);
}
