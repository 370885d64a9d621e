// Resource ids of the calibrator gadgets' tests.
#pragma once

#define IDB_TEST_RED 201
#define IDB_TEST_STRIP 202
#define IDS_TEST_BOX_TEXT 301
#define IDS_TEST_ITEM_A 311
#define IDS_TEST_ITEM_B 312
