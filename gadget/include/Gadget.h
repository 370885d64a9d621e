// The gadget framework: trees of drawn gadgets inside a window.
#pragma once

#include "gadget/GCore.h"
#include "gadget/GHost.h"
#include "gadget/GDataManager.h"
#include "gadget/GPrimitive.h"
#include "gadget/GGroup.h"
#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"
#include "gadget/GDocument.h"
#include "gadget/GRepeater.h"
#include "gadget/GEditors.h"
#include "gadget/GHelpers.h"
