// Every text of every dialog template, in both languages, measured in the
// font the dialog is shown with: a label, button, check box, radio button or
// group box caption must fit its box as the platform draws it. The offenders
// are listed by program, language, dialog, control id and text.
#include "RcCompiler.h"
#include "ScriptSource.h"

#include "platform/Dialog.h"
#include "platform/Flavour.h"
#include "platform/Gdi.h"
#include "platform/GdiImage.h"
#include "platform/Text.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

// The source tree's root, fixed when the test is built, so the scripts are read from the tree
// itself.
const fs::path kSource = KQ_SOURCE_DIR;

// Fonts and the style need a QApplication. It keeps references to argc and argv for its whole
// life, so these are static, and the object is left alive until the process ends. An application
// that already exists is reused.
void EnsureApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "dialog_fit_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

kqrc::Script Parse(const std::string& program, const fs::path& script) {
    return rccheck::ParseProgramScript(kSource, program, script);
}

// Gives the text as drawn: "&File" becomes "File", "Save && Exit" becomes "Save & Exit", and a
// lone & at the end is dropped. Measuring the raw text would make captions look too wide.
std::string WithoutMnemonic(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        out += text[i];
    }
    return out;
}

// The room a control's frame and decoration take from its text's width.
enum class Kind { None, Push, Check, Group, Static, StaticWrapped };

// Sorts a control by its class, in any letter case, and by the type number in the low bits of its
// style: four bits for a button, five for a static. Whatever returns None is not measured, such as
// edit boxes, lists and owner-drawn buttons.
Kind KindOf(const kqrc::Control& c) {
    std::string cls = c.className;
    std::transform(cls.begin(), cls.end(), cls.begin(), ::tolower);
    if (cls == "button") {
        switch (c.style & 0xF) {
        case 0x0:
        case 0x1:
            return Kind::Push;
        case 0x2:
        case 0x3:
        case 0x4:
        case 0x5:
        case 0x6:
        case 0x9:
            return Kind::Check;
        case 0x7:
            return Kind::Group;
        default:
            return Kind::None;
        }
    }
    if (cls == "static") {
        switch (c.style & 0x1F) {
        case 0x0:
        case 0x1:
        case 0x2:
            // These static types break their text into lines, so both width and height matter; the
            // two below stay on one line.
            return Kind::StaticWrapped;
        case 0xB:
        case 0xC:
            return Kind::Static;
        default:
            return Kind::None;
        }
    }
    return Kind::None;
}

struct Offender {
    std::string line;
};

// Turns each dialog's units into pixels, measures every caption in the dialog's own font and
// returns one line of text per caption that does not fit. A current QApplication is required.
std::vector<std::string> CheckScript(const std::string& program, const std::string& language,
                                     const kqrc::Script& script) {
    std::vector<std::string> offenders;
    QStyle* style = QApplication::style();
    // A check box or radio button loses the width of its mark and the gap before its label; both
    // come from the style in use.
    const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth) +
                          style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    for (const kqrc::Dialog& d : script.dialogs) {
        const std::string face = d.hasFont ? kq::FromUtf8(d.fontFace) : "MS Shell Dlg";
        const int points = d.hasFont ? d.fontSize : 8;
        // A weight of 0 means the template gives none, so 400, the normal weight, is used here and
        // for the font below.
        const CSize units = kq::DialogBaseUnits(
            points, face.c_str(), d.fontWeight ? d.fontWeight : 400, d.fontItalic != 0);
        LOGFONT lf{};
        // Points to pixels at 96 dpi, with 36 added to round to the nearest: 9 points give 900 /
        // 72 = 12. The negative sign asks for character height rather than cell height.
        lf.lfHeight = -((points * 96 + 36) / 72);
        lf.lfWeight = d.fontWeight ? d.fontWeight : FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        // lf starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the name stays
        // NUL-terminated even when it is cut.
        std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        CFont font;
        font.CreateFontIndirect(&lf);
        const QFontMetrics fm(kq::QFontOf(static_cast<HFONT>(font.m_hObject)));
        const std::string dialogName = d.name.isString ? d.name.text : std::to_string(d.name.id);
        for (const kqrc::Control& c : d.controls) {
            const Kind kind = KindOf(c);
            if (kind == Kind::None || !c.text.isString || c.text.text.empty()) continue;
            // A dialog unit is a quarter of the base width and an eighth of the base height,
            // rounded to the nearest pixel. With a base width of 6, 50 units give 302 / 4 = 75
            // pixels.
            const int width = (c.cx * units.cx + 2) / 4;
            const int height = (c.cy * units.cy + 4) / 8;
            const QString text = QString::fromUtf8(WithoutMnemonic(c.text.text));
            int room = width;
            if (kind == Kind::Push) room -= 6;
            if (kind == Kind::Check) room -= indicator;
            if (kind == Kind::Group) room -= 16;
            bool fits;
            int needed;
            int neededHeight = fm.height();
            if (kind == Kind::StaticWrapped) {
                // The height of 10000 leaves the wrapped text free to grow, so the result shows
                // how many lines it really needs. The width can still exceed the room when a
                // single word is wider than the box.
                const QRect r =
                    fm.boundingRect(QRect(0, 0, std::max(1, room), 10000), Qt::TextWordWrap, text);
                needed = r.width();
                neededHeight = r.height();
                // One line of text passes even in a box slightly lower than the font. With a 15
                // pixel font and a 13 pixel box, one line fits and two lines, at 30, do not.
                fits = r.width() <= room && r.height() <= std::max(height, fm.height());
            } else {
                needed = fm.horizontalAdvance(text);
                // Single-line kinds are judged by width alone; the height appears only in the
                // report.
                fits = needed <= room;
            }
            if (!fits)
                offenders.push_back(
                    program + " " + language + " dialog " + dialogName + " control " +
                    std::to_string(c.id) + " \"" + c.text.text + "\": needs " +
                    std::to_string(needed) + " x " + std::to_string(neededHeight) + " of " +
                    std::to_string(room) + " x " + std::to_string(height) + " px (box " +
                    std::to_string(c.cx) + " x " + std::to_string(c.cy) + " units)");
        }
    }
    return offenders;
}

TEST(DialogFit, EveryDialogTextFitsItsBoxInBothLanguages) {
    EnsureApp();
    std::vector<std::string> offenders;
    int checked = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(kSource / "resources")) {
        const std::string program = e.path().filename().string();
        for (const char* language : {"en", "ja"}) {
            const fs::path folder = e.path() / language;
            if (!fs::is_directory(folder)) continue;
            // The flavour is global, so it is set before this language's scripts are parsed and
            // measured.
            kq::SetBuildFlavour(std::strcmp(language, "ja") == 0 ? kq::BuildFlavour::Japanese
                                                                 : kq::BuildFlavour::English);
            for (const fs::directory_entry& f : fs::directory_iterator(folder)) {
                if (f.path().extension() != ".rc") continue;
                const kqrc::Script script = Parse(program, f.path());
                checked += static_cast<int>(script.dialogs.size());
                for (std::string& line : CheckScript(program, language, script))
                    offenders.push_back(std::move(line));
            }
        }
    }
    // Puts the flavour back to English, so a test that runs later does not inherit Japanese from
    // the loop.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(offenders.begin(), offenders.end());
    std::string list;
    for (const std::string& line : offenders)
        list += line + "\n";
    // Without this check, a wrong source path or an empty parse would find no offenders and pass.
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(offenders.empty()) << "Texts cut by their box:\n" << list;
}

} // namespace
