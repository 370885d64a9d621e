/*
 * Chains the class records of three root kinds through one shared base record up to CGRoot's own
 * record.
 */
#include "GKQRootRecords.h"

#include "gadget/GRoot.h"

const GClassRecord g_kqRootRecord = {"CGKQRoot", &CGRoot::s_classRecord};
const GClassRecord g_graphRootRecord = {"CGKQGraphRoot", &g_kqRootRecord};
const GClassRecord g_sheetRootRecord = {"CGKQVWSheetRoot", &g_kqRootRecord};
const GClassRecord g_listRootRecord = {"CGKQVWListRoot", &g_kqRootRecord};
