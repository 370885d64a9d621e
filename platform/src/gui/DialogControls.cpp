// Buttons, statics, list boxes and tab controls over Qt widgets.
#include "DialogInternal.h"
#include "WindowInternal.h"

#include "platform/DialogControls.h"
#include "platform/GdiImage.h"
#include "platform/Input.h"
#include "platform/Resources.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QResizeEvent>

#include <cstring>

namespace kq {

// Lets code written for Win32 messages drive Qt widgets. CreateWidget turns the style bits and
// text of a CREATESTRUCT into a widget, wrappers such as AddString or SetCheck send a message, and
// DefWindowProc carries it out on that widget, which holds the checks, rows and tabs. User actions
// go the other way, from a Qt signal or mouse and key message to the parent as WM_COMMAND or
// WM_NOTIFY. State set through BM_SETCHECK, LB_SETCURSEL or TCM_SETCURSEL stays silent, because
// signals are blocked or a quiet flag is raised while it changes.
void NotifyParent(HWND control, int code) {
    CWnd* ctrl = LookupWindow(control);
    if (!ctrl || !(ctrl->GetStyle() & WS_CHILD)) return;
    CWnd* parent = ctrl->GetParent();
    if (!parent) return;
    // The id goes in the low word and the code in the high word: id 5 with code 1 arrives as
    // 0x00010005.
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(ctrl->GetDlgCtrlID(), static_cast<WORD>(code)),
                        static_cast<LPARAM>(control));
}

LRESULT NotifyParentNm(HWND control, UINT code) {
    CWnd* ctrl = LookupWindow(control);
    if (!ctrl || !ctrl->GetParent()) return 0;
    // The header lives on this stack frame, so the parent may read it during the WM_NOTIFY call
    // but must not keep the pointer.
    NMHDR header{control, static_cast<UINT_PTR>(ctrl->GetDlgCtrlID()), code};
    return ctrl->GetParent()->SendMessage(WM_NOTIFY, static_cast<WPARAM>(ctrl->GetDlgCtrlID()),
                                          reinterpret_cast<LPARAM>(&header));
}

