// The platform layer's non-window half: include this for everything that
// works without a display.
#pragma once

#include "platform/WinTypes.h"
#include "platform/Errors.h"
#include "platform/Flavour.h"
#include "platform/Geometry.h"
#include "platform/Text.h"
#include "platform/CString.h"
#include "platform/Time.h"
#include "platform/Paths.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Folders.h"
