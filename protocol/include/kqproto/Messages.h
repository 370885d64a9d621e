// Window messages and copy-data codes between the viewer, the sync-processor
// and the conversion library.
#pragma once

#include "platform/WinTypes.h"

// Messages to the sync-processor's status dialog.
constexpr UINT UM_START_SYNC = 0x700;     // start the synchronise job; answers 1
constexpr UINT UM_PING = 0x702;           // answers 1: the window of a started program
constexpr UINT UM_JOB_DONE = 0x703;       // hide, wait for the job, close
constexpr UINT UM_SHOW_CHILD = 0x708;     // sent by the viewer; no program handles it
constexpr UINT UM_BRING_TO_FRONT = 0x709; // come to the foreground
constexpr UINT UM_START_COMBINE = 0x70C;  // start the combine job; answers 1
// Sent to the viewer by the sync-processor's dialog when it goes (wParam:
// the dialog's window).
constexpr UINT UM_CHILD_CLOSED = 0x710;
// Posted by the conversion library to its progress window while a file is
// written: wParam 0, lParam the percent of the sheet's rows written (each
// percent once, ending at 100).
constexpr UINT UM_CONVERT_PROGRESS = 0x720;

// WM_COPYDATA codes sent to the viewer. A job's result R travels in the high
// 16 bits: code | R << 16.
constexpr DWORD CD_SYNC_RESULT = 0x701;
constexpr DWORD CD_COMBINE_RESULT = 0x70D;
// A file to delete is held by another program; a non-zero answer: released.
constexpr DWORD CD_RELEASE_FILE = 0x00200721;
// Sent by the convertor after a job to the window its request names: the
// result file's path.
constexpr DWORD CD_CONVERT_RESULT = 0x703;
// Bytes of every copy-data payload: one NUL-terminated path.
constexpr int kCopyDataBytes = 260;
