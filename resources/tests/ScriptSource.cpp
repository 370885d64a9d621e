/*
 * Sets up the include folders of one program and parses its script, with ReadFile supplying file
 * contents to the parser.
 */
#include "ScriptSource.h"

#include "RcCompiler.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace rccheck {
namespace {

std::optional<std::string> ReadFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload returns false for a missing path instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // Catches a failed open; an empty file still gives an empty string.
    if (!in && !in.eof()) return std::nullopt;
    return content.str();
}

} // namespace

kqrc::Script ParseProgramScript(const std::filesystem::path& source, const std::string& program,
                                const std::filesystem::path& script) {
    kqrc::CompileOptions options;
    options.includeDirs = {source.string(), (source / "platform/include").string()};
    // The empty entry stands for the program's own folder.
    for (const char* sub : {"", "src", "app", "include"})
        options.includeDirs.push_back((source / program / sub).string());
    return kqrc::ParseScript(script.string(), ReadFile, options);
}

} // namespace rccheck
