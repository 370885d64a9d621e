#include "addrelapp/AddrelDoc.h"

#include "addrelapp/AddrelApp.h"

#include "addrel/CGAddrelDocument.h"
#include "addrel/CGZrRootMaster.h"

IMPLEMENT_DYNCREATE(CAddrelDoc, CDocument)

CAddrelDoc::CAddrelDoc() {
    CGCore* master = nullptr;
    if (CAddrelApp* app = AddrelApp()) master = app->GetRootMaster();
    if (!master) master = GetRootMaster();
    m_gadgetDocument = new CGAddrelDocument(master, 0, nullptr);
}

CAddrelDoc::~CAddrelDoc() {
    // The root, a child of the gadget document, is the view's and has gone
    // with it already.
    delete m_gadgetDocument;
    m_gadgetDocument = nullptr;
}

BOOL CAddrelDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

BOOL CAddrelDoc::IsModified() {
    return m_modified;
}

void CAddrelDoc::SetModifiedFlag(BOOL modified) {
    m_modified = modified;
}
