#include "install/InstallApp.h"

#include "install/InstallDialog.h"
#include "install/InstallIds.h"

#include "gadget/GRootMaster.h"

#include "platform/Cursor.h"
#include "platform/Flavour.h"
#include "platform/GdiImage.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <QImage>

#include <map>
#include <string>

namespace {
// Where the hand cursor points: the tip of its finger in the picture.
constexpr int kHandHotX = 9, kHandHotY = 1;

bool DecodeImage(LPCSTR type, LPCSTR name, QImage& out) {
    const kq::BinaryResource* res = kq::FindBinaryResource(type, name);
    return res && out.loadFromData(res->data, static_cast<int>(res->size));
}
} // namespace

void SetLauncherFlavour() {
    kq::SetBuildFlavour(kq::UserLanguageIsJapanese() ? kq::BuildFlavour::Japanese
                                                     : kq::BuildFlavour::English);
}

void UseLauncherResourceImages() {
    kq::SetIconResourceProvider(
        [](UINT id, QImage& out) { return DecodeImage(RT_ICON, MAKEINTRESOURCE(id), out); });
    kq::SetCursorProvider([](LPCSTR name, kq::CursorResource& out) {
        // The images live as long as the program's cursors.
        static std::map<std::string, QImage> images;
        std::string key = IS_INTRESOURCE(name)
                              ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name))
                              : std::string(name ? name : "");
        QImage& image = images[key];
        if (image.isNull() && !DecodeImage(RT_CURSOR, name, image)) return false;
        out.image = &image;
        out.hotX = kHandHotX;
        out.hotY = kHandHotY;
        return true;
    });
}

CInstallApp::CInstallApp() : CWinApp("Install") {}

CInstallApp::~CInstallApp() = default;

BOOL CInstallApp::InitInstance() {
    Enable3dControls();
    // One program for both languages: texts of the configuration are read
    // in the code page of the user's language, and the resources and fonts
    // are those of that language.
    SetLauncherFlavour();
    UseLauncherResourceImages();
    m_master = std::make_unique<CGRootMaster>(nullptr, 0);
    m_master->CreateManagers();
    {
        CInstallDialog dialog;
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
    }
    m_master.reset();
    return FALSE;
}
