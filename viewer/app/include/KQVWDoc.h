// The viewer's MFC documents: CKQVWDoc, the document of a data file
// (.kqd, .kqs, .kqc), and CKQVWDefaultDoc, the placeholder of the first
// template. Both are shells here; the data document inside CKQVWDoc and its
// commands come with the opening of files.
#pragma once

#include "platform/Document.h"

class CKQVWDoc : public CDocument {
    DECLARE_DYNCREATE(CKQVWDoc)
};

class CKQVWDefaultDoc : public CDocument {
    DECLARE_DYNCREATE(CKQVWDefaultDoc)
};