// Finds the run of siblings from the nearest WS_GROUP control at or before this one up to, but not
// including, the next WS_GROUP. For A(group) B C D(group) and control C, the walk back stops at A
// and the walk forward at D, which gives {A, B, C}.
std::vector<CWnd*> GroupOf(CWnd* control) {
    std::vector<CWnd*> siblings = ChildrenInOrder(control->GetParent());
    size_t at = 0;
    while (at < siblings.size() && siblings[at] != control)
        ++at;
    // A control missing from its parent's list forms a group of its own.
    if (at == siblings.size()) return {control};
    size_t first = at;
    // If no sibling up to the front carries WS_GROUP, the group starts at the first child.
    while (first > 0 && !(siblings[first]->GetStyle() & WS_GROUP))
        --first;
    // The search for the end starts one past the control. Its own WS_GROUP bit would otherwise end
    // the group at once and leave an empty range.
    size_t end = at + 1;
    while (end < siblings.size() && !(siblings[end]->GetStyle() & WS_GROUP))
        ++end;
    return {siblings.begin() + static_cast<std::ptrdiff_t>(first),
            siblings.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Drops single '&' marks and turns a doubled one into a literal '&': "&Open" gives "Open" and
// "R&&D" gives "R&D". A lone '&' at the end of the text vanishes.
std::string WithoutMnemonics(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&';
            // Moves on to the character after the '&'. If the current character is still '&' after
            // this, it is either the second of a pair, already written out, or a trailing one, so
            // neither is copied.
            if (i + 1 < text.size()) ++i;
            if (text[i] == '&') continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace kq

namespace {

using kq::BytesOf;
using kq::QtText;

// Masks away flags such as BS_LEFTTEXT so that the result can be compared with a single BS_ kind.
UINT Kind(DWORD style) {
    return style & BS_TYPEMASK;
}

bool IsAuto(UINT kind) {
    return kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON;
}

// Clicks change the state only for the auto kinds; an auto radio button
// clears the other auto radio buttons of its group.
template <typename Base> class StateButton : public Base {
public:
    StateButton(HWND self, UINT kind, QWidget* parent) : Base(parent), m_self(self), m_kind(kind) {}

protected:
    // Qt calls this during a click before it emits clicked, so a parent that handles BN_CLICKED
    // already reads the new state. For the kinds that are not auto nothing changes here, and the
    // parent has to send BM_SETCHECK itself.
    void nextCheckState() override {
        if (!IsAuto(m_kind)) return;
        if (m_kind != BS_AUTORADIOBUTTON) {
            // With tristate on, Qt steps from unchecked to partially checked to checked and back
            // to unchecked.
            Base::nextCheckState();
            return;
        }
        // Sets rather than toggles, so clicking a radio button that is already on leaves it on.
        this->setChecked(true);
        CWnd* self = kq::LookupWindow(m_self);
        if (!self) return;
        for (CWnd* other : kq::GroupOf(self)) {
            // The type is tested before the style, because the same low style bits mean something
            // else for a control that is not a button.
            if (other == self || !dynamic_cast<CButton*>(other)) continue;
            if (Kind(other->GetStyle()) == BS_AUTORADIOBUTTON)
                other->SendMessage(BM_SETCHECK, BST_UNCHECKED);
        }
    }

private:
    // Kept as a handle and looked up at click time, so a window that can no longer be found ends
    // the update instead of leaving a dangling pointer.
    HWND m_self;
    UINT m_kind;
};

// Gives null for a group box, since QGroupBox does not derive from QAbstractButton. Callers have
// to test the result.
QAbstractButton* AsButton(QWidget* w) {
    return qobject_cast<QAbstractButton*>(w);
}

} // namespace

// ---- buttons ---------------------------------------------------------------------

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}

// Builds the widget for the button kind. The group box returns early because it is no
// QAbstractButton and cannot take the shared setup at the end. m_hWnd must already be set, since
// its value is copied into the click handlers.
QWidget* CButton::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) {
    UINT kind = Kind(static_cast<DWORD>(cs.style));
    QString text = QtText(cs.lpszName);
    HWND self = m_hWnd;
    QAbstractButton* button = nullptr;
    switch (kind) {
    case BS_GROUPBOX: {
        auto* box = new QGroupBox(QtText(kq::WithoutMnemonics(cs.lpszName ? cs.lpszName : "")),
                                  parentWidget);
        // The controls inside are its siblings: the frame stays below them
        // and lets their clicks through.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        box->lower();
        return box;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new StateButton<QCheckBox>(self, kind, parentWidget);
        box->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
        // Right-to-left layout puts the text to the left of the check mark.
        if (cs.style & BS_LEFTTEXT) box->setLayoutDirection(Qt::RightToLeft);
        button = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new StateButton<QRadioButton>(self, kind, parentWidget);
        // Qt would otherwise treat all radio buttons under one parent as a single exclusive set
        // and refuse to uncheck the one that is on. The groups here follow WS_GROUP, and
        // StateButton clears the others itself.
        radio->setAutoExclusive(false);
        if (cs.style & BS_LEFTTEXT) radio->setLayoutDirection(Qt::RightToLeft);
        button = radio;
        break;
    }
    default: {
        auto* push = new QPushButton(parentWidget);
        // Inside a QDialog, Qt makes push buttons auto-default, which lets the focused one take
        // over the Enter key. Turning that off leaves the default role to BS_DEFPUSHBUTTON and
        // BM_SETSTYLE.
        push->setAutoDefault(false);
        push->setDefault(kind == BS_DEFPUSHBUTTON);
        button = push;
        break;
    }
    }
    button->setText(text);
    // Without WS_TABSTOP the button is skipped by the Tab key but still takes focus on a click.
    button->setFocusPolicy((cs.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // The handler captures the handle, not the CButton, and NotifyParent looks the window up again
    // when the click comes.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [self] { kq::NotifyParent(self, BN_CLICKED); });
    return button;
}

// Works on whichever Qt widget CreateWidget made. The casts give null for a missing widget or
// another button kind, and the cases test for that, so a message that does not fit has no effect
// on the widget.
LRESULT CButton::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    QWidget* w = GetWidget();
    QAbstractButton* button = AsButton(w);
    switch (msg) {
    case WM_SETTEXT: {
        CWnd::DefWindowProc(msg, wParam, lParam);
        std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // Buttons keep their '&' because Qt draws it as a mnemonic. The group box title below gets
        // the stripped text, as it does on creation.
        if (button) button->setText(QtText(text));
        if (auto* box = qobject_cast<QGroupBox*>(w))
            box->setTitle(QtText(kq::WithoutMnemonics(text)));
        return TRUE;
    }
    case BM_GETCHECK:
        if (auto* check = qobject_cast<QCheckBox*>(w)) {
            Qt::CheckState s = check->checkState();
            return s == Qt::Checked            ? BST_CHECKED
                   : s == Qt::PartiallyChecked ? BST_INDETERMINATE
                                               : BST_UNCHECKED;
        }
        if (auto* radio = qobject_cast<QRadioButton*>(w))
            return radio->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return BST_UNCHECKED;
    case BM_SETCHECK:
        if (auto* check = qobject_cast<QCheckBox*>(w)) {
            // Keeps Qt from reporting a change that the program made itself.
            QSignalBlocker block(check);
            check->setCheckState(wParam == BST_CHECKED         ? Qt::Checked
                                 : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                               : Qt::Unchecked);
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            QSignalBlocker block(radio);
            radio->setChecked(wParam == BST_CHECKED);
        }
        return 0;
    case BM_GETSTATE: {
        // Combines the check state with the pressed and focus bits: a checked button that has the
        // focus gives BST_CHECKED | BST_FOCUS, which is 1 | 8 = 9.
        LRESULT state = SendMessage(BM_GETCHECK);
        if (button && button->isDown()) state |= BST_PUSHED;
        if (w && w->hasFocus()) state |= BST_FOCUS;
        return state;
    }
    case BM_SETSTATE:
        // Changes the pressed look without causing a click, so the parent gets no BN_CLICKED.
        if (button) button->setDown(wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        WindowState* st = WindowState::Of(this);
        // Swaps the low word, which holds the button's own bits, and keeps the window bits above
        // it: 0x50010000 with wParam 1 becomes 0x50010001.
        st->style = (st->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
        if (auto* push = qobject_cast<QPushButton*>(w))
            push->setDefault(Kind(static_cast<DWORD>(wParam)) == BS_DEFPUSHBUTTON);
        return 0;
    }
    case BM_CLICK:
        // Runs the same path as a user's click, including nextCheckState and the BN_CLICKED to the
        // parent. BM_SETCHECK does neither.
        if (button && button->isEnabled()) button->click();
        return 0;
    case WM_SETFONT:
        CWnd::DefWindowProc(msg, wParam, lParam);
        if (w) w->setFont(kq::QFontOf(reinterpret_cast<HFONT>(wParam)));
        return 0;
    default:
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

int CButton::GetCheck() const {
    return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK));
}
void CButton::SetCheck(int check) {
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}
UINT CButton::GetState() const {
    return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE));
}
UINT CButton::GetButtonStyle() const {
    return GetStyle() & 0xFFFFu;
}
// The redraw flag travels as lParam, which the BM_SETSTYLE case does not read.
void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    SendMessage(BM_SETSTYLE, style, redraw);
}
void CButton::Click() {
    SendMessage(BM_CLICK);
}

