// String-table ids of the texts that the sheet cells, row-header lines and
// meter columns load: captions and patterns of the time column, the sample
// state names of the meter column, the halves of a meter pair and the
// interval units. The program's resource script supplies the texts; the
// framework falls back to the English text when an id is missing. Written
// as plain #defines so that resource scripts can include this header.
#pragma once

#define IDS_GS_ABSOLUTE_TIME 188 // "Absolute Time"
#define IDS_GS_RELATIVE_TIME 189 // "Relative Time"
#define IDS_GS_DATA_NUMBER 190   // "[No.]"
#define IDS_GS_DATE_DAYS 191     // "%D"
#define IDS_GS_DATE_MD 192       // "%m/%d"
#define IDS_GS_DATE_YMD 193      // "%Y/%m/%d"
#define IDS_GS_TIME_HM 194       // "%H:%M"
#define IDS_GS_TIME_HMS 195      // "%H:%M:%S"
#define IDS_GS_PLUS_OVER 196     // "+OVER"
#define IDS_GS_MINUS_OVER 197    // "-OVER"
#define IDS_GS_SKIP 198          // "SKIP"
#define IDS_GS_ILLEGAL 199       // "ILLEGAL"
#define IDS_GS_LACK 200          // "LACK"
#define IDS_GS_OFF 201           // "- OFF -"
#define IDS_GS_MIN 202           // "Min."
#define IDS_GS_MAX 203           // "Max."
#define IDS_GS_INVALID 340       // "INVALID"
#define IDS_GS_MSEC 359          // "%dmsec"
#define IDS_GS_SEC 360           // "%dsec"
#define IDS_GS_MIN_UNIT 361      // "%dmin"
#define IDS_GS_HOUR 362          // "%dhour"
