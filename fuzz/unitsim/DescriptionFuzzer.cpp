// Parses the input as a unit description file; a description that parses
// must give units whose serial numbers fit the wire form.
#include "unitsim/UnitSim.h"
#include "unitsim/Wire.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<unitsim::UnitDescription> units;
    std::string error;
    if (!unitsim::ParseDescription(text, "fuzz.txt", &units, &error)) {
        if (error.rfind("fuzz.txt:", 0) != 0) std::abort();
        return 0;
    }
    for (const unitsim::UnitDescription& u : units) {
        if (unitsim::UnpackSerial(unitsim::PackSerial(u.serial)) != u.serial) std::abort();
        unitsim::EncodeUnitRecord(u, u.network);
        unitsim::EncodeUnitInfoReply(u, u.modules, u.protocolVersion, 0);
    }
    return 0;
}
