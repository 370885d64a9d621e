/*
 * Places the tests' files under the HOME folder, creating subfolders as needed; a missing HOME or
 * a failed write throws.
 */
#include "ReportFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace rptest {
namespace {
std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    if (!home) throw std::runtime_error("HOME not set");
    return home;
}
} // namespace

std::string WriteFile(const std::string& name, const std::string& text) {
    std::filesystem::path path = Home() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Tested after close, because buffered text may reach the file only then.
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path.string();
}

std::string MissingPath(const std::string& name) {
    return (Home() / name).string();
}
} // namespace rptest
