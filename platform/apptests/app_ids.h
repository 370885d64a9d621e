// Ids shared by the application framework tests and their resource script.
#pragma once

#define IDR_MAINFRAME 128
#define IDR_TEXTTYPE 129
#define IDR_DATATYPE 130
#define ID_CMD_MARK 32771
#define ID_CMD_GRID 32772
#define ID_CMD_DOCONLY 32773
#define IDD_ASK 200
#define IDC_ANSWER 1001
