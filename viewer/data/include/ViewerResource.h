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

// The File Information dialog: the print check box of each row and its
// value, and the print comment.
#define IDD_FILE_INFORMATION 175
#define IDC_INFO_PRINT_FILE_NAME 1044
#define IDC_INFO_PRINT_SYNC 1046
#define IDC_INFO_PRINT_CREATOR 1047
#define IDC_INFO_PRINT_FILE_NO 1048
#define IDC_INFO_PRINT_START_TIME 1049
#define IDC_INFO_PRINT_END_TIME 1050
#define IDC_INFO_PRINT_START_CONDITION 1051
#define IDC_INFO_PRINT_END_CONDITION 1052
#define IDC_INFO_PRINT_CHANNELS 1054
#define IDC_INFO_PRINT_MESSAGE 1056
#define IDC_INFO_PRINT_REF_COUNT 1059
#define IDC_INFO_PRINT_REF_NUMBERS 1060
#define IDC_INFO_FILE_NAME 1061
#define IDC_INFO_SYNC 1063
#define IDC_INFO_CREATOR 1064
#define IDC_INFO_FILE_NO 1065
#define IDC_INFO_START_TIME 1067
#define IDC_INFO_END_TIME 1068
#define IDC_INFO_START_CONDITION 1069
#define IDC_INFO_END_CONDITION 1070
#define IDC_INFO_REF_NUMBERS 1071
#define IDC_INFO_CHANNELS 1072
#define IDC_INFO_MESSAGE 1074
#define IDC_INFO_REF_COUNT 1076
#define IDC_INFO_PRINT_RECOVERY 1077
#define IDC_INFO_RECOVERY 1078
#define IDC_INFO_PRINT_COMMENT 1080
#define IDC_INFO_COMMENT 1081

// The Printout Setting dialog (a tab per print kind) and the Select Groups
// dialog (a check box per display group, ids in group order).
#define IDD_PRINTOUT_SETTING 179
#define IDD_SELECT_GROUPS 180
#define IDC_PRINT_COMMENT 1083
#define IDC_PRINT_RANGE_BOX 1084
#define IDC_PRINT_COLOUR_BOX 1085
#define IDC_PRINT_GROUPS_BOX 1086
#define IDC_PRINT_RANGE_ALL 1087
#define IDC_PRINT_RANGE_CURSOR 1088
#define IDC_PRINT_BLACK_WHITE 1089
#define IDC_PRINT_COLOUR 1090
#define IDC_PRINT_GROUP_ON_DISPLAY 1091
#define IDC_PRINT_ALL_GROUPS 1092
#define IDC_PRINT_SELECTED_GROUPS 1093
#define IDC_PRINT_SELECT 1094
#define IDC_PRINT_COMMENT_LABEL 1095
#define IDC_PRINT_TABS 1096
#define IDC_SELECT_GROUP_FIRST 1098
#define IDC_SELECT_GROUP_LAST 1147
#define IDS_GRAPH_PRINT 247
#define IDS_SHEET_PRINT 248
// The text a new mark starts with.
#define IDS_NEW_MARK_TEXT 252
// The Graph window's tool bar buttons: strips of 16 x 16 cells (two for the
// toggles and the zone and grid buttons, four for the push buttons), each
// with the mask of its transparent pixels except the grid buttons; and the
// cursors of a value-axis or axis-button drag (hovering, dragging, over a
// drop target).
#define IDC_AXIS_HOVER 130
#define IDC_AXIS_DRAGGING 131
#define IDC_AXIS_DROPPING 132
#define IDB_SHOW_ALARM 133
#define IDB_SHOW_ALARM_MASK 134
#define IDB_ZOOM_IN 135
#define IDB_ZOOM_MASK 136
#define IDB_ZOOM_OUT 137
#define IDB_USER_ZONE 138
#define IDB_USER_ZONE_MASK 139
#define IDB_EDIT_ZONE 140
#define IDB_EDIT_ZONE_MASK 141
#define IDB_FULL_ZONE 142
#define IDB_FULL_ZONE_MASK 143
#define IDB_SLIDE_ZONE 144
#define IDB_SLIDE_ZONE_MASK 145
#define IDB_AUTO_ZONE 146
#define IDB_AUTO_ZONE_MASK 147
#define IDB_MULTI_ZONE 148
#define IDB_MULTI_ZONE_MASK 149
#define IDB_CLIP_WAVEFORM 150
#define IDB_CLIP_WAVEFORM_PLAIN 151
#define IDB_CLIP_WAVEFORM_MASK 152
#define IDB_LEFT_CURSOR_A 202
#define IDB_LEFT_CURSOR_B 203
#define IDB_RIGHT_CURSOR_A 204
#define IDB_RIGHT_CURSOR_B 205
#define IDB_LEFT_CURSOR_A_MASK 206
#define IDB_RIGHT_CURSOR_A_MASK 207
#define IDB_LEFT_CURSOR_B_MASK 208
#define IDB_RIGHT_CURSOR_B_MASK 209
#define IDB_GRID_DENSE2 210
#define IDB_GRID_DENSE1 211
#define IDB_GRID_STANDARD 212