// ---- statics ---------------------------------------------------------------------

namespace {

// Loads a picture from the icon resources. A name that starts with '#' is read as a number, so
// "#101" looks up id 101, and other text is looked up by name. An empty name, an unknown resource
// or unreadable data gives an empty pixmap.
QPixmap IconPixmap(const std::string& name) {
    const kq::BinaryResource* res = nullptr;
    if (!name.empty() && name[0] == '#')
        res = kq::FindBinaryResource(RT_ICON, static_cast<UINT>(std::atoi(name.c_str() + 1)));
    else if (!name.empty())
        res = kq::FindBinaryResource(RT_ICON, name.c_str());
    QPixmap pixmap;
    if (res) pixmap.loadFromData(res->data, static_cast<uint>(res->size));
    return pixmap;
}

class StaticLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The handle last passed to STM_SETICON, handed back by STM_GETICON; null until the first such
    // message.
    HICON icon = nullptr;
};

// A label keeps its '&' for Qt to underline only while it has a buddy (the
// control its mnemonic leads to); without one Qt would show the '&'.
void SetStaticText(QLabel* label, DWORD style, const std::string& text) {
    // With SS_NOPREFIX the '&' is ordinary text and stays. Otherwise a label without a buddy shows
    // "&Name:" as "Name:".
    bool keep = (style & SS_NOPREFIX) || label->buddy();
    label->setText(QtText(keep ? text : kq::WithoutMnemonics(text)));
}

} // namespace

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("STATIC", text, style, rect, parent, id);
}

