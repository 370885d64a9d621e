// The root master and its managers: shared fonts matched on five fields,
// bitmap resources, bitmap files, and where the tooltip box goes.
#include "GadgetTestUtil.h"

#include "platform/Flavour.h"
#include "platform/GdiImage.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace gtest_gadget;

// The global pointer that GetRootMaster returns follows the master's lifetime. The inner braces
// destroy the master before the last check, which would otherwise still find it registered.
TEST(Master, OneMasterManagersInOrderAndProgramFolder) {
    EXPECT_EQ(GetRootMaster(), nullptr);
    {
        CGRootMaster master(nullptr, 0);
        EXPECT_EQ(GetRootMaster(), &master);
        // A font request before CreateManagers must return null instead of failing, because the
        // master has no font manager to ask yet.
        EXPECT_EQ(master.GetFontBySize(14, 0, 0), nullptr) << "no managers yet";
        master.CreateManagers();
        const GClassRecord* order[] = {GRECORD(CGFontManager),         GRECORD(CGBitmapManager),
                                       GRECORD(CGClipboard),           GRECORD(CGStocker),
                                       GRECORD(CGSharedMemoryManager), GRECORD(CGPictureManager)};
        // The count is an ASSERT because the loop below reads children 0 to 5 by index.
        ASSERT_EQ(master.GetChildCount(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(master.GetChild(i)->IsKindOf(order[i])) << i;
        // More than one character is required, so a bare "/" does not pass as a program folder.
        EXPECT_TRUE(master.m_programFolder.GetLength() > 1);
        EXPECT_EQ(master.m_programFolder[master.m_programFolder.GetLength() - 1], '/');
    }
    EXPECT_EQ(GetRootMaster(), nullptr);
}

// Sharing is checked by pointer: a request that matches an existing font on the five fields must
// return the same object, and a difference in one of them must not.
TEST(Fonts, SharedByHeightEscapementWeightItalicAndUnderline) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CGFont* bold = GetFontBySize(14, GF_BOLD, 0);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(GetFontBySize(14, GF_BOLD, 0), bold);
    EXPECT_NE(GetFontBySize(14, 0, 0), bold) << "weight differs";
    // The existing bold font is an Arial one, yet a request for another face with the same five
    // fields gets it back.
    EXPECT_EQ(master.GetFontByFace("Courier New", 14, GF_BOLD, 0), bold) << "face not compared";

    LOGFONT lf = bold->GetDescription();
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    EXPECT_EQ(lf.lfPitchAndFamily, 0x30);
    // Each row changes one field of the bold font's description, and the last member says whether
    // the request must still find that font. Weight has no row because the request with flags 0
    // above covers it.
    struct Change {
        const char* field;
        void (*apply)(LOGFONT&);
        bool shared;
    } changes[] = {
        {"height", [](LOGFONT& f) { f.lfHeight = 15; }, false},
        {"escapement", [](LOGFONT& f) { f.lfEscapement = 900; }, false},
        {"italic", [](LOGFONT& f) { f.lfItalic = 1; }, false},
        {"underline", [](LOGFONT& f) { f.lfUnderline = 1; }, false},
        {"width", [](LOGFONT& f) { f.lfWidth = 9; }, true},
        {"strike-out", [](LOGFONT& f) { f.lfStrikeOut = 1; }, true},
        {"character set", [](LOGFONT& f) { f.lfCharSet = 128; }, true},
        {"quality", [](LOGFONT& f) { f.lfQuality = 3; }, true},
    };
    for (const Change& c : changes) {
        // A fresh copy for each row keeps earlier changes out, so exactly one field differs from
        // the bold font.
        LOGFONT changed = lf;
        c.apply(changed);
        EXPECT_EQ(master.GetFontByLogFont(changed) == bold, c.shared) << c.field;
    }
    EXPECT_NE(CGFont::GetFontHandle(bold)->GetSafeHandle(), nullptr);
    EXPECT_EQ(CGFont::GetFontHandle(nullptr), nullptr);
}

TEST(Fonts, JapaneseBuildAsksForTheGothicFaceAtCharacterSet128) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    LOGFONT lf = MakeFontDescription(12, GF_ITALIC, 0);
    // The flavour is a global setting that outlives the test. It is set back right after the call,
    // since the description already holds everything the checks read.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    EXPECT_EQ(lf.lfCharSet, 128);
    EXPECT_STREQ(lf.lfFaceName, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E");
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfWeight, 400);
}

TEST(Bitmaps, ResourcesAreSharedAndAMissingOneMatchesNothing) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(0x112233);
    kq::RegisterBitmapResource(4711, image);
    CGBitmap* bitmap = GetBitmapResource(4711);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->m_width, 6);
    EXPECT_EQ(bitmap->m_height, 4);
    EXPECT_EQ(GetBitmapResource(4711), bitmap);
    // An unregistered id still yields an object, but its resource id is 0. The next request for
    // 4712 therefore finds no match and gets a different object.
    CGBitmap* missing = GetBitmapResource(4712);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->m_resourceId, 0u);
    EXPECT_NE(GetBitmapResource(4712), missing) << "a failed load matches no later request";
}

TEST(Pictures, LoadedOnceByFullPathMissingFilesLeaveNothing) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    namespace fs = std::filesystem;
    fs::path dir = fs::path(std::getenv("HOME")) / "pics";
    fs::create_directories(dir);
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(0xFF0000);
    ASSERT_TRUE(image.save(QString::fromStdString((dir / "p.bmp").string()), "BMP"));

    // This name must not exist yet: the first lookup relies on that, and copy_file further down
    // throws if its target exists.
    std::string missing = (dir / "none.bmp").string();
    EXPECT_EQ(master.GetPicture(missing.c_str()), nullptr);
    // Unlike a missing bitmap resource, a missing file gives null and adds no child to the picture
    // manager.
    EXPECT_EQ(master.m_pictures->GetChildCount(), 0);

    std::string path = (dir / "p.bmp").string();
    CGPicture* picture = master.GetPicture(path.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->m_width, 5);
    EXPECT_EQ(picture->m_height, 3);
    // The path goes up and back into the same folder, so its text differs while the file is the
    // same. Comparing the strings as given would load the picture twice.
    std::string roundabout = (dir / ".." / "pics" / "p.bmp").string();
    EXPECT_EQ(master.GetPicture(roundabout.c_str()), picture);

    // A file that appears later is tried again.
    fs::copy_file(dir / "p.bmp", missing);
    EXPECT_NE(master.GetPicture(missing.c_str()), nullptr);
}

// The box is the text plus 7 by 6 pixels, placed 3 left of and 20 below the cursor: (100,100)
// gives (97,120) to (154,140). At x 780 it would end at 834, so it moves left to end at 800. At y
// 560 it would end at 600, past 570, so it goes above and ends 3 pixels over the cursor.
TEST(ToolTip, PlacedBelowTheCursorInsideTheWorkArea) {
    const CRect work(0, 0, 800, 570); // a task bar below 570
    struct Case {
        const char* name;
        CPoint cursor;
        CSize text;
        CRect expected;
    } cases[] = {
        {"plain", {100, 100}, {50, 14}, {97, 120, 154, 140}},
        {"near the right edge: moved left", {780, 100}, {50, 14}, {743, 120, 800, 140}},
        {"near the bottom: above the cursor", {100, 560}, {50, 14}, {97, 537, 154, 557}},
    };
    for (const Case& c : cases) {
        CRect box = PlaceToolTip(c.cursor, c.text, work);
        EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom}),
                  (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right,
                                     c.expected.bottom}))
            << c.name;
    }
}
