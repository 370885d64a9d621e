// Resource ids of the calibrator's application shell, shared by its code
// and its resource scripts.
#pragma once

#define IDD_ABOUTBOX 100
#define IDD_NEW_PASSWORD 102
#define IDD_PASSWORD 103
#define IDR_MAINFRAME 128

#define IDC_NEW_PASSWORD 1000
#define IDC_NEW_PASSWORD_AGAIN 1001
#define IDC_PASSWORD 1003

#define ID_FILE_WRITE 32771
#define ID_FILE_NEW_PASSWORD 32772
