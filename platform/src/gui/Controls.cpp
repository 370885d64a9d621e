// The edit and combo box controls over QLineEdit, QPlainTextEdit and
// QComboBox.
#include "WindowInternal.h"

#include "GdiInternal.h"
#include "platform/Controls.h"
#include "platform/Text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cstring>

namespace {

// The bytes go through UTF-8 on the way to Qt, and FromQt takes the same route back. Lengths
// differ between the two forms, so an offset into one must not be used in the other without
// CharIndex or ByteIndex.
QString ToQt(const std::string& text) {
    return QString::fromStdString(kq::ToUtf8(text));
}
// A null pointer counts as empty text, because a std::string must not be built from null.
QString ToQt(const char* text) {
    return ToQt(std::string(text ? text : ""));
}
std::string FromQt(const QString& text) {
    return kq::FromUtf8(text.toStdString());
}

// Byte offsets of the code page and character offsets of Qt.
int CharIndex(const QString& text, int bytePos) {
    // A negative offset, or one at or past the last byte, means the end of the text. Otherwise the
    // cut is the length MbcsPrefixLength returns for bytePos, since a character may take more than
    // one byte, and the characters of that prefix are counted by converting it back to Qt text.
    std::string bytes = FromQt(text);
    if (bytePos < 0 || static_cast<size_t>(bytePos) >= bytes.size())
        return static_cast<int>(text.size());
    size_t cut = kq::MbcsPrefixLength(bytes, static_cast<size_t>(bytePos));
    return static_cast<int>(ToQt(bytes.substr(0, cut)).size());
}

// The reverse of CharIndex: it converts the first charPos characters and counts their bytes. If
// the first character takes two bytes, character offset 1 becomes byte offset 2.
int ByteIndex(const QString& text, int charPos) {
    return static_cast<int>(FromQt(text.left(charPos)).size());
}

// Tells the parent about an event as WM_COMMAND, with the control's ID in the low word, the code
// in the high word and the control's handle in lParam. Nothing is sent if the handle has no
// window, the window is not a child, or it has no parent. SendMessage returns only after the
// parent has handled the message, so the parent's handler may already have changed the control
// when the caller goes on.
void Notify(HWND control, int code) {
    CWnd* ctrl = kq::LookupWindow(control);
    if (!ctrl || !(ctrl->GetStyle() & WS_CHILD)) return;
    CWnd* parent = ctrl->GetParent();
    if (!parent) return;
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(ctrl->GetDlgCtrlID(), static_cast<WORD>(code)),
                        static_cast<LPARAM>(control));
}

constexpr size_t kDefaultEditLimit = 30000;

class LineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Counted in bytes of the code page, not in characters.
    size_t limit = kDefaultEditLimit;
    // The last text taken over, either set by a message or typed within the limit. KeepWithinLimit
    // goes back to it, and the textChanged handler ignores a text equal to it.
    QString accepted;
};

// The multi-line counterpart of LineEdit, with the same limit and accepted fields so that
// KeepWithinLimit can serve both. setViewportMargins is protected in Qt and is made public here
// for EM_SETMARGINS.
class TextArea : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    using QPlainTextEdit::setViewportMargins;
    size_t limit = kDefaultEditLimit;
    QString accepted;
    // Kept here so that one margin can be changed while the other is passed on unchanged, and so
    // that EM_GETMARGINS has something to read.
    int leftMargin = 0, rightMargin = 0;
};

QString TextOf(QWidget* w) {
    if (auto* l = dynamic_cast<QLineEdit*>(w)) return l->text();
    if (auto* t = dynamic_cast<QPlainTextEdit*>(w)) return t->toPlainText();
    return {};
}

// Replaces the text without applying the byte limit, which holds for edits that arrive through
// textChanged.
void SetTextOf(QWidget* w, const QString& text) {
    if (auto* l = dynamic_cast<LineEdit*>(w)) {
        // This must come before setText, which fires textChanged at once: the handler compares the
        // new text with accepted and would otherwise treat it as an edit by the user.
        l->accepted = text;
        l->setText(text);
    } else if (auto* t = dynamic_cast<TextArea*>(w)) {
        t->accepted = text;
        t->setPlainText(text);
    }
}

