// Resource ids of the address-setting program's shell: the main frame's
// menu, icon and document string, the About box and the frame's texts.
// Shared by the English and the Japanese resource scripts.
#pragma once

// Main frame: menu 128, icon 128 and the document string of the template.
#define IDR_MAINFRAME 128
// The About box and its text.
#define IDD_ABOUTBOX 100
#define IDC_ABOUT_TEXT 1000

// The main window's title (also the single-instance name) and the idle
// text of the status bar; the framework's own numbers.
#define IDS_APP_TITLE 57344
#define IDS_READY 57345
