// Ids of the dialog tests' resources.
#define IDD_SETTINGS 100
#define IDD_EMPTY 101
#define IDD_GADGET 102
#define IDD_PANEL 103
#define IDD_PREVIEW 104
#define IDI_INFO 110

#define IDC_NAME 1001
#define IDC_COUNT 1002
#define IDC_ENABLED 1003
#define IDC_FAST 1004
#define IDC_SLOW 1005
#define IDC_OFF 1006
#define IDC_BW 1007
#define IDC_COLOUR 1008
#define IDC_UNIT 1009
#define IDC_LIST 1020
#define IDC_TABS 1021
#define IDC_SECRET 1022
#define IDC_ICON 1023
#define IDC_APPLY 1024
// These ids break the ascending order: 1010 and 1012 lie between IDC_UNIT (1009) and IDC_LIST
// (1020), so look here before taking a number from that gap.
#define IDC_INFO_BOX 1010
#define IDC_INFO_LABEL 1012
#define IDC_INFO_VALUE 1026
