// The build flavour of the running program. Every program but the installer
// launcher is built twice: English (ANSI code page 1252) and Japanese (932).
// The flavour is a process setting so that one test binary can check both.
#pragma once

#include "platform/WinTypes.h"

namespace kq {
enum class BuildFlavour { English, Japanese };

void SetBuildFlavour(BuildFlavour flavour);
BuildFlavour GetBuildFlavour();
inline bool IsJapaneseBuild() { return GetBuildFlavour() == BuildFlavour::Japanese; }
} // namespace kq

// The ANSI code page of the running program: 1252 or 932.
UINT GetACP();
