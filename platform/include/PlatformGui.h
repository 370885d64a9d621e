// The window half of the platform layer: windows and messages, input,
// cursors, clipboard, controls, the screen, drawing and the message loop.
#pragma once

#include "Platform.h"
#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/Cursor.h"
#include "platform/Desktop.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "platform/Loop.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "platform/WindowDC.h"
