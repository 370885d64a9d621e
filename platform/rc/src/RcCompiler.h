// Entry points of the resource compiler library: reading a script into its
// resources, and writing them as a C++ source the program links.
#pragma once

#include "RcPreprocessor.h"
#include "RcScript.h"

#include <string>
#include <vector>

namespace kqrc {

struct CompileOptions {
    std::vector<std::string> includeDirs;
    std::vector<std::string> defines; // NAME or NAME=value
};

// Reads the script at path (files through loader). Throws RcError.
Script ParseScript(const std::string& path, const FileLoader& loader,
                   const CompileOptions& options);

// The C++ source that holds the script's resources as constant tables and
// registers them with the runtime when the program starts.
// flavour is "E", "J" or empty (the set serves either build).
std::string EmitSource(const Script& script, const std::string& scriptName,
                       const std::string& flavour = "");

// A make-style dependency file for the generated output.
std::string EmitDepfile(const Script& script, const std::string& output);

} // namespace kqrc
