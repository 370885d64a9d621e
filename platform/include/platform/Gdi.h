// Drawing: handles and constants, pens, brushes, fonts, bitmaps, regions,
// device contexts, and the bridge to Qt images.
#pragma once

#include "platform/GdiTypes.h"
#include "platform/GdiObjects.h"
#include "platform/GdiDC.h"
#include "platform/GdiImage.h"