// Returns start and end as Qt character offsets, which EM_GETSEL turns into bytes. With nothing
// selected, both are the caret position.
std::pair<int, int> SelectionOf(QWidget* w) {
    if (auto* l = dynamic_cast<QLineEdit*>(w)) {
        if (!l->hasSelectedText()) return {l->cursorPosition(), l->cursorPosition()};
        return {l->selectionStart(), l->selectionEnd()};
    }
    if (auto* t = dynamic_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = t->textCursor();
        return {c.selectionStart(), c.selectionEnd()};
    }
    return {0, 0};
}

// Takes byte offsets, as EM_SETSEL does. A negative start only drops the selection, and a negative
// end stands for the end of the text, so 0 and -1 select everything.
void Select(QWidget* w, int start, int end) {
    QString text = TextOf(w);
    if (start < 0) {
        if (auto* l = dynamic_cast<QLineEdit*>(w)) l->deselect();
        if (auto* t = dynamic_cast<QPlainTextEdit*>(w)) {
            QTextCursor c = t->textCursor();
            c.clearSelection();
            t->setTextCursor(c);
        }
        return;
    }
    int from = CharIndex(text, start);
    int to = end < 0 ? static_cast<int>(text.size()) : CharIndex(text, end);
    if (auto* l = dynamic_cast<QLineEdit*>(w)) {
        // An end before the start gives a negative length, which Qt accepts as a selection running
        // backwards.
        l->setSelection(from, to - from);
    } else if (auto* t = dynamic_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = t->textCursor();
        // The first call sets the anchor and the second moves only the caret, which leaves the
        // range between them selected.
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        t->setTextCursor(c);
    }
}

// Keeps the text within the byte limit: a change that goes beyond it is
// taken back.
template <typename Edit> bool KeepWithinLimit(Edit* edit, const QString& now) {
    // A text of exactly the limit still passes. A longer one is not trimmed, the whole change is
    // dropped: with a limit of 5 and "abcd" accepted, pasting "xyz" makes 7 bytes and the text
    // returns to "abcd". The result tells the caller whether to send EN_CHANGE.
    if (FromQt(now).size() <= edit->limit) {
        edit->accepted = now;
        return true;
    }
    // Putting the old text back would fire textChanged again and run this function inside itself.
    QSignalBlocker block(edit);
    if constexpr (std::is_same_v<Edit, LineEdit>) {
        // The caret is read before setText moves it, and is held to the length of the shorter,
        // restored text.
        int pos = std::min(edit->cursorPosition(), static_cast<int>(edit->accepted.size()));
        edit->setText(edit->accepted);
        edit->setCursorPosition(pos);
    } else {
        edit->setPlainText(edit->accepted);
        edit->moveCursor(QTextCursor::End);
    }
    return false;
}

void ApplyFont(QWidget* w, HFONT font) {
    // A handle that yields no font data puts the widget back on Qt's default font.
    if (kq::FontData* data = kq::AsFont(font))
        w->setFont(data->font);
    else
        w->setFont(QFont());
}

} // namespace

// ---- edit ------------------------------------------------------------------------

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("EDIT", nullptr, style, rect, parent, id);
}

