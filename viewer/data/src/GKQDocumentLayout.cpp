// The data document's window layout: the windows it had when its display
// settings were saved are shown again after an open, and a change of them
// counts as a change of the document.
#include "ViewerWindowHost.h"

#include "gadget/GRoot.h"
#include "platform/WinTypes.h"

namespace {
// Borrowed, never deleted here. While it is null, no windows are created and a capture gives back
// the stored layout.
CViewerWindowHost* g_host = nullptr;

constexpr LONG kPlacementMinimised = 0x1; // the minimised position is set
constexpr LONG kPlacementMaximised = 0x2; // the maximised position is restored
} // namespace

// Returns the host it replaces, so that a caller can put it back later.
CViewerWindowHost* SetViewerWindowHost(CViewerWindowHost* host) {
    CViewerWindowHost* previous = g_host;
    g_host = host;
    return previous;
}

CViewerWindowHost* ViewerWindowHost() {
    return g_host;
}

// A plain field-by-field copy, with FromWindowPlacement as its inverse, so a placement passes
// through both unchanged.
WINDOWPLACEMENT ToWindowPlacement(const KQPlacement& p) {
    WINDOWPLACEMENT wp{};
    wp.length = static_cast<UINT>(p.length);
    wp.flags = static_cast<UINT>(p.flags);
    wp.showCmd = static_cast<UINT>(p.showCmd);
    wp.ptMinPosition = {p.minX, p.minY};
    wp.ptMaxPosition = {p.maxX, p.maxY};
    wp.rcNormalPosition = {p.left, p.top, p.right, p.bottom};
    return wp;
}

KQPlacement FromWindowPlacement(const WINDOWPLACEMENT& wp) {
    KQPlacement p;
    p.length = static_cast<LONG>(wp.length);
    p.flags = static_cast<LONG>(wp.flags);
    p.showCmd = static_cast<LONG>(wp.showCmd);
    p.minX = wp.ptMinPosition.x;
    p.minY = wp.ptMinPosition.y;
    p.maxX = wp.ptMaxPosition.x;
    p.maxY = wp.ptMaxPosition.y;
    p.left = wp.rcNormalPosition.left;
    p.top = wp.rcNormalPosition.top;
    p.right = wp.rcNormalPosition.right;
    p.bottom = wp.rcNormalPosition.bottom;
    return p;
}

bool SameWindowLayout(const KQWindowLayout& a, const KQWindowLayout& b) {
    if (a.count != b.count) return false;
    // The kinds of all slots are compared, including those past count, so unused slots must hold
    // equal values too.
    for (int i = 0; i < KQWindowLayout::kEntries; ++i)
        if (a.kinds[i] != b.kinds[i]) return false;
    // Placements past count are ignored. The second bound keeps an oversized count inside the
    // array.
    for (int i = 0; i < a.count && i < KQWindowLayout::kEntries; ++i) {
        const KQPlacement& x = a.placements[i];
        const KQPlacement& y = b.placements[i];
        if (x.flags != y.flags) return false;
        // A position counts only when its flag says that it is set. With flags 0 on both sides, a
        // minX of 5 against 9 is no difference, but a left of 5 against 9 is.
        if (x.flags & kPlacementMinimised) {
            if (x.minX != y.minX || x.minY != y.minY) return false;
        }
        if (x.flags & kPlacementMaximised) {
            if (x.maxX != y.maxX || x.maxY != y.maxY) return false;
        }
        // With either flag set, the show command and the normal rectangle are left out of the
        // comparison.
        if (!(x.flags & (kPlacementMinimised | kPlacementMaximised))) {
            if (x.showCmd != y.showCmd || x.left != y.left || x.top != y.top ||
                x.right != y.right || x.bottom != y.bottom)
                return false;
        }
    }
    return true;
}

void CGKQDocument::CaptureWindowLayout(KQWindowLayout& out) {
    if (CViewerWindowHost* host = ViewerWindowHost()) {
        // Reset first, so that slots the host does not fill hold defaults and not the caller's old
        // values.
        out = KQWindowLayout();
        host->GetDocumentWindowPlacements(*this, out);
        return;
    }
    // With no host, the stored layout stands in for the current one, and CheckLayoutChanged then
    // finds no difference.
    out = m_windowLayout;
}

void CGKQDocument::ShowLayoutEntries(const KQWindowLayout& layout) {
    // Runs backwards because each window shown is brought to the front: with three entries the
    // order is 2, 1, 0, and entry 0 ends on top.
    for (int i = layout.count - 1; i >= 0; --i) {
        const KQPlacement& placement = layout.placements[i];
        switch (layout.kinds[i]) {
        case kWindowGraph:
            ShowGraphWindow(placement);
            break;
        case kWindowSheet:
            ShowSheetWindow(placement);
            break;
        case kWindowList:
            ShowListWindow(placement);
            break;
        default:
            break;
        }
    }
}

void CGKQDocument::ApplyWindowLayout() {
    // With nothing stored, the windows as they stand become the reference for later comparisons.
    if (m_windowLayout.count <= 0) {
        KQWindowLayout current;
        CaptureWindowLayout(current);
        m_windowLayout = current;
    } else {
        // Shown once to make the windows, once more after the extra one
        // closed so that the stored order and activation win.
        const KQWindowLayout stored = m_windowLayout;
        // Works on the copy, so a change to m_windowLayout while windows are being made can't
        // disturb the walk.
        ShowLayoutEntries(stored);
        if (CViewerWindowHost* host = ViewerWindowHost())
            host->CloseWindowsNotInLayout(*this, stored);
        ShowLayoutEntries(stored);
    }
    // Only from here on does CheckLayoutChanged compare. Earlier, the windows would be measured
    // against a layout not yet shown.
    m_layoutApplied = 1;
}

void CGKQDocument::ShowWindowOfKind(CGCore* existing, int kind, const KQPlacement& placement) {
    const WINDOWPLACEMENT wp = ToWindowPlacement(placement);
    // An existing window is moved and raised instead of doubled. A null pointer fails the cast too
    // and leads on to creating one.
    if (auto* root = dynamic_cast<CGRoot*>(existing)) {
        root->SetFramePlacement(&wp);
        root->BringToForeground();
        return;
    }
    if (CViewerWindowHost* host = ViewerWindowHost()) host->CreateDocumentWindow(*this, kind, wp);
}

void CGKQDocument::ShowGraphWindow(const KQPlacement& placement) {
    ShowWindowOfKind(FindGraphRoot(), kWindowGraph, placement);
}

void CGKQDocument::ShowSheetWindow(const KQPlacement& placement) {
    ShowWindowOfKind(FindSheetRoot(), kWindowSheet, placement);
}

void CGKQDocument::ShowListWindow(const KQPlacement& placement) {
    // The alarms are read just when a list window is first wanted, and before it is shown.
    EnsureAlarms();
    ShowWindowOfKind(FindListRoot(), kWindowList, placement);
}

void CGKQDocument::EnsureAlarms() {
    if (m_alarmsLoaded) return;
    // Set before loading, so that a nested call returns at once and the file is read one time at
    // most.
    m_alarmsLoaded = 1;
    LoadAlarms(m_fullPath.c_str());
}

void CGKQDocument::CheckLayoutChanged() {
    if (!m_layoutApplied) return;
    KQWindowLayout current;
    CaptureWindowLayout(current);
    // The flag is only ever set here; an equal layout must not wipe out a modification made
    // elsewhere.
    if (!SameWindowLayout(m_windowLayout, current)) SetModifiedFlag(TRUE);
}
