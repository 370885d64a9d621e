// Command targets and message maps. A class with DECLARE_MESSAGE_MAP has a
// static table of handlers chained to its base class's table. Commands
// (WM_COMMAND ids) and update-UI requests travel along a route of targets
// (view, document, child frame, main frame, application) through OnCmdMsg;
// window messages named by ON_MESSAGE are found in the window's own chain.
// The ON_WM_* entries are empty: the window layer already calls the virtual
// handler of each of those messages.
#pragma once

#include "platform/Messages.h"
#include "platform/RuntimeClass.h"

class CCmdTarget;
class CCmdUI;

// OnCmdMsg codes.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

namespace kq {
enum class MapKind : UINT { End, Message, Command, UpdateUI };
// extra: the CCmdUI of an update entry.
using MapThunk = LRESULT (*)(CCmdTarget* target, UINT id, WPARAM wParam, LPARAM lParam,
                             void* extra);
} // namespace kq

struct AFX_MSGMAP_ENTRY {
    kq::MapKind kind;
    UINT message;
    UINT firstId;
    UINT lastId;
    kq::MapThunk thunk;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// What OnCmdMsg fills in when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

class CCmdTarget : public CObject {
public:
    // Runs the command (CN_COMMAND) or the update handler (extra is the
    // CCmdUI) of id found in this target's map chain. With handlerInfo set
    // nothing runs: TRUE tells that a handler exists. TRUE when handled.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
    // The ON_MESSAGE handler of msg in the map chain; FALSE when none.
    BOOL DispatchMappedMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // The busy cursor over the program's windows until EndWaitCursor.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { kq::MapKind::End, 0, 0, 0, nullptr }                                                         \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};                     \
    return &map;                                                                                   \
    }

#define ON_COMMAND(id, memberFxn)                                                                  \
    {kq::MapKind::Command, WM_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id),               \
     [](CCmdTarget* t, UINT, WPARAM, LPARAM, void*) -> LRESULT {                                   \
         static_cast<ThisClass*>(t)->memberFxn();                                                  \
         return 0;                                                                                 \
     }},

#define ON_COMMAND_RANGE(firstId, lastId, memberFxn)                                               \
    {kq::MapKind::Command, WM_COMMAND, static_cast<UINT>(firstId), static_cast<UINT>(lastId),      \
     [](CCmdTarget* t, UINT id, WPARAM, LPARAM, void*) -> LRESULT {                                \
         static_cast<ThisClass*>(t)->memberFxn(id);                                                \
         return 0;                                                                                 \
     }},

#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                        \
    {kq::MapKind::UpdateUI, WM_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id),              \
     [](CCmdTarget* t, UINT, WPARAM, LPARAM, void* ui) -> LRESULT {                                \
         static_cast<ThisClass*>(t)->memberFxn(static_cast<CCmdUI*>(ui));                          \
         return 0;                                                                                 \
     }},

#define ON_UPDATE_COMMAND_UI_RANGE(firstId, lastId, memberFxn)                                     \
    {kq::MapKind::UpdateUI, WM_COMMAND, static_cast<UINT>(firstId), static_cast<UINT>(lastId),     \
     [](CCmdTarget* t, UINT, WPARAM, LPARAM, void* ui) -> LRESULT {                                \
         static_cast<ThisClass*>(t)->memberFxn(static_cast<CCmdUI*>(ui));                          \
         return 0;                                                                                 \
     }},

#define ON_MESSAGE(message, memberFxn)                                                             \
    {kq::MapKind::Message, static_cast<UINT>(message), 0, 0,                                       \
     [](CCmdTarget* t, UINT, WPARAM w, LPARAM l, void*) -> LRESULT {                               \
         return static_cast<ThisClass*>(t)->memberFxn(w, l);                                       \
     }},

// Handled through the window layer's virtual handlers.
#define ON_WM_CREATE()
#define ON_WM_DESTROY()
#define ON_WM_CLOSE()
#define ON_WM_PAINT()
#define ON_WM_ERASEBKGND()
#define ON_WM_SIZE()
#define ON_WM_MOVE()
#define ON_WM_ACTIVATE()
#define ON_WM_SETFOCUS()
#define ON_WM_KILLFOCUS()
#define ON_WM_SHOWWINDOW()
#define ON_WM_MOUSEMOVE()
#define ON_WM_LBUTTONDOWN()
#define ON_WM_LBUTTONUP()
#define ON_WM_LBUTTONDBLCLK()
#define ON_WM_RBUTTONDOWN()
#define ON_WM_RBUTTONUP()
#define ON_WM_RBUTTONDBLCLK()
#define ON_WM_MBUTTONDOWN()
#define ON_WM_MBUTTONUP()
#define ON_WM_MOUSEWHEEL()
#define ON_WM_KEYDOWN()
#define ON_WM_KEYUP()
#define ON_WM_SYSKEYDOWN()
#define ON_WM_SYSKEYUP()
#define ON_WM_CHAR()
#define ON_WM_TIMER()
#define ON_WM_SYSCOMMAND()
#define ON_WM_COPYDATA()
#define ON_WM_CAPTURECHANGED()
// Handled through the virtual handlers of frames and views.
#define ON_WM_DROPFILES()
#define ON_WM_MDIACTIVATE()
#define ON_WM_INITMENUPOPUP()
