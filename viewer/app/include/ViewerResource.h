// Resource ids of the viewer: the English and the Japanese resource scripts
// share them, and the code loads its texts and templates by them.
#pragma once

// Dialogs.
#define IDD_MARK 153
#define IDD_STATUS 164
#define IDD_SELECT_UNIT 196

// Controls of the Mark dialog.
#define IDC_MARK_ALL_GROUPS 1003
#define IDC_MARK_GROUP_ON_DISPLAY 1004
#define IDC_MARK_SHOW_TIME 1005
#define IDC_MARK_TEXT 1006
#define IDC_MARK_KIND 1008

// Strings.
#define IDS_GRAPH_TITLE 134
#define IDS_SHEET_TITLE 135
#define IDS_LIST_TITLE 136
#define IDS_GROUP_DEFAULT_NAME 137
// Creator names of the file information (CREATOR_) and of lists (CREATOR_TYPE_).
#define IDS_CREATOR_TYPE_1 165
#define IDS_CREATOR_TYPE_2 166
#define IDS_CREATOR_TYPE_5 167
#define IDS_CREATOR_TYPE_NONE 168
#define IDS_CREATOR_1 276
#define IDS_CREATOR_2 277
#define IDS_CREATOR_5 278
#define IDS_CREATOR_NONE 279
#define IDS_CREATOR_TYPE_3 334
#define IDS_CREATOR_3 335
#define IDS_CREATOR_TYPE_4 336
#define IDS_CREATOR_4 337
#define IDS_CREATOR_TYPE_ETC 338
#define IDS_CREATOR_ETC 339
#define IDS_CREATOR_TYPE_6 428
#define IDS_CREATOR_6 429
#define IDS_CLIPBOARD_OPEN 249
#define IDS_CLIPBOARD_EMPTY 250
#define IDS_CLIPBOARD_SET 251
#define IDS_FILE_EXISTS_REPLACE 317
#define IDS_DIRECTORY_EXISTS 318
#define IDS_NOT_SYNCHRONIZED 320
#define IDS_CHANNEL_DATA_MISSING 322
#define IDS_READING_CHANNEL_DATA 342
#define IDS_SYNC_CANNOT_EXECUTE 344
#define IDS_SYNC_ERROR 345
#define IDS_GROUP_NAME 346
#define IDS_SAMPLES_OVER_5M 354
#define IDS_EXCEL_LIMIT 357
#define IDS_LOTUS_LIMIT 358
#define IDS_SELECT_UNIT_PROMPT 363
#define IDS_NO_DATA 364
#define IDS_NO_CHANNEL_INFO 365
#define IDS_NO_UNIT_INFO 366
#define IDS_NOT_DATA_FILE 369
#define IDS_BAD_FILE_VERSION 370
#define IDS_BAD_FILE_TYPE 371
#define IDS_CANNOT_OVERWRITE 408
#define IDS_COMBINE_RELATED 423
#define IDS_PATH_TOO_LONG 427
// The Mark dialog's kinds, in list order.
#define IDS_MARK_LEFT 2001
#define IDS_MARK_CENTER 2002
#define IDS_MARK_RIGHT 2003
#define IDS_MARK_FLAG 2004

// The Select Channel dialog, its captions by label mode and the no-channel
// text; the bitmaps of the display-settings cells.
#define IDD_SELECT_CHANNEL 167
#define IDS_LABEL_CHANNEL 212
#define IDS_LABEL_TAG_NO 213
#define IDS_LABEL_TAG_COMMENT 214
#define IDS_NO_CHANNEL 245
#define IDB_COPY_MARK 187
#define IDB_COPY_CORNER_LEFT 188
#define IDB_COPY_CORNER_RIGHT 189
#define IDB_CHECK_BOX 194

// The text a new mark starts with.
#define IDS_NEW_MARK_TEXT 252
