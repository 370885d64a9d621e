// Ids shared by the test program and its resource script.
#pragma once

#define IDR_MAIN 128
#define IDD_SETTINGS 179
#define IDB_TINY 200
#define IDC_BASE 1080
#define IDC_NAME (IDC_BASE + 3)
#define IDC_RANGE (IDC_BASE + 4)
#define IDC_ALL (IDC_BASE + 7)
#define IDC_CURSOR (IDC_BASE + 8)
#define IDC_TAB (IDC_BASE + 16)
#define IDC_KIND 1100
#define IDC_LIST 1101
#define IDC_SHOW 1102
#define ID_SHOW_GRID (WM_USER + 1)
#define ID_FILE_IMPORT 32771

#define IDS_GREETING 100
#define IDS_JAPANESE 101
#define IDS_EURO 102
#define IDS_ESCAPES 103
#define IDS_EMPTY 104

// C++ only; the resource compiler reads only the directives of a header.
#ifdef __cplusplus
inline constexpr int kTestIdCount = 17;
#endif
