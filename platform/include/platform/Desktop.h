// The screen: its size, the work area (the screen less the desktop's panels,
// from the screen's available geometry) and the system metrics the windows
// use.
#pragma once

#include "platform/WinTypes.h"

#define SPI_GETWORKAREA 0x0030

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69

// SPI_GETWORKAREA fills the RECT that param points to; other actions answer
// FALSE.
BOOL SystemParametersInfo(UINT action, UINT uiParam, LPVOID param, UINT winIni);
int GetSystemMetrics(int index);
// The desktop's token (a window that stands for the whole screen); its
// window rect is the screen.
HWND GetDesktopWindow();
