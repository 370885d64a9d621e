// The toggle state of the lock keys (Caps, Num, Scroll Lock) as the system
// holds it. Key events only tell of lock keys pressed while one of the
// program's windows has the focus; the status-bar indicators must be right
// before the first input and after the user pressed a lock key elsewhere.
#include "WindowInternal.h"

#include "platform/Input.h"

#include <QGuiApplication>

#ifdef KQ_HAVE_XKB
#include <X11/XKBlib.h>
#endif

namespace kq {

void SyncLockKeys() {
#ifdef KQ_HAVE_XKB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return;
    // The indicators' bit numbers, looked up once by name.
    struct Indicator {
        const char* name;
        int vk;
        int bit;
    };
    static Indicator indicators[] = {{"Caps Lock", VK_CAPITAL, -1},
                                     {"Num Lock", VK_NUMLOCK, -1},
                                     {"Scroll Lock", VK_SCROLL, -1}};
    static bool looked = false;
    if (!looked) {
        looked = true;
        for (Indicator& i : indicators) {
            int index = -1;
            Atom atom = XInternAtom(display, i.name, True);
            if (atom != None &&
                XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr) &&
                index >= 0 && index < 32)
                i.bit = index;
        }
    }
    unsigned int state = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success) return;
    for (const Indicator& i : indicators)
        if (i.bit >= 0) SetKeyToggled(i.vk, (state >> i.bit) & 1u);
#endif
}

} // namespace kq
