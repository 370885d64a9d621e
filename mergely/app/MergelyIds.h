// Resource numbers of the sync-processor.
#pragma once

#define IDD_MERGELY_DIALOG 102
#define IDR_MAINFRAME 128
