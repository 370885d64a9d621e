// The address-setting program's document: it keeps its own modified word
// and owns the gadget document (search results and list rows) under the
// application's root master.
#pragma once

#include "gadget/GDocument.h"
#include "platform/Document.h"

class CGAddrelDocument;

class CAddrelDoc : public CDocument {
    DECLARE_DYNCREATE(CAddrelDoc)
public:
    CAddrelDoc();
    ~CAddrelDoc() override;

    BOOL OnNewDocument() override;
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL modified = TRUE) override;

    CGAddrelDocument* GetGadgetDocument() const { return m_gadgetDocument; }

private:
    BOOL m_modified = FALSE;
    CGAddrelDocument* m_gadgetDocument = nullptr;
};
