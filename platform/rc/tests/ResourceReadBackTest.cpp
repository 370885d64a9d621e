// The test script (data/test.rc) is compiled by the build into this test
// program; these tests read every kind of resource back through the
// runtime lookups.
#include "platform/Flavour.h"
#include "platform/Resources.h"

#include "data/test_ids.h"

#if __has_include("platform/CString.h")
#include "platform/CString.h"
// Defined only where the header can be found, so the CString test further down drops out of builds
// that lack it.
#define KQ_TEST_CSTRING 1
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Runs a test body in one flavour and restores English afterwards.
class FlavourScope {
public:
    explicit FlavourScope(kq::BuildFlavour flavour) { kq::SetBuildFlavour(flavour); }
    // This sets English, not the flavour found on entry, so scopes must not be nested: leaving an
    // inner one would switch the rest of the outer one to English.
    ~FlavourScope() { kq::SetBuildFlavour(kq::BuildFlavour::English); }
};

// A file that cannot be opened gives an empty string and no error, so callers have to check for
// that themselves.
std::string FileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ResourceStrings, TextsComeInTheProgramsCodePage) {
    struct Case {
        kq::BuildFlavour flavour;
        UINT id;
        std::string expected;
    };
    // The seven characters of IDS_JAPANESE take 14 bytes in code page 932 and become seven
    // question marks in 1252, one for each character and not for each byte. The euro sign is 0x80
    // in 1252; code page 932 has none, and the Japanese set supplies a text of its own.
    const Case cases[] = {
        {kq::BuildFlavour::English, IDS_GREETING, "Hello, world"},
        {kq::BuildFlavour::Japanese, IDS_GREETING, "Hello, world"},
        {kq::BuildFlavour::Japanese, IDS_JAPANESE,
         "\x83\x60\x83\x83\x83\x93\x83\x6c\x83\x8b\x91\x49\x91\xf0"},
        {kq::BuildFlavour::English, IDS_JAPANESE, "???????"},
        {kq::BuildFlavour::English, IDS_EURO, "Price: 5\x80"},
        {kq::BuildFlavour::Japanese, IDS_EURO, "\x89\xbf\x8a\x69: 5\x89\x7e"}, // the Japanese set
        {kq::BuildFlavour::English, IDS_ESCAPES, "Line1\nCol\tA \"quoted\" \\ end"},
        {kq::BuildFlavour::English, 57345, "Ready"},
    };
    for (const Case& c : cases) {
        FlavourScope scope(c.flavour);
        SCOPED_TRACE(testing::Message() << "id " << c.id << " code page " << GetACP());
        EXPECT_EQ(kq::LoadStringText(c.id), c.expected);
        char buffer[64];
        // The result counts bytes without the terminator, so a double-byte character adds two to
        // it.
        EXPECT_EQ(LoadString(nullptr, c.id, buffer, sizeof buffer),
                  static_cast<int>(c.expected.size()));
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST(ResourceStrings, SetOfTheCurrentFlavourComesFirst) {
    {
        // The inner block ends this scope before the last two checks, which therefore run in
        // English again.
        FlavourScope scope(kq::BuildFlavour::Japanese);
        const kq::MenuTemplate* menu = kq::FindMenu(IDR_MAIN);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(kq::ResourceText(menu->items[0].text), "\x83\x74\x83\x40\x83\x43\x83\x8b(&F)");
        // Ids the Japanese set lacks come from the set for either build.
        EXPECT_NE(kq::FindDialog(IDD_SETTINGS), nullptr);
        EXPECT_EQ(kq::LoadStringText(IDS_GREETING), "Hello, world");
    }
    EXPECT_STREQ(kq::FindMenu(IDR_MAIN)->items[0].text, "&File");
    // The code page argument decides the conversion whatever the flavour: the English text is
    // found, but 932 has no euro sign and a question mark takes its place.
    EXPECT_EQ(kq::ResourceText(kq::FindStringUtf8(IDS_EURO), 932), "Price: 5?");
}

TEST(ResourceStrings, MissingOrEmptyIdGivesAnEmptyStringAndZero) {
    // 0, 99 and 65535 are not in the table, while IDS_EMPTY is there with an empty text.
    // LoadString and LoadStringText answer alike for both kinds.
    for (UINT id : {0u, 99u, static_cast<UINT>(IDS_EMPTY), 65535u}) {
        // The buffer starts with other text to show that a failed load still writes a terminator
        // at its front.
        char buffer[8] = "junk";
        EXPECT_EQ(LoadString(nullptr, id, buffer, sizeof buffer), 0) << id;
        EXPECT_STREQ(buffer, "") << id;
        EXPECT_EQ(kq::LoadStringText(id), "") << id;
    }
    // Only this lookup tells the two kinds apart: null for a missing id, a pointer to an empty
    // text for IDS_EMPTY.
    EXPECT_EQ(kq::FindStringUtf8(99), nullptr);
    ASSERT_NE(kq::FindStringUtf8(IDS_EMPTY), nullptr);
}

TEST(ResourceStrings, TruncationKeepsDoubleByteCharactersWhole) {
    struct Case {
        kq::BuildFlavour flavour;
        UINT id;
        int max;
        std::string expected;
    };
    // The size includes the terminator, so 6 leaves room for the five letters of Hello and 1 for
    // nothing but the terminator. With 4, three bytes remain and the third stays unused, because
    // half a character must not be written.
    const Case cases[] = {
        {kq::BuildFlavour::English, IDS_GREETING, 6, "Hello"},
        {kq::BuildFlavour::English, IDS_GREETING, 1, ""},
        {kq::BuildFlavour::Japanese, IDS_JAPANESE, 4, "\x83\x60"}, // 3 bytes fit one character
        {kq::BuildFlavour::Japanese, IDS_JAPANESE, 5, "\x83\x60\x83\x83"}, // exactly two
        {kq::BuildFlavour::Japanese, IDS_GREETING, 3, "He"},
    };
    for (const Case& c : cases) {
        FlavourScope scope(c.flavour);
        char buffer[32];
        // Filling with x makes a stray write visible: the byte at index max, the first one outside
        // the permitted size, must still be x after the call.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadString(nullptr, c.id, buffer, c.max), static_cast<int>(c.expected.size()));
        EXPECT_EQ(std::string(buffer), c.expected);
        EXPECT_EQ(buffer[c.max], 'x') << "wrote past the buffer";
    }
    // With size 0 there is no room even for a terminator, so the buffer has to stay as it was.
    char untouched[4] = "abc";
    EXPECT_EQ(LoadString(nullptr, IDS_GREETING, untouched, 0), 0);
    EXPECT_STREQ(untouched, "abc");
}

#ifdef KQ_TEST_CSTRING
TEST(ResourceStrings, CStringLoadsFromTheTable) {
    FlavourScope scope(kq::BuildFlavour::Japanese);
    CString text("old");
    EXPECT_TRUE(text.LoadString(IDS_JAPANESE));
    // The length is in bytes: seven characters of two bytes each.
    EXPECT_EQ(text.GetLength(), 14);
    // A failed load empties the string and does not keep the text loaded before, so a caller who
    // still needs that text must copy it first.
    EXPECT_FALSE(text.LoadString(99));
    EXPECT_TRUE(text.IsEmpty());
}
#endif

TEST(ResourceStrings, ConverterHandlesEveryCodePage) {
    EXPECT_EQ(kq::ResourceText("5\xE2\x82\xAC", 1252), "5\x80");
    EXPECT_EQ(kq::ResourceText("\xE3\x83\x81", 932), "\x83\x60");
    // The literal is split after \xFF because b is a hex digit and would be read as part of the
    // escape.
    EXPECT_EQ(kq::ResourceText("a\xFF"
                               "b",
                               1252),
              "a?b");                                    // bytes that are not UTF-8
    // The two bytes left of a three-byte character give one question mark together, not one each.
    EXPECT_EQ(kq::ResourceText("a\xE3\x83", 932), "a?"); // cut-off character
}

TEST(ResourceMenus, MenuKeepsItsStructureFlagsAndTexts) {
    const kq::MenuTemplate* menu = kq::FindMenu(IDR_MAIN);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->extended);
    // The counts are asserted before the items are indexed, since the template is a bare pointer
    // with a count and has no bounds check of its own.
    ASSERT_EQ(menu->itemCount, 2u);

    const kq::MenuItemTemplate& file = menu->items[0];
    EXPECT_STREQ(file.text, "&File");
    EXPECT_EQ(file.flags, kq::menu_flag::Popup);
    ASSERT_EQ(file.itemCount, 4u);
    EXPECT_STREQ(file.items[0].text, "&Open...\tCtrl+O");
    EXPECT_EQ(file.items[0].id, 0xE101u);
    EXPECT_EQ(file.items[0].flags, 0u);
    EXPECT_EQ(file.items[1].id, static_cast<UINT>(ID_FILE_IMPORT));
    EXPECT_EQ(file.items[1].flags, kq::menu_flag::Grayed);
    EXPECT_EQ(file.items[2].flags, kq::menu_flag::Separator);
    // A separator has an empty text and not a null one, so code that reads item texts needs no
    // special case for it.
    EXPECT_STREQ(file.items[2].text, "");
    EXPECT_EQ(file.items[3].id, 0xE141u);

    const kq::MenuItemTemplate& view = menu->items[1];
    ASSERT_EQ(view.itemCount, 2u);
    EXPECT_EQ(view.items[0].id, 0x401u); // (WM_USER + 1)
    EXPECT_EQ(view.items[0].flags, kq::menu_flag::Checked);
    const kq::MenuItemTemplate& zoom = view.items[1];
    EXPECT_EQ(zoom.flags, kq::menu_flag::Popup);
    ASSERT_EQ(zoom.itemCount, 1u);
    EXPECT_EQ(zoom.items[0].id, 40001u);

    // 129 is the id next to IDR_MAIN and has no menu, so the lookup must match exactly.
    EXPECT_EQ(kq::FindMenu(129), nullptr);
    // The number, the MAKEINTRESOURCE form and the string #128 are three ways to name one menu.
    // Comparing pointers shows that they reach the same template and not equal copies.
    EXPECT_EQ(kq::FindMenu(MAKEINTRESOURCE(IDR_MAIN)), menu);
    EXPECT_EQ(kq::FindMenu("#128"), menu);
}

TEST(ResourceMenus, AcceleratorsCarryKeysFlagsAndCommands) {
    const kq::AcceleratorTemplate* table = kq::FindAccelerators(IDR_MAIN);
    ASSERT_NE(table, nullptr);
    using namespace kq::accel_flag;
    // With VirtKey the key is a virtual key code, 0x74 being F5; without it the key is a
    // character, so g stays lower case. The caret form subtracts 0x40 from the letter: Q is 0x51,
    // which gives 0x11 = 17.
    const kq::AcceleratorEntry expected[] = {
        {VirtKey | Control | NoInvert, 'O', 0xE101},
        {VirtKey, 0x74, 0x401},
        {0, 17, 0xE141}, // "^Q": the control character
        {Alt, 'g', 0x401},
    };
    // Equal counts are required first because the loop indexes both arrays by the length of the
    // expected one.
    ASSERT_EQ(table->count, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(table->entries[i].flags, expected[i].flags) << i;
        EXPECT_EQ(table->entries[i].key, expected[i].key) << i;
        EXPECT_EQ(table->entries[i].command, expected[i].command) << i;
    }
}

TEST(ResourceDialogs, DialogTemplateHoldsStylesFontAndControls) {
    const kq::DialogTemplate* dialog = kq::FindDialog(IDD_SETTINGS);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->extended);
    // The bits are DS_SETFONT, DS_MODALFRAME, WS_POPUP, WS_CAPTION and WS_SYSMENU, in this order.
    EXPECT_EQ(dialog->style, 0x40u | 0x80u | 0x80000000u | 0x00C00000u | 0x00080000u);
    EXPECT_EQ(dialog->exStyle, 0x80u);
    EXPECT_EQ(dialog->cx, 240);
    EXPECT_EQ(dialog->cy, 150);
    EXPECT_STREQ(dialog->caption, "Printout Setting");
    EXPECT_EQ(dialog->fontSize, 9);
    EXPECT_EQ(dialog->fontWeight, 400);
    EXPECT_EQ(dialog->fontCharset, 1);
    EXPECT_STREQ(dialog->fontFace, "Arial");
    EXPECT_TRUE(dialog->menu.IsEmpty());

    struct Expected {
        const char* className;
        // Null means that the loop skips the text; those controls are looked at separately after
        // it.
        const char* text;
        int id;
        DWORD style;
        short x, y, cx, cy;
    };
    constexpr DWORD child = 0x50000000; // WS_CHILD | WS_VISIBLE
    constexpr DWORD tab = 0x00010000, group = 0x00020000, border = 0x00800000, vscroll = 0x00200000;
    // The rows are compared by position, so they must stand in the order of the template's
    // controls. The low style bits depend on the class: 0x3 makes a ComboBox a drop-down list but
    // makes a Static show an icon.
    const Expected expected[] = {
        {"SysTabControl32", "", IDC_TAB, child, 7, 7, 226, 20},
        {"Button", "Range", IDC_RANGE, child | 0x7, 7, 30, 100, 40},
        {"Button", "All", IDC_ALL, child | 0x9 | group, 14, 42, 40, 10},
        {"Button", "Cursor", IDC_CURSOR, child | 0x9, 14, 54, 40, 10},
        {"Static", "Name:", -1, child, 7, 80, 30, 8}, // NOT WS_GROUP cleared the default
        {"Edit", nullptr, IDC_NAME, child | border | tab | 0x80 | 0x20, 40, 78, 120, 12},
        {"ComboBox", nullptr, IDC_KIND, child | tab | 0x3 | vscroll, 40, 94, 120, 60},
        {"ListBox", nullptr, IDC_LIST, child | border | 0x1 | 0x2 | vscroll, 170, 30, 63, 60},
        {"Button", "Show", IDC_SHOW, child | tab | 0x2, 170, 94, 40, 10},
        {"Static", nullptr, -1, child | 0x3, 7, 110, 20, 20},
        {"Button", "OK", 1, child | tab | 0x1, 129, 129, 50, 14},
        {"Button", "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB", 2, child | tab,
         183, 129, 50, 14},
    };
    ASSERT_EQ(dialog->controlCount, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const kq::DialogControlTemplate& c = dialog->controls[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(testing::Message() << "control " << i);
        EXPECT_STREQ(c.className, e.className);
        if (e.text) {
            EXPECT_STREQ(c.text.text, e.text);
        }
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.style, e.style);
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.cx, e.cx);
        EXPECT_EQ(c.cy, e.cy);
    }
    // Edit, combo and list boxes have no caption; the icon names its image.
    EXPECT_TRUE(dialog->controls[5].text.IsEmpty());
    // The text field holds either a string or a resource id, so IsString has to be asked before
    // one of them is read.
    EXPECT_FALSE(dialog->controls[9].text.IsString());
    EXPECT_EQ(dialog->controls[9].text.id, static_cast<UINT>(IDB_TINY));
    // The template keeps its text in UTF-8, as the table above shows; conversion to the code page
    // happens only when ResourceText is called.
    EXPECT_EQ(kq::ResourceText(dialog->controls[11].text.text, 932),
              "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b");
}

