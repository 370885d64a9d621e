// The platform layer's non-window half: include this for everything that
// works without a display.
#pragma once

#include "platform/WinTypes.h"
#include "platform/Errors.h"
#include "platform/Flavour.h"
#include "platform/Files.h"
