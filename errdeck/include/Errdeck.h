// Errdeck: message boxes by message number. The caption names the message's
// kind ("Error", "Warning", "Information"); the text starts with the kind's
// letter and the number in at least four digits on a line of its own,
// followed by the message text.
#pragma once

#include "platform/WinTypes.h"

#define ERRDECK_API extern "C" __attribute__((visibility("default")))

// Message kinds.
#define MESSAGE_KIND_ERROR 0
#define MESSAGE_KIND_WARNING 1
#define MESSAGE_KIND_INFORMATION 2

// The library's message every program shows when an allocation fails.
#define MSG_INSUFFICIENT_MEMORY_CLOSE 2

// Shows the box for number, kind (0 to 2) and text, with the kind's icon
// added to style. Returns the button pressed, or 0 and shows nothing when
// the kind is not one of the three.
ERRDECK_API int ShowMessageBox(HWND owner, int number, int kind, const char* text, UINT style);

// Shows the library's own message for number; 0 and no box when the library
// has no message of that number.
ERRDECK_API int DisplayMessage(HWND owner, int number, UINT style);

// As DisplayMessage, with a line break and extra after the message's text
// when extra is not null.
ERRDECK_API int DisplayMessage2(HWND owner, int number, UINT style, const char* extra);

// TRUE with the kind and text (256 bytes) of the library's message number;
// FALSE and nothing written when there is none.
ERRDECK_API BOOL GetMessageInfo(int number, int* kind, char* text);
