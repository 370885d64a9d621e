// The calibrator: TrimloE and TrimloJ are this file with the English or the
// Japanese resources.
#include "KQCalibApp.h"

CKQCalibApp theApp;

KQ_IMPLEMENT_APP_MAIN()
