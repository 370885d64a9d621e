// Start-up of the GUI layer: the Qt application object, input routing, the
// posted-message pump and the message-box backend.
#include "GdiInternal.h"
#include "WindowInternal.h"

#include "platform/Flavour.h"
#include "platform/Loop.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPalette>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace kq {
namespace {
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Without a display Qt's default platform cannot start and aborts the
// process. Programs run from scripts and CI (the sync-processor, the
// convertor) then run hidden on the offscreen platform instead.
void ChooseOffscreenWithoutDisplay() {
    if (IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// A Japanese build shows Qt's own texts (standard buttons, the common
// dialogs) in Japanese. Without the translation files they stay English.
void LoadJapaneseQtTexts() {
    if (!IsJapaneseBuild()) return;
    static QTranslator* translator = nullptr;
    if (translator) return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}
// Disabled control texts in the system's grey text colour. Qt's own
// disabled grey (190) is within a few levels of the button face (192) that
// dialogs paint behind their controls, so a disabled radio button or check
// box showed no label at all.
void UseSystemDisabledText() {
    QPalette palette = QApplication::palette();
    const QColor grey = ToQColor(::GetSysColor(COLOR_GRAYTEXT));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, grey);
    QApplication::setPalette(palette);
}
} // namespace

void StartGui() {
    static bool started = false;
    if (started && QCoreApplication::instance()) {
        // The build's flavour may have been chosen after the first start.
        LoadJapaneseQtTexts();
        return;
    }
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "kq";
        static char* argv[] = {name, nullptr};
        ChooseOffscreenWithoutDisplay();
        new QApplication(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "kq: windows need a QApplication, the process has another kind\n");
        std::abort();
    }
    started = true;
    UseSystemDisabledText();
    LoadJapaneseQtTexts();
    InstallInputRouter();
    SyncLockKeys();
    StartPump();
    InstallMessageBoxBackend();
    InstallProgramIcon();
}

} // namespace kq
