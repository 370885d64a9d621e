// Resource ids of the viewer's application, main frame and document kinds:
// menus, accelerators, the tool bar, the About box, the document strings and
// the commands. Shared by the English and the Japanese resource scripts.
#pragma once

// Main frame: menu, accelerators, tool bar, icon and title (string 128).
#define IDR_MAINFRAME 128
// Document kinds (menu, icon and document string of each template).
#define IDR_KQVWTYPE 129      // .kqd, graph window
#define IDR_KQVW_LIST 156     // alarm/mark list window
#define IDR_KQVW_COMBINED 157 // .kqc, graph window
#define IDR_KQVW_SHEET 160    // sheet window
#define IDR_KQVW_DEFAULT 161  // placeholder of any other file
#define IDR_KQVW_SYNC 162     // .kqs, graph window

#define IDD_ABOUTBOX 100
#define IDC_ABOUT_TEXT 1000

// The four texts of the settings-section prefix, and the File Open filter.
#define IDS_PRODUCT_VERSION 131
#define IDS_PROGRAM_NAME 132
#define IDS_PROGRAM_VERSION 133
#define IDS_OPEN_FILTER 155
#define IDS_PRODUCT_NAME 430

// Commands.
#define ID_WINDOW_CONTROL 32771
#define ID_WINDOW_STATISTICS 32772
#define ID_WINDOW_GRAPH 32773
#define ID_WINDOW_SHEET 32774
#define ID_VIEW_CHANNEL_NO 32775
#define ID_VIEW_TAG_COMMENT 32776
#define ID_CONVERT_ASCII 32778
#define ID_CONVERT_EXCEL 32779
#define ID_CONVERT_LOTUS 32780
#define ID_INFO_ABOUT_DATA 32781
#define ID_VIEW_DISPLAY_SETTINGS 32782
#define ID_VIEW_TAG_NO 32783
#define ID_EDIT_APPEND_MARK 32785
#define ID_EDIT_DELETE_MARK 32786
#define ID_EDIT_RESET_MARK 32787
#define ID_EDIT_ERASE_CURSOR 32788
#define ID_FILE_PRINT_SETTINGS 32789
#define ID_FILE_SYNC_PROCESS 32790
#define ID_SELECT_ALL 32791
#define ID_FORMAT_YYYYMMDD 32792
#define ID_FORMAT_MMDD 32793
#define ID_FORMAT_DAYS 32794
#define ID_FORMAT_DATE_NONE 32795
#define ID_FORMAT_HHMMSS_MS 32796
#define ID_FORMAT_HHMMSS 32797
#define ID_FORMAT_HHMM 32798
#define ID_FORMAT_DATA_NO 32799
#define ID_LAYOUT_AUTO 32811
#define ID_LAYOUT_HORIZONTAL 32812
#define ID_LAYOUT_VERTICAL 32813
#define ID_VIEW_ABSOLUTE_TIME 32814
#define ID_VIEW_RELATIVE_TIME 32815
#define ID_WINDOW_ALARM_MARK 32816
#define ID_LIST_CONVERT_ASCII 32818
#define ID_LIST_CONVERT_EXCEL 32819
#define ID_LIST_CONVERT_LOTUS 32820
#define ID_MARK_RIGHT_CURSOR_A 32821
#define ID_MARK_LEFT_CURSOR_A 32822
#define ID_MARK_RIGHT_CURSOR_B 32823
#define ID_MARK_LEFT_CURSOR_B 32824
#define ID_FILE_SAVE_TEMPLATE 32829
#define ID_FILE_USE_TEMPLATE 32830
#define ID_VIEW_APPLY_FILE_SETTINGS 32831
#define ID_VIEW_TIME_TOGGLE 32832
#define ID_FILE_COMBINE_PROCESS 32833

// The File Open dialog's preview panel (child template of the dialog) and
// the texts of the preview and the path dialog.
#define IDD_OPEN_PREVIEW 155
#define IDC_PREVIEW_PLACEHOLDER 1119
#define IDC_PREVIEW_GROUP 1010
#define IDC_PREVIEW_LABEL0 1012
#define IDC_PREVIEW_VALUE0 1026
#define IDS_PREVIEW_FILE_INFORMATION 158
#define IDS_PREVIEW_FILE_VERSION 159
#define IDS_PREVIEW_SYNC_NOT_DONE 163
#define IDS_PREVIEW_CREATOR 164
#define IDS_PREVIEW_FILE_NO 170
#define IDS_PREVIEW_START_CONDITION 171
#define IDS_PREVIEW_START_POINT 172
#define IDS_PREVIEW_START_DIVIDED 173
#define IDS_PREVIEW_UNKNOWN 174
#define IDS_PREVIEW_END_CONDITION 175
#define IDS_PREVIEW_END_POINT 176
#define IDS_PREVIEW_END_DIVIDED 177
#define IDS_PREVIEW_INCOMPLETE 179
#define IDS_PREVIEW_START_TIME 180
#define IDS_PREVIEW_END_TIME 181
#define IDS_PREVIEW_CHANNEL_COUNT 185
#define IDS_PATH_DIALOG_OK 225
#define IDS_PREVIEW_TIME_FORMAT 303
#define IDS_PREVIEW_SYNC_PROCESS 319
#define IDS_PREVIEW_ERROR_OCCURRED 323
#define IDS_PREVIEW_RECOVERY_NONE 331
#define IDS_PREVIEW_RECOVERED 332
#define IDS_PREVIEW_SYNC_DONE 343
#define IDS_PREVIEW_FILE_RECOVERY 351
#define IDS_EXT_MANUAL 438
#define IDS_EXT_REPORT 439
#define IDS_PREVIEW_MODE 455
#define IDS_PREVIEW_FILE_TYPE 456
#define IDS_PREVIEW_STATUS 457
#define IDS_PREVIEW_CHANNEL_NUM 458
// The question before a changed document closes (the framework's number).
#define IDS_ASK_SAVE_CHANGES 61440
