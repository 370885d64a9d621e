/*
 * Sets up a temporary folder as the current one, opens the launcher window on the files a test
 * puts there, and gives access to its gadgets and pixels. A test writes its files first and then
 * calls Open, because the dialog reads the configuration while it is created. SetUp changes the
 * current folder, the environment and the build flavour, which belong to the whole process;
 * TearDown puts back the folder and sets the flavour to English.
 */
#include "LauncherFixture.h"

#include "install/InstallApp.h"
#include "install/InstallIds.h"

#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"

#include "platform/Flavour.h"

#include <QImage>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace installtest {

// Tries every 10 milliseconds until the file can be opened. A timeout and an empty file both give
// an empty list.
std::vector<std::string> ReadRecord(const std::string& path, int waitMs) {
    for (int waited = 0; waited <= waitMs; waited += 10) {
        std::ifstream in(path);
        if (in) {
            std::vector<std::string> lines;
            std::string line;
            while (std::getline(in, line))
                lines.push_back(line);
            return lines;
        }
        usleep(10000);
    }
    return {};
}

void LauncherTest::SetUp() {
    GuiFixture::SetUp();
    char buffer[4096];
    m_previousFolder = getcwd(buffer, sizeof buffer) ? buffer : "/";
    // HOME must be set, since a std::string cannot be made from a null pointer.
    std::string pattern = std::string(std::getenv("HOME")) + "/medium.XXXXXX";
    // mkdtemp replaces the six X in place, so the folder's name is known only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    ASSERT_EQ(chdir(m_folder.c_str()), 0);
    SetLanguage("en_US.UTF-8");
    UseLauncherResourceImages();
    m_master = std::make_unique<CGRootMaster>(nullptr, 0);
    m_master->CreateManagers();
    m_boxes = std::make_unique<kq::RecordingMessageBoxes>();
}

void LauncherTest::TearDown() {
    if (m_dialog && m_dialog->m_hWnd) m_dialog->DestroyWindow();
    m_dialog.reset();
    m_master.reset();
    m_boxes.reset();
    // Not an ASSERT, so that the rest of the cleaning up still runs.
    if (chdir(m_previousFolder.c_str()) != 0) ADD_FAILURE() << "cannot return to the folder";
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    GuiFixture::TearDown();
}

void LauncherTest::SetLanguage(const char* lang) {
    // LC_ALL and LC_MESSAGES take precedence over LANG, and an empty value counts as unset. The
    // flavour is derived last, from the finished environment.
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "", 1);
    setenv("LANG", lang, 1);
    SetLauncherFlavour();
}

void LauncherTest::WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(m_folder + "/" + name, std::ios::binary);
    out << bytes;
}

void LauncherTest::WriteBmp(const std::string& name, int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(m_folder + "/" + name), "BMP"));
}

// The reference holds until the next Open or TearDown, either of which replaces or deletes the
// dialog.
CInstallDialog& LauncherTest::Open() {
    m_dialog = std::make_unique<CInstallDialog>();
    m_dialog->Create(IDD_INSTALL_DIALOG);
    Pump();
    return *m_dialog;
}

namespace {
// Adds a node before its children. The child count bounds the walk, so it does not depend on a
// null after the last sibling.
void Collect(CGCore* node, const GClassRecord* record, std::vector<CGPrimitive*>& out) {
    if (!node) return;
    if (node->IsKindOf(record)) out.push_back(static_cast<CGPrimitive*>(node));
    CGCore* first = node->GetFirstChild();
    CGCore* child = first;
    for (int n = node->GetChildCount(); n > 0 && child; --n, child = child->GetNext())
        Collect(child, record, out);
}
} // namespace

std::vector<CGPrimitive*> LauncherTest::Find(const GClassRecord* record) const {
    std::vector<CGPrimitive*> out;
    if (m_dialog) Collect(m_dialog->GetRoot(), record, out);
    return out;
}

CRect LauncherTest::RectInRoot(CGPrimitive* gadget) const {
    CRect r;
    gadget->GetRectInRoot(r);
    return r;
}

void LauncherTest::Click(CGPrimitive* gadget) {
    CPoint centre = RectInRoot(gadget).CenterPoint();
    Move(*m_dialog, centre);
    Press(*m_dialog, centre);
    Release(*m_dialog, centre);
    Pump();
}

QRgb LauncherTest::PixelAt(int x, int y) {
    Pump();
    // The mask drops the alpha byte, so expected colours must be masked too.
    return m_dialog->GetSurface()->pixel(x, y) & 0xFFFFFF;
}

} // namespace installtest
