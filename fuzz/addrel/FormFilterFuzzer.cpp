// Typed texts cleaned by the settings form's field filters, in the English
// or the Japanese build (first byte): name texts keep only their character
// set, address texts end as a four-part address or "0.0.0.0".
#include "addrel/FormFilters.h"
#include "addrel/UnitTexts.h"

#include "platform/Flavour.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    kq::SetBuildFlavour(data[0] & 1 ? kq::BuildFlavour::Japanese : kq::BuildFlavour::English);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string name = FilterNameText(text);
    for (char c : name)
        if (!std::strchr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.", c) ||
            c == 0)
            std::abort();
    std::string plain = RemoveControlCharacters(text);
    for (unsigned char c : plain)
        if (c >= 1 && c <= 31) std::abort();

    std::string address = FilterAddressFieldText(text);
    DWORD word = 0;
    if (address.empty() || !ParseAddressText(address.c_str(), &word)) std::abort();
    if (FilterAddressFieldText(address) != address) std::abort();
    return 0;
}
