/*
 * Answers Winsock host and service look-ups by calling the kq::sys layer and keeping each result
 * in storage owned by the calling thread. A look-up checks that Winsock is started and its
 * arguments are usable, fills a plain record, turns a failure into a Winsock code, and otherwise
 * builds the C structure of pointers. When the loopback guard is on, host look-ups take a separate
 * path through dotted text, the hosts file and localhost. A returned pointer stays good until the
 * thread's next successful look-up of the same kind, which overwrites the storage.
 */
#include "SystemSockets.h"
#include "WinsockState.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using kq::winsock::Fail;
using kq::winsock::IsStarted;
using kq::winsock::LoopbackOnly;

namespace {
// What a host entry of the calling thread points into.
struct HostStorage {
    // The pointers in entry lead into the other members, so the strings and byte arrays must not
    // change or move while a caller may still use the entry.
    hostent entry{};
    std::string name;
    std::vector<std::string> aliases;
    std::vector<char*> aliasPointers;
    std::vector<std::array<char, 4>> addresses;
    std::vector<char*> addressPointers;
};

struct ServiceStorage {
    servent entry{};
    std::string name;
    std::vector<std::string> aliases;
    std::vector<char*> aliasPointers;
    std::string protocol;
};

thread_local HostStorage t_host;
thread_local ServiceStorage t_service;
thread_local char t_dotted[16];

std::mutex g_hostsMutex;
std::string g_hostsFile = "/etc/hosts";

std::nullptr_t FailNull(int error) {
    Fail(error);
    return nullptr;
}

int WinsockLookupError(kq::sys::LookupError error) {
    switch (error) {
    case kq::sys::LookupError::None:
        return 0;
    case kq::sys::LookupError::NotFound:
        return WSAHOST_NOT_FOUND;
    case kq::sys::LookupError::TryAgain:
        return WSATRY_AGAIN;
    case kq::sys::LookupError::NoRecovery:
        return WSANO_RECOVERY;
    case kq::sys::LookupError::NoData:
        return WSANO_DATA;
    }
    return WSANO_RECOVERY;
}

// Call this once texts has its final contents: a later push or move could relocate the characters,
// above all those of short strings held inside the string object. The closing null ends the list,
// so no aliases gives a list of just that null.
void PointAt(std::vector<std::string>& texts, std::vector<char*>& pointers) {
    pointers.clear();
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
}

hostent* StoreHost(kq::sys::HostRecord& record) {
    HostStorage& h = t_host;
    h.name = std::move(record.name);
    h.aliases = std::move(record.aliases);
    PointAt(h.aliases, h.aliasPointers);
    h.addresses.clear();
    for (std::uint32_t address : record.addresses) {
        std::array<char, 4> bytes;
        std::memcpy(bytes.data(), &address, 4);
        h.addresses.push_back(bytes);
    }
    // A second pass is needed because push_back may move the arrays while addresses still grows,
    // which would leave pointers taken earlier dangling.
    h.addressPointers.clear();
    for (auto& bytes : h.addresses)
        h.addressPointers.push_back(bytes.data());
    h.addressPointers.push_back(nullptr);
    h.entry.h_name = h.name.data();
    h.entry.h_aliases = h.aliasPointers.data();
    h.entry.h_addrtype = AF_INET;
    h.entry.h_length = 4;
    h.entry.h_addr_list = h.addressPointers.data();
    return &h.entry;
}

servent* StoreService(kq::sys::ServiceRecord& record) {
    ServiceStorage& s = t_service;
    s.name = std::move(record.name);
    s.aliases = std::move(record.aliases);
    PointAt(s.aliases, s.aliasPointers);
    s.protocol = std::move(record.protocol);
    s.entry.s_name = s.name.data();
    s.entry.s_aliases = s.aliasPointers.data();
    // The port stays in network order and the cast keeps its 16 bits. On a little-endian machine
    // port 443 arrives as 0xBB01, or 47873, and is stored as -17663, which callers turn back with
    // ntohs.
    s.entry.s_port = static_cast<SHORT>(record.port);
    s.entry.s_proto = s.protocol.data();
    return &s.entry;
}

// Names under the reserved top-level domain "invalid" never exist, so they
// are answered here without asking any name server.
bool IsReservedInvalidName(const char* name) {
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // One closing dot marks a fully qualified name, so "Foo.Invalid." is compared as "foo.invalid"
    // and matches. "notinvalid" does not match, as the suffix includes its dot.
    if (!lower.empty() && lower.back() == '.') lower.pop_back();
    const std::string suffix = ".invalid";
    return lower == "invalid" ||
           (lower.size() > suffix.size() &&
            lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0);
}
std::string HostsFile() {
    // Returns a copy, so that the lock is released before the hosts file is read.
    std::lock_guard<std::mutex> lock(g_hostsMutex);
    return g_hostsFile;
}

bool IsLocalhost(const char* name) {
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "localhost" || lower == "localhost.";
}

// Under the loopback guard no look-up may reach a name server: a name is
// answered from its dotted form, the hosts file, or as localhost; anything
// else is not found.
kq::sys::LookupError GuardedHostByName(const char* name, kq::sys::HostRecord& out) {
    std::uint32_t address;
    if (kq::sys::ParseDotted(name, &address)) {
        out.name = name;
        out.aliases.clear();
        out.addresses.assign(1, address);
        return kq::sys::LookupError::None;
    }
    if (kq::sys::HostsFileByName(HostsFile(), name, out) == kq::sys::LookupError::None)
        return kq::sys::LookupError::None;
    if (!IsLocalhost(name)) return kq::sys::LookupError::NotFound;
    out.name = "localhost";
    out.aliases.clear();
    out.addresses.assign(1, htonl(INADDR_LOOPBACK));
    return kq::sys::LookupError::None;
}

kq::sys::LookupError GuardedHostByAddress(std::uint32_t address, kq::sys::HostRecord& out) {
    if (kq::sys::HostsFileByAddress(HostsFile(), address, out) == kq::sys::LookupError::None)
        return kq::sys::LookupError::None;
    if (address != htonl(INADDR_LOOPBACK)) return kq::sys::LookupError::NotFound;
    out.name = "localhost";
    out.aliases.clear();
    out.addresses.assign(1, address);
    return kq::sys::LookupError::None;
}
} // namespace

