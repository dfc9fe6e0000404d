// Resource numbers of the updater; the dialog's logic uses the same numbers (updater/controls.h).
#define IDR_MAINFRAME 128
#define IDD_TAVISKMOBILEPANELUPDATER_DIALOG 102
#define IDC_LOCATION 1000
#define IDC_CHANGE 1001
#define IDC_MANUFACTURER 1002
#define IDC_MODEL 1003
#define IDC_VARIATION 1004
#define IDC_STATUS 1005
#define IDC_LOOK 1008
#define IDC_ADD 1010
#ifndef IDC_STATIC
#define IDC_STATIC -1
#endif
