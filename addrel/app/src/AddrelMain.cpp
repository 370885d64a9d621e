// The address-setting program: AddrelE and AddrelJ are this file with the
// English or the Japanese resources.
#include "addrelapp/AddrelApp.h"

CAddrelApp theApp;

KQ_IMPLEMENT_APP_MAIN()
