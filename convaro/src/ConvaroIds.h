// Resource numbers of the file convertor.
#pragma once

#define IDD_CONVARO_DIALOG 102
#define IDR_MAINFRAME 128
#define IDS_CONVERTING 7
#define IDS_STATUS_TITLE 10