// General Display Settings: the dialog, its texts and the faces of its
// tool buttons (8 x 8 cells with masks), exponent-form toggles (20 x 14)
// and the Y-axis check mask.
#define IDD_DISPLAY_SETTINGS 165
#define IDB_TOOL_SHOW_HIDE 168
#define IDB_TOOL_INCREMENT 169
#define IDB_TOOL_COPY 170
#define IDB_TOOL_DEFAULT 171
#define IDB_FORM_FACES 172
#define IDB_FORM_MASK 173
#define IDB_TOOL_INCREMENT_MASK 190
#define IDB_TOOL_COPY_MASK 191
#define IDB_TOOL_DEFAULT_MASK 192
#define IDB_TOOL_SHOW_HIDE_MASK 193
#define IDB_CHECK_MASK 195
#define IDS_MIN 218
#define IDS_MAX 219
#define IDS_CALCULATING 223
#define IDS_GROUP 224
#define IDS_CANCEL 226
#define IDS_DS_COPY 227
#define IDS_DS_PASTE 228
#define IDS_DS_SCALE_CALC 229
#define IDS_DS_GROUP_NAME 231
#define IDS_DS_LINEAR 232
#define IDS_DS_LOG 233
#define IDS_DS_TRIP1 234
#define IDS_DS_TRIP2 235
#define IDS_DS_COLOR 236
#define IDS_DS_SCALE 237
#define IDS_DS_ZONE 238
#define IDS_DS_NUMBER 239
#define IDS_DS_SHOW_HIDE 240
#define IDS_DS_INCREMENT 241
#define IDS_DS_COPY_TOOL 242
#define IDS_DS_DEFAULT 243
#define IDS_DS_Y_AXIS 244
#define IDS_DS_FORM 246
// The Conversion Details dialog and the conversion request.
#define IDD_CONVERSION_DETAILS 181
#define IDC_CONV_INTERVAL_1 1100
#define IDC_CONV_INTERVAL_2 1101
#define IDC_CONV_INTERVAL_3 1102
#define IDC_CONV_INTERVAL_4 1103
#define IDC_CONV_START 1105
#define IDC_CONV_END 1106
#define IDC_CONV_STEP 1107
#define IDC_CONV_GROUP_MODE 1108
#define IDC_CONV_CHANNEL_MODE 1109
#define IDC_CONV_FIRST_GROUP 1110
#define IDC_CONV_LAST_GROUP 1111
#define IDC_CONV_FIRST_CHANNEL 1112
#define IDC_CONV_FILE_LABEL 1113
#define IDC_CONV_LAST_CHANNEL 1114
#define IDC_CONV_PATH 1115
#define IDC_CONV_BROWSE 1116
#define IDC_CONV_START_TIME 1117
#define IDC_CONV_END_TIME 1118
#define IDC_CONV_STEP_TEXT 1119
#define IDS_EXT_TEXT 297
#define IDS_EXT_LOTUS 298
#define IDS_EXT_EXCEL 299
#define IDS_FILTER_TEXT 300
#define IDS_FILTER_LOTUS 301
#define IDS_FILTER_EXCEL 302
#define IDS_CONV_CAPTION_ASCII 304
#define IDS_CONV_CAPTION_LOTUS 305
#define IDS_CONV_CAPTION_EXCEL 306
#define IDS_CONV_FILE_TITLE 307
// The Statistics window: its dialog, title, column titles and the Status
// dialog's text while it computes.
#define IDD_STATISTICS 163
#define IDS_STATISTICS_TITLE 215
#define IDS_STAT_START_DATA_NO 216
#define IDS_STAT_END_DATA_NO 217
#define IDS_STAT_PP 220
#define IDS_STAT_MEAN 221
#define IDS_STAT_RMS 222
// The Alarm/Mark List window: marker and alarm icon strips, tab and column
// captions (screen / print), row texts and page headers.
#define IDB_LIST_MARKERS 198
#define IDB_LIST_MARKERS_MASK 199
#define IDB_ALARM_ICONS_MASK 200
#define IDB_ALARM_ICONS 201
#define IDS_LIST_PRINT_TAG_NO 266
#define IDS_LIST_MARK_TAB 378
#define IDS_LIST_ALARM_TAB 379
#define IDS_LIST_LEVEL 380
#define IDS_LIST_TYPE 381
#define IDS_LIST_ALARM_ON 382
#define IDS_LIST_ALARM_OFF 383
#define IDS_LIST_MARK_TEXT 384
#define IDS_LIST_KIND 385
#define IDS_LIST_MARK_HEADER 386
#define IDS_LIST_ALARM_HEADER 387
#define IDS_LIST_PRINT_LEVEL 388
#define IDS_LIST_PRINT_TYPE 389
#define IDS_LIST_PRINT_ALARM_ON 390
#define IDS_LIST_PRINT_ALARM_OFF 391
#define IDS_LIST_ORIGIN_MATH 393
#define IDS_LIST_ORIGIN_MONITOR 394
#define IDS_LIST_ORIGIN_VIEWER 395
#define IDS_LIST_PRINT_GROUP 396
#define IDS_LIST_PRINT_KIND 397
#define IDS_LIST_PRINT_CHANNEL 399
#define IDS_LIST_PRINT_TAG_COMMENT 400
#define IDS_LIST_PRINT_ABSOLUTE_TIME 401
#define IDS_LIST_UNKNOWN 403
#define IDS_LIST_PRINT_UNKNOWN 404
#define IDS_LIST_ORIGIN_UNIT 431
#define IDS_LIST_TRIGGER 432
#define IDS_LIST_MARK 433
#define IDS_LIST_PRINT_MARKER 434
#define IDS_LIST_MARKER 435