TEST(ResourceDialogs, StringNamedDialogWithDefaultStyle) {
    // Names match without regard to case: both spellings must lead to the same template.
    const kq::DialogTemplate* about = kq::FindDialog("aboutbox");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(kq::FindDialog("ABOUTBOX"), about);
    EXPECT_FALSE(about->extended);
    EXPECT_EQ(about->x, 10);
    EXPECT_EQ(about->y, 20);
    // WS_POPUP | WS_BORDER | WS_SYSMENU, and WS_CAPTION for the caption.
    EXPECT_EQ(about->style, 0x80C80000u);
    // Without a font the face is null and not an empty string, so it must be tested before use.
    EXPECT_EQ(about->fontFace, nullptr);
    ASSERT_EQ(about->controlCount, 1u);
    // The middle bit is WS_GROUP, the default that the Name: label of the settings dialog switched
    // off.
    EXPECT_EQ(about->controls[0].style, 0x50000000u | 0x00020000u | 0x1u);
    EXPECT_EQ(kq::FindDialog("NOSUCH"), nullptr);
    EXPECT_EQ(kq::FindDialog(180), nullptr);
}

TEST(ResourceBinaries, BitmapAndIconHoldTheFileBytes) {
    const std::string png = FileBytes(KQRC_TEST_DATA "/tiny.png");
    // Guards the comparisons below: a missing file would otherwise look like an empty one.
    ASSERT_FALSE(png.empty());
    const kq::BinaryResource* bitmap = kq::FindBinaryResource(RT_BITMAP, IDB_TINY);
    ASSERT_NE(bitmap, nullptr);
    // The size is passed explicitly because PNG data contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bitmap->data), bitmap->size), png);

    // RT_GROUP_ICON and RT_ICON lead to the same resource, and the name again matches in either
    // case.
    const kq::BinaryResource* icon = kq::FindBinaryResource(RT_GROUP_ICON, "logo");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon, kq::FindBinaryResource(RT_ICON, "LOGO"));
    EXPECT_EQ(icon->size, png.size());

    // The type is part of the key: id 200 exists as a bitmap, yet a lookup as an icon finds
    // nothing.
    EXPECT_EQ(kq::FindBinaryResource(RT_ICON, IDB_TINY), nullptr); // a bitmap, not an icon
    EXPECT_EQ(kq::FindBinaryResource(RT_CURSOR, "LOGO"), nullptr);
    EXPECT_EQ(kq::FindBinaryResource(RT_BITMAP, 201), nullptr);
}

TEST(ResourceToolbars, ToolbarListsCommandsAndSeparators) {
    // The toolbar shares id 128 with the menu and the accelerator table, each kind having its own
    // lookup.
    const kq::ToolbarTemplate* toolbar = kq::FindToolbar(IDR_MAIN);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->buttonWidth, 16);
    EXPECT_EQ(toolbar->buttonHeight, 15);
    ASSERT_EQ(toolbar->count, 3u);
    EXPECT_EQ(toolbar->commands[0], 0xE101u);
    // A separator is stored as command 0 and counts as an entry, which is why two buttons give a
    // count of 3.
    EXPECT_EQ(toolbar->commands[1], 0u);
    EXPECT_EQ(toolbar->commands[2], 0x401u);
}

} // namespace
