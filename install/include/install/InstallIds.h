// Resource ids of the launcher.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_INSTALL_DIALOG 102
#define IDC_HAND_CURSOR 108
#define IDR_MAINFRAME 128
// The About item of the window menu.
#define IDM_ABOUTBOX 0x0010