// The Control window: its template and texts.
#define IDD_CONTROL 162
#define IDS_CONTROL_TITLE 204
#define IDS_CONTROL_DATA_NO 205
#define IDS_CONTROL_VALUE_A 206
#define IDS_CONTROL_VALUE_B 207
#define IDS_CONTROL_VALUE_DIFFERENCE 208
#define IDS_CONTROL_CURSOR_A 209
#define IDS_CONTROL_CURSOR_B 210
#define IDS_CONTROL_DIFFERENCE 211

// Report (.rpz) and manual-sample (.mnz) windows: templates, titles,
// header captions, tab captions, column captions and report kind names.
#define IDR_KQVW_MANUAL 436
#define IDR_KQVW_REPORT 437
#define IDS_MANUAL_WINDOW_TITLE 353
#define IDS_REPORT_WINDOW_TITLE 355
#define IDS_MANUAL_PRINT_NAME 356
#define IDS_REPORT_PRINT_NAME 440
#define IDS_REPORT_SERIAL_NO 441
#define IDS_REPORT_UNIT_NO 442
#define IDS_REPORT_START_TIME 443
#define IDS_REPORT_DATE_TIME 446
#define IDS_REPORT_REPORT_KIND 447
#define IDS_REPORT_DATA_KIND 448
#define IDS_REPORT_TAB_ALL 449
#define IDS_REPORT_TAB_HOURLY 450
#define IDS_REPORT_TAB_DAILY 451
#define IDS_REPORT_TAB_WEEKLY 452
#define IDS_REPORT_TAB_MONTHLY 453
#define IDS_REPORT_TAB_FREE 454
#define IDS_REPORT_KIND_HOURLY 459
#define IDS_REPORT_KIND_DAILY 460
#define IDS_REPORT_KIND_WEEKLY 461
#define IDS_REPORT_KIND_MONTHLY 462
#define IDS_REPORT_KIND_FREE 463

// The data document's own texts: the cell of one unit in the Select Unit
// No. dialog ("Unit %d") and the progress text of the alarm read.
#define IDS_SELECT_UNIT_ENTRY 2010
#define IDS_READING_ALARM_DATA 2011
// The Sheet window's page header.
#define IDS_SHEET_DATA_LIST 311

// The Sheet window's date/time line captions.
#define IDS_SHEET_ABSOLUTE_TIME 2020
#define IDS_SHEET_RELATIVE_TIME 2021
#define IDS_SHEET_DATA_NUMBER 2022
// Export of the alarm and mark lists: the Save As dialog (its controls are
// those of the Conversion Details dialog's "Save as" group), the captions,
// the date and time forms of the cells and the column headings.
#define IDD_SAVE_AS 198
#define IDS_EXPORT_DATE_FORMAT 193
#define IDS_EXPORT_TIME_FORMAT 195
#define IDS_EXPORT_DATE 263
#define IDS_EXPORT_CHANNEL 265
#define IDS_EXPORT_TIME 268
#define IDS_EXPORT_SECOND 269
#define IDS_EXPORT_ALARM_CAPTION 406
#define IDS_EXPORT_MARK_CAPTION 407
#define IDS_EXPORT_DATE_ON 409
#define IDS_EXPORT_TIME_ON 410
#define IDS_EXPORT_SECOND_ON 411
#define IDS_EXPORT_DATE_OFF 412
#define IDS_EXPORT_TIME_OFF 413
#define IDS_EXPORT_SECOND_OFF 414
#define IDS_EXPORT_GROUP_NO 416
#define IDS_EXPORT_GROUP_NAME 417