QWidget* CEdit::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) {
    // The handlers below capture the handle rather than this object, and Notify looks the window
    // up anew each time. m_hWnd must therefore be set before this method runs.
    HWND self = m_hWnd;
    bool frame = (cs.style & WS_BORDER) || (cs.dwExStyle & WS_EX_CLIENTEDGE);
    QWidget* widget;
    // A password field becomes a LineEdit even with ES_MULTILINE, because QPlainTextEdit has no
    // echo mode to hide the text.
    if ((cs.style & ES_MULTILINE) && !(cs.style & ES_PASSWORD)) {
        auto* area = new TextArea(parentWidget);
        area->setFrameStyle(frame ? QFrame::StyledPanel : QFrame::NoFrame);
        // ES_AUTOHSCROLL lets long lines run on sideways; without it they wrap at the width of the
        // widget.
        area->setLineWrapMode((cs.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                          : QPlainTextEdit::WidgetWidth);
        area->setVerticalScrollBarPolicy((cs.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                 : Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy((cs.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
        area->document()->setDocumentMargin(0);
        area->setTabChangesFocus(false);
        QObject::connect(area, &QPlainTextEdit::textChanged, area, [area, self] {
            // Qt also fires textChanged when only the formatting changes, so equal text is not
            // reported as an edit. This test also passes over text that SetTextOf has just
            // recorded.
            if (area->toPlainText() == area->accepted) return;
            if (KeepWithinLimit(area, area->toPlainText())) Notify(self, EN_CHANGE);
        });
        widget = area;
    } else {
        auto* line = new LineEdit(parentWidget);
        line->setFrame(frame);
        if (cs.style & ES_PASSWORD) line->setEchoMode(QLineEdit::Password);
        if (cs.style & ES_RIGHT)
            line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else if (cs.style & ES_CENTER)
            line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        QObject::connect(line, &QLineEdit::textChanged, line, [line, self](const QString& now) {
            if (now == line->accepted) return;
            if (KeepWithinLimit(line, now)) Notify(self, EN_CHANGE);
        });
        widget = line;
    }
    if (cs.style & ES_READONLY) {
        if (auto* l = dynamic_cast<QLineEdit*>(widget)) l->setReadOnly(true);
        if (auto* t = dynamic_cast<QPlainTextEdit*>(widget)) t->setReadOnly(true);
    }
    // The initial text is set after the handlers are connected, so it relies on SetTextOf
    // recording it in accepted first. A null name gives an empty field.
    SetTextOf(widget, ToQt(cs.lpszName));
    widget->setFocusPolicy(Qt::StrongFocus);
    return widget;
}

// Carries out the edit messages on whichever widget CreateWidget made: at most one of line and
// area is set, so each case tests both. The CEdit methods below are thin wrappers that send these
// messages, which keeps the behavior in one place.
LRESULT CEdit::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    QWidget* w = GetWidget();
    if (!w) return CWnd::DefWindowProc(msg, wParam, lParam);
    auto* line = dynamic_cast<LineEdit*>(w);
    auto* area = dynamic_cast<TextArea*>(w);
    switch (msg) {
    case WM_SETTEXT: {
        QString text = ToQt(lParam ? reinterpret_cast<const char*>(lParam) : "");
        SetTextOf(w, text);
        // SetTextOf records the text as accepted before setting it, so the change is announced
        // here, even if the new text equals the old one.
        Notify(m_hWnd, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam) return 0;
        return static_cast<LRESULT>(kq::CopyText(reinterpret_cast<char*>(lParam),
                                                 static_cast<size_t>(wParam), FromQt(TextOf(w))));
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(FromQt(TextOf(w)).size());
    case WM_SETFONT:
        // The base class handles the message first, then the font is put on the Qt widget itself.
        CWnd::DefWindowProc(msg, wParam, lParam);
        ApplyFont(w, reinterpret_cast<HFONT>(wParam));
        return 0;
    case EM_SETSEL:
        Select(w, static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case EM_GETSEL: {
        auto [from, to] = SelectionOf(w);
        QString text = TextOf(w);
        // Qt counts characters while callers of EM_GETSEL expect bytes, so both ends are
        // converted.
        DWORD start = static_cast<DWORD>(ByteIndex(text, from));
        DWORD end = static_cast<DWORD>(ByteIndex(text, to));
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
        // Each half holds 16 bits only, so positions above 65535 come through whole only by way of
        // the two pointers, each of which may be null.
        return MAKELRESULT(start, end);
    }
    case EM_REPLACESEL: {
        QString text = ToQt(lParam ? reinterpret_cast<const char*>(lParam) : "");
        // Unlike WM_SETTEXT, this runs through textChanged like typing does, so the byte limit
        // applies and EN_CHANGE comes from the handler. Qt's insert replaces the selected text, or
        // adds at the caret if there is none.
        if (line) line->insert(text);
        if (area) area->insertPlainText(text);
        return 0;
    }
    case EM_LIMITTEXT: {
        // Zero asks for the largest limit. The present text is not checked again here; the new
        // limit counts from the next edit.
        size_t limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
        if (line) line->limit = limit;
        if (area) area->limit = limit;
        return 0;
    }
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(line ? line->limit : area ? area->limit : 0);
    case EM_SETMARGINS: {
        // Tested before the flags, because in Win32 this value contains both margin bits and would
        // otherwise set both margins from lParam.
        if (wParam == EC_USEFONTINFO) return 0;
        int left = LOWORD(lParam), right = HIWORD(lParam);
        if (line) {
            QMargins m = line->textMargins();
            line->setTextMargins(wParam & EC_LEFTMARGIN ? left : m.left(), 0,
                                 wParam & EC_RIGHTMARGIN ? right : m.right(), 0);
        }
        if (area) {
            if (wParam & EC_LEFTMARGIN) area->leftMargin = left;
            if (wParam & EC_RIGHTMARGIN) area->rightMargin = right;
            area->setViewportMargins(area->leftMargin, 0, area->rightMargin, 0);
        }
        return 0;
    }
    case EM_GETMARGINS:
        if (line) return MAKELRESULT(line->textMargins().left(), line->textMargins().right());
        if (area) return MAKELRESULT(area->leftMargin, area->rightMargin);
        return 0;
    case EM_SETREADONLY:
        if (line) line->setReadOnly(wParam != 0);
        if (area) area->setReadOnly(wParam != 0);
        return TRUE;
    case WM_CUT:
        if (line) line->cut();
        if (area) area->cut();
        return 0;
    case WM_COPY:
        if (line) line->copy();
        if (area) area->copy();
        return 0;
    case WM_PASTE:
        if (line) line->paste();
        if (area) area->paste();
        return 0;
    case WM_CLEAR:
        if (line) line->del();
        // textCursor returns a copy, but removing text through it changes the shared document.
        // With no selection nothing is removed.
        if (area) area->textCursor().removeSelectedText();
        return 0;
    case WM_UNDO:
        if (line) line->undo();
        if (area) area->undo();
        return TRUE;
    case WM_SETFOCUS:
        Notify(m_hWnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(m_hWnd, EN_KILLFOCUS);
        return 0;
    default:
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

void CEdit::SetSel(int start, int end, BOOL) {
    // A negative value survives the trip through WPARAM, since the handler casts it back to int.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
}
void CEdit::SetSel(DWORD selection, BOOL noScroll) {
    // The words are read as signed so that 0xFFFF becomes -1: the packed value 0xFFFF0000 gives
    // start 0 and end -1, which selects all.
    SetSel(static_cast<SHORT>(LOWORD(selection)), static_cast<SHORT>(HIWORD(selection)), noScroll);
}
DWORD CEdit::GetSel() const {
    // With both pointers null, the answer is the packed return value: start in the low word, end
    // in the high word.
    return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0));
}
void CEdit::GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}
void CEdit::ReplaceSel(LPCTSTR text, BOOL canUndo) {
    SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
}
void CEdit::LimitText(int maxBytes) {
    // A maximum of 0 lifts the limit to the largest value instead of forbidding input.
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(maxBytes), 0);
}
UINT CEdit::GetLimitText() const {
    return static_cast<UINT>(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0));
}
void CEdit::SetMargins(UINT left, UINT right) {
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, right));
}
BOOL CEdit::SetReadOnly(BOOL readOnly) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly, 0));
}
void CEdit::Cut() {
    SendMessage(WM_CUT);
}
void CEdit::Copy() {
    SendMessage(WM_COPY);
}
void CEdit::Paste() {
    SendMessage(WM_PASTE);
}
void CEdit::Clear() {
    SendMessage(WM_CLEAR);
}
void CEdit::Undo() {
    SendMessage(WM_UNDO);
}

