// Dialog data exchange: DoDataExchange lists the controls and the members
// they show; UpdateData(FALSE) fills the controls, UpdateData(TRUE) reads
// them back and validates. A value that is refused (text that is no integer,
// a number out of range, a text too long) is told to the user in a message
// box, the focus goes to the control, and the exchange fails, so that OnOK
// keeps the dialog open.
#pragma once

#include "platform/Dialog.h"

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate);

    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;

    // Notes the control the next DDV_ checks apply to and answers its token.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Tells the failure (already shown to the user) by throwing; the focus
    // goes to the last prepared control.
    [[noreturn]] void Fail();

    HWND m_lastControl = 0;
    bool m_lastWasEdit = false;
};

// Thrown by CDataExchange::Fail and caught by UpdateData.
struct CUserException {};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// value is the index of the checked button in the group that starts at id
// (the radio buttons up to the next WS_GROUP control), -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
// Binds the control with that id to the object (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);
