// Opening files: the one path every open takes (command line, File Open,
// drops, recent files, job results), and the File Open command.
#include "KQVWApp.h"

#include "KQVWDoc.h"
#include "MainFrm.h"
#include "OpenFileDialog.h"
#include "OpenFileRules.h"
#include "ViewerAppResource.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"

#include "Filacio.h"

#include <cstdio>
#include <cstring>

namespace {
// The open flags of File Open: overwrite prompt, no read-only box, the
// file must exist.
constexpr DWORD kOpenFlags = 0x1006;

int Ask(int row) {
    return ViewerFrameServices().ShowMessage(row, nullptr);
}

void Refuse() {
    ViewerFrameServices().ShowMessage(kMsgCantReadFile, nullptr);
}

// Stands for "a job was started instead": never opened, never shown.
class CJobStartedDocument : public CDocument {};
} // namespace

CDocument* CKQVWApp::JobStartedResult() {
    static CJobStartedDocument started;
    return &started;
}

LONG CKQVWApp::ReadDataFileState(const char* path, LONG* creator) {
    CFilacio access;
    const int opened = access.openReadFileInfo(path);
    if (opened != 0) {
        switch (opened) {
        case FILE_ACCESS_NOT_DATA_FILE:
            Ask(kMsgNotDataFile);
            break;
        case FILE_ACCESS_VERSION:
            Ask(kMsgBadFileVersion);
            break;
        case FILE_ACCESS_FILE_TYPE:
            Ask(kMsgBadFileType);
            break;
        default:
            break;
        }
        return -1;
    }
    KQFileFacts facts{};
    if (access.GetKqFileFacts(&facts) != 0) return -1;
    if (creator) *creator = facts.creator;
    return facts.processingState;
}

CDocument* CKQVWApp::OpenDirectly(const std::string& path) {
    if (!DataFileExists(path.c_str())) return nullptr;
    CDocument* document = CWinApp::OpenDocumentFile(path.c_str());
    if (auto* data = dynamic_cast<CKQVWDoc*>(document))
        if (CGKQDocument* model = data->GetDataDocument()) model->ApplyWindowLayout();
    return document;
}

CDocument* CKQVWApp::OpenDocumentFile(LPCTSTR fileName) {
    std::string path;
    // A path too long for the viewer is refused whole: cut short it could
    // name another file.
    if (!NormaliseOpenPath(fileName, path)) {
        Refuse();
        return nullptr;
    }
    const int kind = ClassifyDataFile(path.c_str());
    if (kind == kFileNotViewer || !DataFileExists(path.c_str())) {
        Refuse();
        return nullptr;
    }
    if (CMainFrame* frame = MainFrame())
        if (CDocument* open = frame->FindOpenDocument(path.c_str())) {
            frame->ActivateOpenDocument(path.c_str());
            return open;
        }

    CDocument* document = nullptr;
    if (kind != kFileData) {
        document = CWinApp::OpenDocumentFile(path.c_str());
    } else {
        LONG creator = 0;
        const LONG state = ReadDataFileState(path.c_str(), &creator);
        if (state == 0 && (creator == 1 || creator == 6)) {
            // Written by a unit itself: its pieces may be joined first.
            if (HasRelatedFiles(path.c_str()) && Ask(kMsgCombineRelated) == IDYES) {
                std::string output;
                return StartCombineProcess(path, &output) ? JobStartedResult() : nullptr;
            }
        } else if (state == 0 && creator >= -1 && creator <= 5) {
            if (Ask(kMsgNotSynchronized) == IDYES) {
                std::string output;
                return StartSyncProcess(path, &output) ? JobStartedResult() : nullptr;
            }
        } else if (state != 0 && state != 1 && state != 2) {
            Refuse();
            return nullptr;
        }
        document = OpenDirectly(path);
    }
    if (!document) Refuse();
    return document;
}

void CKQVWApp::OnFileOpen() {
    COpenFileDialog dialog(TRUE, nullptr, nullptr, kOpenFlags, m_openFilter, m_pMainWnd);
    dialog.m_ofn.lpstrInitialDir = m_dataFolder;
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    if (!OpenDocumentFile(path)) return;
    // The next File Open starts in the folder of this file.
    std::snprintf(m_dataFolder, sizeof m_dataFolder, "%s", path.GetString());
    if (char* slash = std::strrchr(m_dataFolder, '/')) slash[1] = '\0';
}
