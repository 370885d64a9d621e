// String ids of the cells tests' own texts.
#pragma once

#define IDS_TEST_LABEL_RED 1001
#define IDS_TEST_LABEL_GREEN 1002
#define IDS_TEST_LABEL_BLUE 1003
#define IDS_TEST_TITLE 1004
