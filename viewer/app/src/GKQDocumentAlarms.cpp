// The alarm list of the opened file, read on first use.
#include "GKQDocument.h"

// The alarm list's reader comes with the alarm manager; until then a file
// shows no alarms.
void CGKQDocument::LoadAlarms(const char*) {}
