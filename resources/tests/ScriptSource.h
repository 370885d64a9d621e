// Reads a program's resource script from the source tree as the build
// compiles it, for the checks that walk every script.
#pragma once

#include "RcScript.h"

#include <filesystem>

namespace rccheck {

// The script of `program` (its folder below source) parsed with the include
// folders its build gives: the tree, the platform's headers and the
// program's own folder or its src, app or include folder.
kqrc::Script ParseProgramScript(const std::filesystem::path& source, const std::string& program,
                                const std::filesystem::path& script);

} // namespace rccheck
