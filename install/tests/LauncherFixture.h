// A temporary medium folder (the current folder while a test runs) with the
// launcher's configuration and bitmaps, the launcher window opened on it,
// the message boxes it showed, and its gadgets by kind.
#pragma once

#include "GuiFixture.h"

#include "install/InstallDialog.h"

#include "gadget/GCore.h"
#include "gadget/GPrimitive.h"
#include "gadget/GRootMaster.h"

#include "platform/MessageBox.h"

#include <QRgb>

#include <memory>
#include <string>
#include <vector>

namespace installtest {

// The folder the set-up stand-in records into; its lines are its folder,
// then its arguments.
std::vector<std::string> ReadRecord(const std::string& path, int waitMs = 5000);

class LauncherTest : public kqtest::GuiFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The user's locale (LANG; LC_ALL and LC_MESSAGES cleared) and the
    // flavour the launcher takes from it.
    void SetLanguage(const char* lang);
    void WriteFile(const std::string& name, const std::string& bytes);
    void WriteIni(const std::string& text) { WriteFile("InstallWindow.ini", text); }
    // A BMP of one colour.
    void WriteBmp(const std::string& name, int width, int height, QRgb colour);

    // Opens the launcher on the folder (as the program does, without its
    // modal loop).
    CInstallDialog& Open();
    CInstallDialog& Dialog() { return *m_dialog; }

    // The gadgets of a kind in creation order, depth first.
    std::vector<CGPrimitive*> Find(const GClassRecord* record) const;
    CRect RectInRoot(CGPrimitive* gadget) const;
    // A click with real mouse events at the gadget's centre.
    void Click(CGPrimitive* gadget);
    // The screen colour at a point of the launcher window.
    QRgb PixelAt(int x, int y);

    std::string m_folder;
    std::unique_ptr<kq::RecordingMessageBoxes> m_boxes;

private:
    std::string m_previousFolder;
    std::unique_ptr<CGRootMaster> m_master;
    std::unique_ptr<CInstallDialog> m_dialog;
};

} // namespace installtest