// ---- combo box -------------------------------------------------------------------

namespace {
class ComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    bool quiet = false; // changes made by messages send no notification
    // Zero means that no height was set, and CB_GETITEMHEIGHT then answers with the height of the
    // font.
    int listItemHeight = 0;
};

// Runs f with the box's own notifications off.
template <typename F> auto Quietly(ComboBox* box, F f) {
    // The earlier value is put back instead of false, so a nested call does not switch
    // notifications on too soon. f must return a value, because the result is held until the flag
    // is restored.
    bool was = box->quiet;
    box->quiet = true;
    auto result = f();
    box->quiet = was;
    return result;
}
} // namespace

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("COMBOBOX", nullptr, style, rect, parent, id);
}

QWidget* CComboBox::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) {
    HWND self = m_hWnd;
    auto* box = new ComboBox(parentWidget);
    // The low two bits hold the kind of box. They are compared as a whole because in Win32
    // CBS_DROPDOWNLIST has the bits of both other kinds, so testing single bits would make it
    // editable.
    box->setEditable((cs.style & 0x3) == CBS_DROPDOWN || (cs.style & 0x3) == CBS_SIMPLE);
    box->setFocusPolicy(Qt::StrongFocus);
    // The window is the selection field; the height asked for beyond it is
    // room for the list that drops down.
    int field = box->sizeHint().height();
    box->setFixedHeight(field);
    int item = std::max(box->fontMetrics().height() + 2, 1);
    // With a requested height of 200, a field of 24 and rows of 16, the list shows (200 - 24) / 16
    // = 11 rows. A height no larger than the field still gives one row.
    box->setMaxVisibleItems(std::max(1, (cs.cy - field) / item));
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box, self](int) {
        // Qt fires this for changes made in code as well as by the user. The flag is read at the
        // moment of the signal, so code that changes the index without Quietly does notify the
        // parent.
        if (!box->quiet) Notify(self, CBN_SELCHANGE);
    });
    return box;
}

