// Start-up of the GUI layer: the Qt application object, input routing, the
// posted-message pump and the message-box backend.
#include "WindowInternal.h"

#include "platform/Loop.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace kq {

void StartGui() {
    static bool started = false;
    if (started && QCoreApplication::instance()) return;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "kq";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "kq: windows need a QApplication, the process has another kind\n");
        std::abort();
    }
    started = true;
    InstallInputRouter();
    StartPump();
    InstallMessageBoxBackend();
}

} // namespace kq