// Rectangles, frames and etched lines become a plain QFrame, and the other kinds a StaticLabel.
// DefWindowProc tells the two apart by that type.
QWidget* CStatic::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) {
    DWORD style = static_cast<DWORD>(cs.style);
    DWORD kind = style & SS_TYPEMASK;
    QWidget* widget;
    switch (kind) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME: {
        auto* frame = new QFrame(parentWidget);
        if (kind == SS_ETCHEDHORZ)
            frame->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        else if (kind == SS_ETCHEDVERT)
            frame->setFrameStyle(QFrame::VLine | QFrame::Sunken);
        else if (kind == SS_ETCHEDFRAME)
            frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        else if (kind >= SS_BLACKFRAME)
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        else {
            // Reached for the three filled rectangles, whose style values lie below SS_BLACKFRAME.
            // A plain QFrame does not paint its background by itself, so without this the palette
            // colour set below would not show.
            frame->setAutoFillBackground(true);
            QPalette pal = frame->palette();
            pal.setColor(QPalette::Window, kind == SS_BLACKRECT  ? Qt::black
                                           : kind == SS_GRAYRECT ? Qt::gray
                                                                 : Qt::white);
            frame->setPalette(pal);
        }
        widget = frame;
        break;
    }
    default: {
        auto* label = new StaticLabel(parentWidget);
        if (kind == SS_ICON || kind == SS_BITMAP) {
            label->setPixmap(IconPixmap(cs.lpszName ? cs.lpszName : ""));
            label->setAlignment((style & SS_CENTERIMAGE) ? Qt::AlignCenter
                                                         : Qt::AlignLeft | Qt::AlignTop);
        } else {
            // A new label has no buddy yet, so its '&' marks are stripped here unless SS_NOPREFIX
            // is set. The choice is made again at each WM_SETTEXT.
            SetStaticText(label, style, cs.lpszName ? cs.lpszName : "");
            Qt::Alignment h = kind == SS_CENTER  ? Qt::AlignHCenter
                              : kind == SS_RIGHT ? Qt::AlignRight
                                                 : Qt::AlignLeft;
            label->setAlignment(h | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
            // The plain left, centred and right kinds wrap at the label's width. Other text kinds
            // do not wrap.
            label->setWordWrap(kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT);
        }
        if (style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        widget = label;
        break;
    }
    }
    // A static without SS_NOTIFY lets the mouse through to the window below.
    if (!(style & SS_NOTIFY)) widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

LRESULT CStatic::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null for the QFrame kinds, so text and icon messages leave those unchanged on screen.
    auto* label = dynamic_cast<StaticLabel*>(GetWidget());
    switch (msg) {
    case WM_SETTEXT:
        CWnd::DefWindowProc(msg, wParam, lParam);
        // Setting text on a QLabel replaces its pixmap, so an SS_ICON static keeps its picture and
        // just the base class handles the new text.
        if (label && (GetStyle() & SS_TYPEMASK) != SS_ICON)
            SetStaticText(label, GetStyle(),
                          lParam ? reinterpret_cast<const char*>(lParam) : std::string());
        return TRUE;
    case STM_SETICON: {
        if (!label) return 0;
        // The previous handle goes back to the caller. Neither the old nor the new icon is
        // destroyed here, and a handle without an image clears the picture.
        HICON old = label->icon;
        label->icon = reinterpret_cast<HICON>(wParam);
        QImage* image = kq::IconImage(label->icon);
        label->setPixmap(image ? QPixmap::fromImage(*image) : QPixmap());
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return label ? reinterpret_cast<LRESULT>(label->icon) : 0;
    case WM_LBUTTONDOWN:
        if (GetStyle() & SS_NOTIFY) kq::NotifyParent(m_hWnd, STN_CLICKED);
        return 0;
    case WM_SETFONT:
        CWnd::DefWindowProc(msg, wParam, lParam);
        if (GetWidget()) GetWidget()->setFont(kq::QFontOf(reinterpret_cast<HFONT>(wParam)));
        return 0;
    default:
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

HICON CStatic::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}
HICON CStatic::GetIcon() const {
    return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON));
}

// ---- list box --------------------------------------------------------------------

namespace {
// Every row is one line of the list's font high.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps Qt's width but fixes the height to the font height plus 2. FitWholeRows uses the same
    // sum, so both must change together or rows will be cut off.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(option.fontMetrics.height() + 2);
        return size;
    }
};

class ListWidget : public QListWidget {
public:
    ListWidget(QWidget* parent, bool wholeRows) : QListWidget(parent), m_wholeRows(wholeRows) {
        setItemDelegate(new RowDelegate(this));
        // Lets Qt measure one row and reuse the result, which holds because RowDelegate gives rows
        // of one font the same height.
        setUniformItemSizes(true);
    }
    // While true, the currentRowChanged handler sends no LBN_SELCHANGE.
    bool quiet = false;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QListWidget::resizeEvent(event);
        FitWholeRows();
    }
    void changeEvent(QEvent* event) override {
        QListWidget::changeEvent(event);
        // A new font changes the row height, so the number of whole rows has to be worked out
        // again.
        if (event->type() == QEvent::FontChange) FitWholeRows();
    }