namespace kq {
void SetLookupHostsFile(const char* path) {
    std::lock_guard<std::mutex> lock(g_hostsMutex);
    g_hostsFile = path ? path : "/etc/hosts";
}
} // namespace kq

ULONG inet_addr(const char* cp) {
    std::uint32_t address;
    if (!cp || !kq::sys::ParseDotted(cp, &address)) return INADDR_NONE;
    return address;
}

char* inet_ntoa(in_addr in) {
    // Two calls in one expression give the same buffer, so a caller must copy the first text
    // before asking for the next.
    std::string text = kq::sys::FormatDotted(in.s_addr);
    std::strncpy(t_dotted, text.c_str(), sizeof t_dotted - 1);
    t_dotted[sizeof t_dotted - 1] = '\0';
    return t_dotted;
}

hostent* gethostbyname(const char* name) {
    if (!IsStarted()) return FailNull(WSANOTINITIALISED);
    if (!name) return FailNull(WSAEFAULT);
    if (IsReservedInvalidName(name)) return FailNull(WSAHOST_NOT_FOUND);
    kq::sys::HostRecord record;
    kq::sys::LookupError found =
        LoopbackOnly() ? GuardedHostByName(name, record) : kq::sys::HostByName(name, record);
    // None maps to 0, so only a real failure takes this branch, and the thread's earlier entry is
    // then left untouched.
    if (int error = WinsockLookupError(found)) return FailNull(error);
    return StoreHost(record);
}

hostent* gethostbyaddr(const char* addr, int len, int type) {
    if (!IsStarted()) return FailNull(WSANOTINITIALISED);
    if (!addr || len < 4) return FailNull(WSAEFAULT);
    if (type != AF_INET) return FailNull(WSAEAFNOSUPPORT);
    std::uint32_t address;
    // addr is a char pointer with no promised alignment, so the bytes are copied rather than read
    // through a cast. Bytes past the fourth are ignored.
    std::memcpy(&address, addr, 4);
    kq::sys::HostRecord record;
    kq::sys::LookupError found = LoopbackOnly() ? GuardedHostByAddress(address, record)
                                                : kq::sys::HostByAddress(address, record);
    if (int error = WinsockLookupError(found)) return FailNull(error);
    return StoreHost(record);
}

servent* getservbyname(const char* name, const char* proto) {
    if (!IsStarted()) return FailNull(WSANOTINITIALISED);
    if (!name) return FailNull(WSAEFAULT);
    kq::sys::ServiceRecord record;
    if (!kq::sys::ServiceByName(name, proto, record)) return FailNull(WSANO_DATA);
    return StoreService(record);
}

servent* getservbyport(int port, const char* proto) {
    if (!IsStarted()) return FailNull(WSANOTINITIALISED);
    kq::sys::ServiceRecord record;
    if (!kq::sys::ServiceByPort(port, proto, record)) return FailNull(WSANO_DATA);
    return StoreService(record);
}
