// Resource ids of the calibrator shared by its code and its resource scripts.
#pragma once

#define IDD_WRITE_CONFIRM 101

// Texts the unit, module and step screens share.
#define IDS_BACK 205
#define IDS_SERIAL_CAPTION 207
#define IDS_CALIBRATE 209
#define IDS_HELP_UNIT_INFORMATION 435

#define IDS_WRITING_VALUE 225
#define IDS_WRITING_MODULE 226
#define IDS_CONNECTION_FAILURE 227
#define IDS_WRITE_FAILURE 228
#define IDS_CALIBRATE_FAILURE 229
#define IDS_CONNECTION_LOST 240
#define IDS_CHANNEL_CAPTION 241
#define IDS_PASSWORD_MISMATCH 460
#define IDS_PASSWORD_WRONG 461
