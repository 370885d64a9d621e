// The data viewer: VistaroE and VistaroJ are this file with the English or
// the Japanese resources.
#include "KQVWApp.h"

CKQVWApp theApp;

KQ_IMPLEMENT_APP_MAIN()
