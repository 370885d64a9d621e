// The class records of the viewer's window roots: the common root of the
// graph, sheet and alarm/mark list windows and the three window roots.
//
// The records live here, below the data document, so that the document
// finds the roots among its children by kind without linking the windows
// that build them. A root class answers its record with
// GADGET_CLASS_WITH_RECORD in place of GADGET_DECLARE_CLASS:
//
//   class CGKQGraphRoot : public CGKQRoot {
//       GADGET_CLASS_WITH_RECORD(g_graphRootRecord)
//       ...
//   };
//
// GRECORD(CGKQGraphRoot) is then &g_graphRootRecord, and classes derived
// from the root use GADGET_IMPLEMENT_CLASS with it as usual.
#pragma once

#include "gadget/GCore.h"

// "CGKQRoot", based on CGRoot's record.
extern const GClassRecord g_kqRootRecord;
// "CGKQGraphRoot", "CGKQVWSheetRoot" and "CGKQVWListRoot", based on
// g_kqRootRecord.
extern const GClassRecord g_graphRootRecord;
extern const GClassRecord g_sheetRootRecord;
extern const GClassRecord g_listRootRecord;

#define GADGET_CLASS_WITH_RECORD(record)                                                           \
public:                                                                                            \
    static constexpr const GClassRecord& s_classRecord = record;                                   \
    const GClassRecord* GetClassRecord() const override {                                          \
        return &s_classRecord;                                                                     \
    }
