// String ids of the cells page's own texts.
#pragma once

#define IDS_DEMO_MODE_DC 2001
#define IDS_DEMO_MODE_AC 2002
#define IDS_DEMO_MODE_OFF 2003
