// Helpers shared by the menu sources.
#pragma once

class QAction;

namespace kq {
// The mark of a menu item: a tick when checked, a bullet when radio-checked
// (radio true), nothing at all when not checked. Qt draws an empty box
// for every checkable item, so only a marked item is checkable.
void SetItemCheck(QAction* action, bool checked, bool radio = false);
// A click on a checkable item leaves its mark as it was: the program's
// command decides the new state.
void KeepItemCheckOnClick(QAction* action);
} // namespace kq