LRESULT CComboBox::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* box = dynamic_cast<ComboBox*>(GetWidget());
    if (!box) return CWnd::DefWindowProc(msg, wParam, lParam);
    // Going through the signed type brings an index of -1 back as -1, which several messages use
    // with a meaning of its own.
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    auto inRange = [box](int i) { return i >= 0 && i < box->count(); };
    switch (msg) {
    // A new entry never becomes the selection by itself (a Qt box would
    // select its first entry).
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
        return Quietly(box, [&] {
            // The selection must be read before the insertion, since Qt may change it.
            int selected = box->currentIndex();
            int at =
                msg == CB_ADDSTRING || index < 0 || index > box->count() ? box->count() : index;
            box->insertItem(at, ToQt(reinterpret_cast<const char*>(lParam)));
            // The same entry stays selected although its index may shift. With entry 1 of three
            // selected, inserting at 0 makes it 2, while inserting at 3 leaves it 1. If nothing
            // was selected, -1 is set again.
            box->setCurrentIndex(selected < 0 ? -1 : selected + (at <= selected ? 1 : 0));
            return static_cast<LRESULT>(at);
        });
    case CB_DELETESTRING:
        if (!inRange(index)) return CB_ERR;
        return Quietly(box, [&] {
            box->removeItem(index);
            // The answer is the number of entries left after the removal.
            return static_cast<LRESULT>(box->count());
        });
    case CB_RESETCONTENT:
        return Quietly(box, [&] {
            box->clear();
            return static_cast<LRESULT>(0);
        });
    case CB_GETCOUNT:
        return box->count();
    case CB_GETCURSEL:
        return box->currentIndex() < 0 ? CB_ERR : box->currentIndex();
    case CB_SETCURSEL:
        return Quietly(box, [&] {
            // An index out of range, -1 included, clears the selection. The return value is then
            // CB_ERR although the clearing was done, so callers must not read it as a failure when
            // they pass -1.
            box->setCurrentIndex(inRange(index) ? index : -1);
            return static_cast<LRESULT>(inRange(index) ? index : CB_ERR);
        });
    case CB_GETLBTEXTLEN:
        if (!inRange(index)) return CB_ERR;
        return static_cast<LRESULT>(FromQt(box->itemText(index)).size());
    case CB_GETLBTEXT: {
        if (!inRange(index) || !lParam) return CB_ERR;
        std::string text = FromQt(box->itemText(index));
        // The message carries no buffer size and the terminating zero is copied too, so the caller
        // must provide at least CB_GETLBTEXTLEN + 1 bytes.
        std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETITEMDATA:
        if (!inRange(index)) return CB_ERR;
        // An entry without data yields 0, because an empty QVariant converts to 0.
        return static_cast<LRESULT>(box->itemData(index).toULongLong());
    case CB_SETITEMDATA:
        if (!inRange(index)) return CB_ERR;
        // Stored as a 64-bit number so that a value of pointer size fits; CB_GETITEMDATA reads it
        // back the same way.
        box->setItemData(index, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
        return 0;
    case CB_SETITEMHEIGHT:
        // Heights from 1 to 255 are accepted. Index -1 means the selection field, and any other
        // index sets one height shared by all entries.
        if (lParam <= 0 || lParam > 255) return CB_ERR;
        if (index == -1) {
            // The height of the selection field inside its 3-pixel border.
            box->setFixedHeight(static_cast<int>(lParam) + 6);
            WindowState::Of(this)->SyncClientSize();
        } else {
            box->listItemHeight = static_cast<int>(lParam);
        }
        return 0;
    case CB_GETITEMHEIGHT:
        // Takes off the 6 pixels that CB_SETITEMHEIGHT adds for the border: a height of 18 set
        // there makes the box 24 high and reads back as 18.
        if (index == -1) return box->height() - 6;
        return box->listItemHeight ? box->listItemHeight : box->fontMetrics().height();
    case CB_SHOWDROPDOWN:
        if (wParam)
            box->showPopup();
        else
            box->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return box->view() && box->view()->isVisible();
    case WM_SETFONT:
        CWnd::DefWindowProc(msg, wParam, lParam);
        ApplyFont(box, reinterpret_cast<HFONT>(wParam));
        return 0;
    case WM_SETFOCUS:
        Notify(m_hWnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(m_hWnd, CBN_KILLFOCUS);
        return 0;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam) return 0;
        // In an editable box currentText is what stands in the field, which need not be one of the
        // entries; otherwise it is the selected entry, or empty if there is none.
        return static_cast<LRESULT>(kq::CopyText(reinterpret_cast<char*>(lParam),
                                                 static_cast<size_t>(wParam),
                                                 FromQt(box->currentText())));
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(FromQt(box->currentText()).size());
    default:
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

int CComboBox::AddString(LPCTSTR text) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CComboBox::InsertString(int index, LPCTSTR text) {
    // Returns the position actually used, which for an index of -1 is the end of the list.
    return static_cast<int>(
        SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::DeleteString(UINT index) {
    return static_cast<int>(SendMessage(CB_DELETESTRING, index, 0));
}
void CComboBox::ResetContent() {
    SendMessage(CB_RESETCONTENT);
}
int CComboBox::GetCount() const {
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETCOUNT));
}
int CComboBox::GetCurSel() const {
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL));
}
int CComboBox::SetCurSel(int index) {
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index), 0));
}
int CComboBox::GetLBText(int index, LPTSTR buffer) const {
    // The buffer must have room for GetLBTextLen(index) + 1 bytes; the CString overload below
    // takes care of that itself.
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                          reinterpret_cast<LPARAM>(buffer)));
}
void CComboBox::GetLBText(int index, CString& text) const {
    int length = GetLBTextLen(index);
    // A bad index gives CB_ERR, which is negative. It must be caught before the length is turned
    // into a size, where it would become a huge or wrong number.
    if (length < 0) {
        text.Empty();
        return;
    }
    // The extra byte takes the terminating zero that CB_GETLBTEXT writes. The resize below drops
    // it again so that it does not count as part of the text.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    GetLBText(index, buffer.data());
    buffer.resize(static_cast<size_t>(length));
    text = buffer;
}
int CComboBox::GetLBTextLen(int index) const {
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}
DWORD_PTR CComboBox::GetItemData(int index) const {
    // A bad index comes back as CB_ERR cast to an unsigned type, which looks the same as stored
    // data of that value.
    return static_cast<DWORD_PTR>(
        ::SendMessage(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(
        SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
int CComboBox::SetItemHeight(int index, UINT height) {
    return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
}
int CComboBox::GetItemHeight(int index) const {
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}
void CComboBox::ShowDropDown(BOOL show) {
    SendMessage(CB_SHOWDROPDOWN, show, 0);
}
BOOL CComboBox::GetDroppedState() const {
    return static_cast<BOOL>(::SendMessage(m_hWnd, CB_GETDROPPEDSTATE));
}
