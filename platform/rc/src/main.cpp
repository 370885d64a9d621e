// kqrc: compiles a resource script into a C++ source file of constant
// tables that the program links.
//   kqrc [-I dir]... [-D name[=value]]... [-f E|J] -o output.cpp [-d output.d] script.rc
// -f marks the resources as the English or the Japanese set.
#include "RcCompiler.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// An empty file yields an empty string, not nullopt: inserting an empty buffer sets failbit on
// content only, and the check looks at in.bad(). Directories are turned away first, since some
// platforms let a stream open one.
std::optional<std::string> ReadFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return content.str();
}

// Writes through a temporary file so that a failed run leaves no partial
// output behind.
bool WriteFile(const std::string& path, const std::string& content) {
    // The temporary sits in the same folder as the target, so the rename stays within one file
    // system.
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << content;
        // Closing here flushes the last buffered bytes while the result can still be tested; the
        // destructor would drop a late write error, such as a full disk.
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) std::remove(temp.c_str());
    return !ec;
}

int Usage() {
    std::cerr << "usage: kqrc [-I dir]... [-D name[=value]]... [-f E|J] -o output.cpp "
                 "[-d output.d] script.rc\n";
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    kqrc::CompileOptions options;
    std::string output, depfile, script, flavour;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Accepts both spellings of an option: "-Iinc" with prefix 2 gives "inc", while "-I inc"
        // takes the next argument and advances i so the loop does not read it again. With nothing
        // left it gives an empty string.
        auto value = [&](size_t prefix) -> std::string {
            if (arg.size() > prefix) return arg.substr(prefix);
            if (i + 1 < argc) return argv[++i];
            return "";
        };
        if (arg.rfind("-I", 0) == 0)
            options.includeDirs.push_back(
                std::filesystem::absolute(value(2)).lexically_normal().string());
        else if (arg.rfind("-D", 0) == 0)
            options.defines.push_back(value(2));
        else if (arg == "-o")
            output = value(2);
        else if (arg == "-d")
            depfile = value(2);
        else if (arg == "-f")
            flavour = value(2);
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else if (script.empty())
            script = arg;
        else
            return Usage();
    }
    // A trailing "-o" without a value also ends here, because it leaves output empty.
    if (script.empty() || output.empty()) return Usage();
    if (!flavour.empty() && flavour != "E" && flavour != "J") return Usage();
    std::string scriptPath = std::filesystem::absolute(script).lexically_normal().string();
    try {
        kqrc::Script parsed = kqrc::ParseScript(scriptPath, ReadFile, options);
        // Warnings go to stderr and leave the exit code at 0.
        for (const std::string& warning : parsed.warnings)
            std::cerr << warning << "\n";
        std::string name = std::filesystem::path(scriptPath).filename().string();
        if (!WriteFile(output, kqrc::EmitSource(parsed, name, flavour))) {
            std::cerr << "kqrc: cannot write " << output << "\n";
            return 1;
        }
        // Written only once the output is in place; a failure here returns 1 but keeps the new
        // output.
        if (!depfile.empty()) {
            std::string target = std::filesystem::absolute(output).lexically_normal().string();
            if (!WriteFile(depfile, kqrc::EmitDepfile(parsed, target))) {
                std::cerr << "kqrc: cannot write " << depfile << "\n";
                return 1;
            }
        }
    } catch (const kqrc::RcError& e) {
        // The message already starts with file:line, so no prefix is added.
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