private:
    // Without LBS_NOINTEGRALHEIGHT the list is as high as the whole rows
    // that fit, so no row shows cut off at the bottom.
    void FitWholeRows() {
        if (!m_wholeRows) return;
        int frame = 2 * frameWidth();
        int row = fontMetrics().height() + 2;
        // With a frame of 2 in total, rows of 18 and a height of 100, 98 / 18 gives 5 rows and a
        // new height of 5 * 18 + 2 = 92. A list too low for one row grows to fit one.
        int fitted = std::max(1, (height() - frame) / row) * row + frame;
        // The resize leads back here through resizeEvent. The fitted height then gives itself
        // again, 90 / 18 = 5, and the test stops the recursion.
        if (fitted != height()) resize(width(), fitted);
    }
    bool m_wholeRows;
};
} // namespace

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("LISTBOX", nullptr, style, rect, parent, id);
}

QWidget* CListBox::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) {
    HWND self = m_hWnd;
    auto* list = new ListWidget(parentWidget, !(cs.style & LBS_NOINTEGRALHEIGHT));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFrameStyle((cs.style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    list->setVerticalScrollBarPolicy((cs.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::StrongFocus);
    bool notify = (cs.style & LBS_NOTIFY) != 0;
    // Qt emits this for changes made by code as well as by the user, so the quiet flag is what
    // keeps changes made through messages from reaching the parent.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [list, self, notify](int) {
        if (notify && !list->quiet) kq::NotifyParent(self, LBN_SELCHANGE);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [self, notify](QListWidgetItem*) {
        if (notify) kq::NotifyParent(self, LBN_DBLCLK);
    });
    return list;
}

// Carries out the LB_ messages on the Qt list. Cases that change rows or the current row hold a
// Quiet object, and a row index outside the list mostly ends in LB_ERR.
LRESULT CListBox::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* list = dynamic_cast<ListWidget*>(GetWidget());
    if (!list) return CWnd::DefWindowProc(msg, wParam, lParam);
    // Goes through the signed type so that -1, passed as a WPARAM, comes back as -1.
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    auto inRange = [list](int i) { return i >= 0 && i < list->count(); };
    auto text = [](LPARAM p) { return std::string(p ? reinterpret_cast<const char*>(p) : ""); };
    // Raises the list's quiet flag for its scope and puts the former value back, so a nested use
    // does not switch notifications on too early.
    struct Quiet {
        ListWidget* l;
        bool was;
        explicit Quiet(ListWidget* list) : l(list), was(list->quiet) { l->quiet = true; }
        ~Quiet() { l->quiet = was; }
    };
    switch (msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        Quiet q(list);
        std::string item = text(lParam);
        int at;
        if (msg == LB_ADDSTRING && (GetStyle() & LBS_SORT)) {
            // Finds the sorted place without regard to case and goes past equal items: adding
            // "Pear" to {"apple", "pear"} gives row 2. The scan relies on the rows already being
            // in order, which LB_INSERTSTRING does not ensure.
            at = 0;
            while (at < list->count() &&
                   _stricmp(BytesOf(list->item(at)->text()).c_str(), item.c_str()) <= 0)
                ++at;
        } else {
            // LB_ADDSTRING without LBS_SORT appends, and so does LB_INSERTSTRING with a negative
            // index or one past the end.
            at = msg == LB_ADDSTRING || index < 0 || index > list->count() ? list->count() : index;
        }
        list->insertItem(at, QtText(item));
        return at;
    }
    case LB_DELETESTRING: {
        if (!inRange(index)) return LB_ERR;
        Quiet q(list);
        // takeItem hands the item over to the caller, so it must be deleted here. If it was the
        // current row, Qt picks another one, and q keeps that from the parent.
        delete list->takeItem(index);
        return list->count();
    }
    case LB_RESETCONTENT: {
        Quiet q(list);
        list->clear();
        return 0;
    }
    case LB_GETCOUNT:
        return list->count();
    case LB_GETCURSEL:
        return list->currentRow() < 0 ? LB_ERR : list->currentRow();
    case LB_SETCURSEL: {
        Quiet q(list);
        // An index outside the list clears the selection: -1 counts as a request to do so and
        // returns 0, while other values return LB_ERR.
        if (!inRange(index)) {
            list->setCurrentRow(-1);
            list->clearSelection();
            return index == -1 ? 0 : LB_ERR;
        }
        list->setCurrentRow(index);
        return index;
    }
    case LB_GETSEL:
        return inRange(index) && list->item(index)->isSelected() ? 1 : 0;
    case LB_GETTEXTLEN:
        if (!inRange(index)) return LB_ERR;
        return static_cast<LRESULT>(BytesOf(list->item(index)->text()).size());
    case LB_GETTEXT: {
        if (!inRange(index) || !lParam) return LB_ERR;
        std::string item = BytesOf(list->item(index)->text());
        // Copies the terminating zero too. The message carries no buffer size, so the caller must
        // provide at least LB_GETTEXTLEN + 1 bytes.
        std::memcpy(reinterpret_cast<char*>(lParam), item.c_str(), item.size() + 1);
        return static_cast<LRESULT>(item.size());
    }
    case LB_GETITEMDATA:
        if (!inRange(index)) return LB_ERR;
        // A row whose data was not set reads as 0.
        return static_cast<LRESULT>(list->item(index)->data(Qt::UserRole).toULongLong());
    case LB_SETITEMDATA:
        if (!inRange(index)) return LB_ERR;
        list->item(index)->setData(
            Qt::UserRole, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
        return 0;
    case LB_FINDSTRINGEXACT:
    case LB_FINDSTRING: {
        std::string wanted = text(lParam);
        int n = list->count();
        // Starts after the given row, wraps around and tests that row last: with 4 rows and index
        // 2 the order is 3, 0, 1, 2. A negative index starts at row 0. An empty list skips the
        // loop, so there is no division by zero.
        for (int k = 1; k <= n; ++k) {
            int i = (index + k + n) % n;
            if (index < 0) i = k - 1;
            std::string item = BytesOf(list->item(i)->text());
            // LB_FINDSTRING compares just the length of the wanted text, so "ap" finds "Apple".
            // The exact form needs the whole text to match. Both ignore case.
            bool match = msg == LB_FINDSTRINGEXACT
                             ? _stricmp(item.c_str(), wanted.c_str()) == 0
                             : _strnicmp(item.c_str(), wanted.c_str(), wanted.size()) == 0;
            if (match) return i;
        }
        return LB_ERR;
    }
    case LB_GETTOPINDEX:
        // Asks which row lies just inside the top left corner, and falls back to 0 when there is
        // none, as in an empty list.
        return list->indexAt(QPoint(1, 1)).isValid() ? list->indexAt(QPoint(1, 1)).row() : 0;
    case LB_SETTOPINDEX:
        if (!inRange(index)) return LB_ERR;
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
        return 0;
    case WM_SETFONT:
        CWnd::DefWindowProc(msg, wParam, lParam);
        list->setFont(kq::QFontOf(reinterpret_cast<HFONT>(wParam)));
        return 0;
    default:
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// Returns the row the text landed in, which in an LBS_SORT list need not be the last one.
int CListBox::AddString(LPCTSTR text) {
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CListBox::InsertString(int index, LPCTSTR text) {
    return static_cast<int>(
        SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
int CListBox::DeleteString(UINT index) {
    return static_cast<int>(SendMessage(LB_DELETESTRING, index));
}
void CListBox::ResetContent() {
    SendMessage(LB_RESETCONTENT);
}
int CListBox::GetCount() const {
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETCOUNT));
}
int CListBox::GetCurSel() const {
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETCURSEL));
}
int CListBox::SetCurSel(int index) {
    return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index)));
}
int CListBox::GetText(int index, LPTSTR buffer) const {
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(index),
                                          reinterpret_cast<LPARAM>(buffer)));
}
// Asks for the length first, then has the other overload fill a buffer of that size. A row outside
// the list leaves the text empty.
void CListBox::GetText(int index, CString& text) const {
    int length = GetTextLen(index);
    if (length < 0) {
        text.Empty();
        return;
    }
    // One byte more than the text for the zero that LB_GETTEXT writes; the resize below drops it
    // again.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    GetText(index, buffer.data());
    buffer.resize(static_cast<size_t>(length));
    text = buffer;
}
int CListBox::GetTextLen(int index) const {
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(index)));
}
DWORD_PTR CListBox::GetItemData(int index) const {
    return static_cast<DWORD_PTR>(
        ::SendMessage(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CListBox::SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(
        SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
int CListBox::FindStringExact(int startAfter, LPCTSTR text) const {
    return static_cast<int>(::SendMessage(m_hWnd, LB_FINDSTRINGEXACT,
                                          static_cast<WPARAM>(startAfter),
                                          reinterpret_cast<LPARAM>(text)));
}

// ---- tab control -----------------------------------------------------------------

namespace {

// The tab row with a framed page below it.
class TabWidget : public QWidget {
public:
    explicit TabWidget(QWidget* parent) : QWidget(parent) {
        bar = new QTabBar(this);
        bar->setExpanding(false);
        bar->setDrawBase(false);
        // Focus belongs to the TabWidget itself, so that the arrow keys reach the control and not
        // the bar.
        bar->setFocusPolicy(Qt::NoFocus);
        page = new QFrame(this);
        page->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
        page->setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::StrongFocus);
    }
    QTabBar* bar;
    QFrame* page;
    // One value per tab, in the order of the bar's tabs. Cases that insert or remove a tab must do
    // the same here, or the values shift to the wrong tabs.
    std::vector<LPARAM> params;

protected:
    void resizeEvent(QResizeEvent*) override {
        int h = bar->sizeHint().height();
        bar->setGeometry(0, 0, width(), h);
        // The page overlaps the bar by one pixel so that the two join. With a bar of 24 and a
        // height of 200 it starts at 23 and is 177 high, which ends at 200.
        page->setGeometry(0, h - 1, width(), std::max(0, height() - h + 1));
    }
};

} // namespace

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("SysTabControl32", nullptr, style, rect, parent, id);
}

QWidget* CTabCtrl::CreateWidget(const CREATESTRUCT&, QWidget* parentWidget) {
    auto* tabs = new TabWidget(parentWidget);
    // The pages' controls are its siblings and stay above it.
    tabs->lower();
    return tabs;
}

// Carries out the TCM_ messages on the tab bar and its params list. Mouse and arrow keys go
// through the change lambda, which asks and tells the parent; TCM_SETCURSEL switches without a
// word to it.
LRESULT CTabCtrl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* tabs = dynamic_cast<TabWidget*>(GetWidget());
    if (!tabs) return CWnd::DefWindowProc(msg, wParam, lParam);
    QTabBar* bar = tabs->bar;
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    auto inRange = [bar](int i) { return i >= 0 && i < bar->count(); };
    // A change the user (or TCM_SETCURFOCUS) asks for: the parent may keep
    // the current tab.
    auto change = [&](int to) {
        // This range test also takes care of a click beside the tabs, which arrives as -1, and of
        // arrow keys at either end.
        if (!inRange(to) || to == bar->currentIndex()) return;
        // Sent while the old tab is still current, so the parent can read the page it is leaving.
        // A nonzero answer keeps that tab. TCN_SELCHANGE follows after the switch, when the new
        // index can be read.
        if (kq::NotifyParentNm(m_hWnd, TCN_SELCHANGING)) return;
        {
            QSignalBlocker block(bar);
            bar->setCurrentIndex(to);
        }
        kq::NotifyParentNm(m_hWnd, TCN_SELCHANGE);
    };
    switch (msg) {
    case TCM_INSERTITEM: {
        auto* item = reinterpret_cast<const TCITEM*>(lParam);
        if (!item) return -1;
        // An index below 0 or past the end appends the tab.
        int at = index < 0 || index > bar->count() ? bar->count() : index;
        // Qt makes the first tab of an empty bar current by itself, and the blocker keeps that
        // from being signalled.
        QSignalBlocker block(bar);
        bar->insertTab(at, (item->mask & TCIF_TEXT) ? QtText(item->pszText) : QString());
        // Stored even without TCIF_PARAM, as 0, so that the list keeps one entry for each tab.
        tabs->params.insert(tabs->params.begin() + at,
                            (item->mask & TCIF_PARAM) ? item->lParam : 0);
        tabs->resize(tabs->size());
        return at;
    }
    case TCM_SETITEM: {
        auto* item = reinterpret_cast<const TCITEM*>(lParam);
        if (!item || !inRange(index)) return FALSE;
        if (item->mask & TCIF_TEXT) bar->setTabText(index, QtText(item->pszText));
        if (item->mask & TCIF_PARAM) tabs->params[static_cast<size_t>(index)] = item->lParam;
        return TRUE;
    }
    case TCM_GETITEM: {
        auto* item = reinterpret_cast<TCITEM*>(lParam);
        if (!item || !inRange(index)) return FALSE;
        // The caller selects the fields through mask and supplies the text buffer with its size in
        // cchTextMax. Without a buffer or a positive size the text is skipped, but the call still
        // returns TRUE.
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0)
            kq::CopyText(item->pszText, static_cast<size_t>(item->cchTextMax),
                         BytesOf(bar->tabText(index)));
        if (item->mask & TCIF_PARAM) item->lParam = tabs->params[static_cast<size_t>(index)];
        return TRUE;
    }
    case TCM_DELETEITEM: {
        if (!inRange(index)) return FALSE;
        QSignalBlocker block(bar);
        bar->removeTab(index);
        tabs->params.erase(tabs->params.begin() + index);
        return TRUE;
    }
    case TCM_DELETEALLITEMS: {
        QSignalBlocker block(bar);
        while (bar->count())
            bar->removeTab(0);
        tabs->params.clear();
        return TRUE;
    }
    case TCM_GETITEMCOUNT:
        return bar->count();
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
        return bar->currentIndex();
    case TCM_SETCURSEL: {
        if (!inRange(index)) return -1;
        // Read before the switch, because the message returns the tab that was current until now.
        int old = bar->currentIndex();
        QSignalBlocker block(bar);
        bar->setCurrentIndex(index);
        return old;
    }
    case TCM_SETCURFOCUS:
        change(index);
        return 0;
    case TCM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !inRange(index)) return FALSE;
        // QRect's right and bottom name the last pixel inside, while a RECT ends one past it: a
        // tab at 0 with a width of 60 has right() 59 and gives 60. The bar sits at the control's
        // origin, so no offset is needed.
        QRect r = bar->tabRect(index);
        *rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return TRUE;
    }
    case TCM_ADJUSTRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect) return 0;
        int h = bar->sizeHint().height();
        // wParam 0 shrinks a control rectangle to its page area, and a nonzero value does the
        // reverse. With a bar height of 24, {0, 0, 200, 150} becomes {2, 26, 198, 148}, and the
        // reverse restores it.
        int sign = wParam ? -1 : 1;
        rect->left += sign * 2;
        rect->right -= sign * 2;
        rect->top += sign * (h + 2);
        rect->bottom -= sign * 2;
        return 0;
    }
    case WM_LBUTTONDOWN: {
        QPoint at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        SetFocus();
        // The point is in the control's coordinates, while tabAt expects those of the bar.
        change(bar->tabAt(bar->mapFrom(tabs, at)));
        return 0;
    }
    case WM_KEYDOWN:
        // The arrows move one tab and do not wrap. Other keys end here without effect.
        if (wParam == VK_LEFT) change(bar->currentIndex() - 1);
        if (wParam == VK_RIGHT) change(bar->currentIndex() + 1);
        return 0;
    case WM_SETFONT:
        CWnd::DefWindowProc(msg, wParam, lParam);
        tabs->setFont(kq::QFontOf(reinterpret_cast<HFONT>(wParam)));
        tabs->resize(tabs->size());
        return 0;
    // Handled here so that they do not reach the base class; the switch has already been made on
    // the press or key-down.
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_KEYUP:
        return 0;
    default:
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// Leaves TCIF_PARAM out of the mask, so the tab's value becomes 0. The const_cast is sound because
// TCM_INSERTITEM just reads the text.
LONG CTabCtrl::InsertItem(int index, LPCTSTR text) {
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(text);
    return InsertItem(index, &item);
}
LONG CTabCtrl::InsertItem(int index, TCITEM* item) {
    return static_cast<LONG>(
        SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
BOOL CTabCtrl::DeleteItem(int index) {
    return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index)));
}
BOOL CTabCtrl::DeleteAllItems() {
    return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS));
}
int CTabCtrl::GetItemCount() const {
    return static_cast<int>(::SendMessage(m_hWnd, TCM_GETITEMCOUNT));
}
int CTabCtrl::GetCurSel() const {
    return static_cast<int>(::SendMessage(m_hWnd, TCM_GETCURSEL));
}
// Returns the previously current tab, or -1 for an index outside the bar. The parent is not
// notified, unlike with SetCurFocus.
int CTabCtrl::SetCurSel(int index) {
    return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index)));
}
// Acts like a user's choice: the parent gets TCN_SELCHANGING and may refuse, so the current tab
// can be unchanged afterwards.
void CTabCtrl::SetCurFocus(int index) {
    SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(index));
}
BOOL CTabCtrl::GetItemRect(int index, LPRECT rect) const {
    return static_cast<BOOL>(::SendMessage(m_hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                                           reinterpret_cast<LPARAM>(rect)));
}
