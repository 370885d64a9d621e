/*
 * Builds the status view's gadgets and carries progress from the worker to them. Progress calls
 * store the latest values under a mutex and keep at most one message pending for the dialog. Its
 * handler takes a copy with TakeState and passes it to ShowStatusState, which finds the gadgets by
 * id. Values may be overwritten before they are drawn.
 */
#include "SPStatusView.h"

#include "gadget/GBarProgress.h"
#include "gadget/GLabel.h"

#include "platform/Flavour.h"
#include "SyncTypes.h"

#include <new>

GADGET_IMPLEMENT_CLASS(CGKQSPRoot, CGRoot);

namespace {
constexpr COLORREF kViewBackground = 0x02C0C0C0;
constexpr COLORREF kLabelBackground = 0x02CACACA;
constexpr COLORREF kText = 0x02000000;

int LabelFontHeight() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}

CGLabel* Label(CGCore* root, int id, DWORD state, int y, int alignment, const char* text) {
    return new CGLabel(root, id, state, 25, y, 350, 20, 0, kLabelBackground, alignment, kText,
                       LabelFontHeight(), 0, text);
}

// Null when the id is missing or belongs to a gadget of another class, so the cast is made only
// after the class check.
template <class T> T* Child(CGKQSPRoot* root, int id) {
    CGCore* child = root->FindChildById(id);
    return child && child->IsKindOf(GRECORD(T)) ? static_cast<T*>(child) : nullptr;
}
} // namespace

CGKQSPRoot::CGKQSPRoot(CGCore* parent, CWnd* window)
    : CGRoot(parent, 0, GS_ACTIVE, 1, kViewBackground, window, FALSE) {}

CGKQSPRoot* BuildStatusRoot(CGCore* parent, CWnd* window) {
    CGKQSPRoot* root = nullptr;
    try {
        root = new CGKQSPRoot(parent, window);
        root->SetSize(400, 150);
        Label(root, kStageText, GS_ACTIVE, 10, GA_CENTRE, "");
        Label(root, kChannelText, 0, 40, GA_LEFT, "");
        new CGBarProgress(root, kChannelBar, 0, 25, 60, 350, 15);
        Label(root, kStageCaption, GS_ACTIVE, 80, GA_LEFT, MergelyString(1));
        new CGBarProgress(root, kStageBar, GS_ACTIVE, 25, 100, 350, 15);
    } catch (const std::bad_alloc&) {
        // root is still null if its own allocation failed; deleting null does nothing.
        delete root;
        return nullptr;
    }
    return root;
}

void ShowStatusState(CGKQSPRoot* root, const SPStatusState& state) {
    if (!root) return;
    auto* stage = Child<CGLabel>(root, kStageText);
    auto* stageBar = Child<CGBarProgress>(root, kStageBar);
    auto* channel = Child<CGLabel>(root, kChannelText);
    auto* channelBar = Child<CGBarProgress>(root, kChannelBar);
    if (!stage || !stageBar || !channel || !channelBar) return;
    stage->SetText(state.stageText.c_str());
    channel->SetText(state.channelText.c_str());
    const DWORD shown = state.channelShown ? DWORD{GS_ACTIVE} : DWORD{0};
    channel->SetState(shown);
    channelBar->SetState(shown);
    root->Refresh();
    stageBar->SetPercent(state.stagePercent);
    channelBar->SetPercent(state.channelPercent);
}

void CWindowStatusDisplay::ShowStageProgress(int percent, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A finished stage leaves an empty line and an empty bar.
        m_state.stageText = percent == 100 ? "" : text;
        m_state.stagePercent = percent == 100 ? 0 : percent;
    }
    // Called after the block above has released m_mutex: Notify locks it again, and one thread
    // must not lock a std::mutex twice.
    Notify();
}

void CWindowStatusDisplay::ShowChannelProgress(int percent, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // At 99 the channel line and bar are shown; at 100 they are hidden, emptied and set back
        // to 0.
        m_state.channelShown = percent != 100;
        m_state.channelText = percent == 100 ? "" : text;
        m_state.channelPercent = percent == 100 ? 0 : percent;
    }
    Notify();
}

void CWindowStatusDisplay::Notify() {
    // One notification is enough until the dialog has taken the state: it
    // always draws the latest.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_posted || !m_dialog) return;
        m_posted = true;
    }
    if (!::PostMessage(m_dialog, m_message, 0, 0)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // No message is on its way, so the flag must drop; otherwise later changes would not post
        // again.
        m_posted = false;
    }
}

SPStatusState CWindowStatusDisplay::TakeState() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared under the same lock as the copy, so a change made afterwards posts a new message and
    // is not missed.
    m_posted = false;
    return m_state;
}
