// Reads arbitrary bytes as a resource script (with one header and one
// picture it may include) and writes the generated source.
#include "RcCompiler.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string script(reinterpret_cast<const char*>(data), size);
    kqrc::FileLoader loader = [&script](const std::string& path) -> std::optional<std::string> {
        if (path == "/fuzz/a.rc") return script;
        if (path == "/fuzz/ids.h") return std::string("#define IDS_A 1\n#define IDD_B (WM_USER+2)\n");
        if (path == "/fuzz/tiny.png") return std::string("\x89PNG\r\n\x1a\n", 8);
        return std::nullopt;
    };
    try {
        kqrc::Script parsed = kqrc::ParseScript("/fuzz/a.rc", loader, {});
        kqrc::EmitSource(parsed, "a.rc");
    } catch (const kqrc::RcError&) {
    }
    return 0;
}
