// Resource ids of the viewer: the English and the Japanese resource scripts
// share them, and the code loads its texts and templates by them.
#pragma once

// Dialogs.
#define IDD_STATUS 164

// Strings.
#define IDS_GROUP_DEFAULT_NAME 137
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
#define IDS_NO_DATA 364
#define IDS_NO_CHANNEL_INFO 365
#define IDS_NO_UNIT_INFO 366
#define IDS_NOT_DATA_FILE 369
#define IDS_BAD_FILE_VERSION 370
#define IDS_BAD_FILE_TYPE 371
#define IDS_CANNOT_OVERWRITE 408
#define IDS_COMBINE_RELATED 423
#define IDS_PATH_TOO_LONG 427
