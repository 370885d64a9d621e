// Ids of the dialog demo's resources.
#define IDD_DEMO 100
#define IDI_WARN 101
#define IDC_NAME 1001
#define IDC_PASSWORD 1002
#define IDC_UNIT 1003
#define IDC_LOG 1004
// First button of its radio group: the data exchange is given this id and counts on from it.
#define IDC_FAST 1005
#define IDC_SLOW 1006
#define IDC_BW 1007
#define IDC_COLOUR 1008
#define IDC_CHANNELS 1009
#define IDC_TABS 1010
#define IDC_ICON 1011
#define IDC_BROWSE 1012
#define IDC_STATUS 1013
