/*
 * Builds and runs a tabbed sheet editor for the display settings of a document's channels, with
 * one page per group and one row per channel slot. Build creates the tree once; Load copies the
 * group data into the cells and Store writes it back, so edits live only in the cells until then.
 * The copy, paste, tool and calculation handlers work on a row range of the selected page and
 * reach cells by column id. The clipboard and copy mask are shared by the pages. Load must precede
 * a scale calculation, as it sets the document and channel manager.
 */
#include "GDetailRoot.h"

#include "GCopyFlagButton.h"
#include "GFrameText.h"
#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "GKQChannelDataReader.h"
#include "GKQChannelManager.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKqSCheckLine.h"
#include "GKqSColumns.h"
#include "GSChannels.h"
#include "StatusDialog.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"
#include "ViewerAppResource.h"
#include "ViewerResource.h"

#include "gadget/GBar.h"
#include "gadget/GGroup.h"
#include "gadget/GIconButton.h"
#include "gadget/GKqSColumn.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GLabel.h"
#include "gadget/GPageController.h"
#include "gadget/GPushButton.h"
#include "gadget/GSColors.h"
#include "gadget/GSGroup.h"
#include "gadget/GSheet.h"
#include "gadget/GSmartTabPage.h"
#include "platform/Flavour.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

GADGET_IMPLEMENT_CLASS(CGDetailRoot, CGRoot);

// Replaces the standard progress window when set. A factory that returns null is allowed:
// OnScaleCalc then runs without showing progress.
std::function<std::unique_ptr<CStatusDisplay>(CWnd*)> CGDetailRoot::s_makeProgress;

namespace {
constexpr COLORREF kOutside = 0x025E5E5E;
constexpr COLORREF kFace = 0x02F4FAFC;
constexpr COLORREF kCell = 0x02E1E6E8;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kGrey = 0x02999999;
constexpr COLORREF kToolGrey = 0x02C0C0C0;
constexpr COLORREF kTabHighlight = 0x0239C6FF;
constexpr COLORREF kBlack = 0x02000000;
constexpr int kRowHeight = 18;

// Indexed by row. If kRows grew without new entries here, the code would still compile and the
// added rows would default to 0, which is black.
const COLORREF kDefaultColours[CGDetailRoot::kRows] = {
    0x0000FF, 0x0055FF, 0x00AAFF, 0x00FFFF, 0x00FFAA, 0x00FF55, 0x00FF00, 0x55FF00,
    0xAAFF00, 0xFFFF00, 0xFFAA00, 0xFF5500, 0xFF0000, 0xFF0055, 0xFF00AA, 0xFF00FF,
    0xAA00FF, 0x5500FF, 0x8080FF, 0x80BFFF, 0x80FFFF, 0x80FFBF, 0x80FF80, 0xBFFF80,
    0xFFFF80, 0xFFBF80, 0xFF8080, 0xFF80BF, 0xFF80FF, 0xBF80FF, 0xFFFFFF, 0xC8C8C8};

bool Japanese() {
    return kq::IsJapaneseBuild();
}

int FontHeight() {
    return Japanese() ? 12 : 14;
}

CString Text(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

// The same limits that Build gives the scale and trip cells, so a calculated value never exceeds
// what a user could type there.
double Clamp(double v) {
    return std::clamp(v, -CGDetailRoot::kValueLimit, CGDetailRoot::kValueLimit);
}

CGDetailRoot* RootOf(CGPrimitive* g) {
    // Callbacks are plain functions that get only the gadget, so the root is found by walking up
    // its parents. The result is null when the gadget hangs under no CGDetailRoot, and callers
    // test for that.
    return static_cast<CGDetailRoot*>(g->FindAncestorOfKind(GRECORD(CGDetailRoot)));
}

// What a tool button does: its column and whether it is the value part of
// a trip column.
struct ToolAction {
    int kind; // 0 show/hide, 1 increment, 2 copy first, 3 default
    // The column id as GetGroupColumn takes it; 0 stands for the row header.
    int id;
    int valuePart;
};

void OnTool(CGPrimitive* button, int, void* data) {
    CGDetailRoot* root = RootOf(button);
    if (!root || !data) return;
    // The action was attached to the button in Build. Increment passes no id because it works on
    // the channel column alone, and a kind outside 0 to 2 is treated as default.
    const ToolAction a = *static_cast<ToolAction*>(data);
    switch (a.kind) {
    case 0:
        root->OnShowHide(a.id);
        break;
    case 1:
        root->OnIncrement();
        break;
    case 2:
        root->OnCopyFirst(a.id);
        break;
    default:
        root->OnDefault(a.id, a.valuePart);
        break;
    }
}

void OnButton(CGPrimitive* button, int, void*) {
    CGDetailRoot* root = RootOf(button);
    if (!root) return;
    // OK and Cancel differ only in the result they pass on; neither stores anything here, so
    // writing the cells back is left to whoever handles that result. The callback is empty while
    // no dialog is attached.
    switch (button->GetId()) {
    case CGDetailRoot::kOkId:
        if (root->m_endDialog) root->m_endDialog(IDOK);
        break;
    case CGDetailRoot::kCancelId:
        if (root->m_endDialog) root->m_endDialog(IDCANCEL);
        break;
    case CGDetailRoot::kCopyId:
        root->OnCopy();
        break;
    case CGDetailRoot::kPasteId:
        root->OnPaste();
        break;
    case CGDetailRoot::kScaleCalcId:
        root->OnScaleCalc();
        break;
    }
}

void OnChannelChanged(CGPrimitive* column, int, void*) {
    if (CGDetailRoot* root = RootOf(column)) {
        // The decimals of the scale and trip cells come from the row's channel, so another channel
        // means another precision.
        root->RefreshAllPrecision();
        if (CGSheet* sheet = static_cast<CGSheetArray*>(column)->GetSheet()) sheet->Redraw();
    }
}

void OnNotationChanged(CGPrimitive* column, int, void*) {
    CGDetailRoot* root = RootOf(column);
    if (!root) return;
    auto* cells = static_cast<CGSheetArray*>(column);
    const int row = cells->GetCurrentRow();
    int value = 0;
    cells->GetRowInt(row, value);
    // The scale and trip cells of a row are shown in the row's notation. WriteRow and OnShowHide
    // keep the same pairing; any new code that changes a notation cell has to set these four
    // exponents too, or the values stay in the old form.
    const int group = root->GetSelectedGroup();
    for (int id : {CGDetailRoot::kScaleLowerId, CGDetailRoot::kScaleUpperId, CGDetailRoot::kTrip1Id,
                   CGDetailRoot::kTrip2Id})
        if (CGSheetArray* c = root->GetGroupColumn(group, id)) c->SetRowExponent(row, value);
    if (CGSheet* sheet = cells->GetSheet()) sheet->Redraw();
}

void SetTwiceHelp(CGPrimitive* page, const char* name) {
    if (!page) return;
    // An empty name clears the help text; without this test it would become a lone line break.
    // Otherwise "Pump" gives "Pump" on both lines.
    if (!name || !*name) {
        page->SetHelpText("");
        return;
    }
    CString help;
    help.Format("%s\n%s", name, name);
    page->SetHelpText(help);
}

void OnNameChanged(CGPrimitive* field, int, void*) {
    CString name;
    field->GetValueText(name);
    // The name field lies on its page: the page's tab carries the help.
    CGPrimitive* page =
        static_cast<CGPrimitive*>(field->FindAncestorOfKind(GRECORD(CGSmartTabPage)));
    SetTwiceHelp(page, name);
}

void OnPagesChanged(CGPrimitive* pages, int, void*) {
    if (CGDetailRoot* root = RootOf(pages)) root->OnPageChanged();
}

// The channel-read message shown once however many groups cannot reload
// their panes from the data file.
class OnceMessages : public CViewerFrameServices {
public:
    explicit OnceMessages(CViewerFrameServices& outer) : m_outer(outer) {}
    int ShowMessage(int row, const char* extra) override {
        // A repeat is answered with IDOK, as if the user had closed the message again, so the
        // caller carries on. Other message rows are passed through each time.
        if (row == kMsgCantReadFile && m_shown) return IDOK;
        if (row == kMsgCantReadFile) m_shown = true;
        return m_outer.ShowMessage(row, extra);
    }
    CStatusDisplay* GetStatusDisplay() override { return m_outer.GetStatusDisplay(); }
    void ShowStatusText(const char* text) override { m_outer.ShowStatusText(text); }

private:
    // Held by reference, so the wrapped services must outlive this object; Store uses it only
    // within one call.
    CViewerFrameServices& m_outer;
    bool m_shown = false;
};
} // namespace

COLORREF DetailDefaultColour(int row) {
    return row >= 0 && row < CGDetailRoot::kRows ? kDefaultColours[row] : 0;
}

std::string CutGroupName(const char* name, int bytes, bool doubleByte) {
    if (!name) return {};
    // Looking one byte past the limit is enough to learn that the name is too long, without
    // reading the rest of it.
    const size_t length = strnlen(name, static_cast<size_t>(std::max(bytes, 0)) + 1);
    if (length <= static_cast<size_t>(bytes)) return std::string(name, length);
    size_t keep = 0;
    while (keep < static_cast<size_t>(bytes)) {
        // Steps over whole characters so that a cut never splits a double-byte one. With a limit
        // of 5 and three double-byte characters, keep goes 2, 4, then stops because 6 is too many,
        // and 4 bytes remain. A lead byte right before the terminator counts as one byte, so the
        // step cannot jump over the end.
        const size_t step =
            doubleByte && IsDBCSLeadByteEx(932, static_cast<BYTE>(name[keep])) && name[keep + 1]
                ? 2
                : 1;
        if (keep + step > static_cast<size_t>(bytes)) break;
        keep += step;
    }
    return std::string(name, keep);
}

void ComputeScaleRange(const CGKQChannelData* data, long long records, double& min, double& max) {
    // This default range stays when there is no data, no record, or no value in the answer from
    // GetMinMax.
    min = -10.0;
    max = 10.0;
    if (data && records > 0) {
        // Records 0 to r - 1, both ends in one pass; a time base without
        // records has no value.
        int status = 0;
        double a = 0, b = 0;
        data->GetMinMax(0, records - 1, &a, &b, &status);
        if (status == kqformat::kStateValue) {
            min = a;
            max = b;
        }
    }
    // A span under 0.000001 collapses to one point: 5.0 and 5.0000005 both become 5.0. Ends in the
    // wrong order collapse to min as well. Clamping follows, so both results lie within the value
    // limit.
    if (max - min < 1e-6) max = min;
    min = Clamp(min);
    max = Clamp(max);
}

// ---- Tree ----------------------------------------------------------------------------------

CGDetailRoot::CGDetailRoot(CGCore* parent) : CGRoot(parent, 0, GS_ACTIVE, nullptr, TRUE) {
    // All columns take part in copy and paste at first. The flag buttons made in Build keep
    // pointers into this array, so it has to stay in place as long as they exist.
    std::fill(std::begin(m_copyMask), std::end(m_copyMask), 1);
    Build();
}

void CGDetailRoot::Build() {
    // The Japanese build uses a smaller font and flatter strips. The heights depend on each other:
    // the outer group and the page area are both 2 lower, and the button row starts 2 higher, at
    // 395 instead of 397.
    const bool j = Japanese();
    const int font = FontHeight();
    auto* outer = new CGGroup(this, 0, GS_ACTIVE, 0, 0, 778, j ? 430 : 432, 0, 1, kOutside);
    outer->SetBackgroundColour(kFace);
    outer->SetBackgroundFlag(1);
    m_pages =
        new CGPageController(outer, 0, GS_ACTIVE, 5, 5, 768, j ? 390 : 392, 0, 1, kOutside, 0);
    m_pages->CreateTabScrollButtons(1);
    m_pages->SetBackgroundColour(kFace);
    m_pages->SetBackgroundFlag(1);
    m_pages->AddCallback(GEV_CHANGED, OnPagesChanged, 0, nullptr);
    const CString groupWord = Text(IDS_GROUP);
    const CString nameLabel = Text(IDS_DS_GROUP_NAME) + " :";
    const UINT forms[] = {IDS_DS_LINEAR, IDS_DS_LOG};
    for (int g = 0; g < kGroups; ++g) {
        char caption[8];
        // Captions count from 1 while group indexes count from 0, so group 0 is shown as 01.
        std::snprintf(caption, sizeof caption, "%02d", g + 1);
        // Every page is enabled: its tab takes a click and its cells take
        // input once it is selected.
        auto* page = new CGSmartTabPage(m_pages, 0, GS_ACTIVE, 24, font, caption);
        page->SetTabColours(kTabHighlight, kFace, kCell, kGrey);
        CString help;
        // The same two-line form that SetTwiceHelp makes, here from the group word and number.
        // SetGroupName replaces it, and an empty name leaves no help at all.
        help.Format("%s%s\n%s%s", groupWord.GetString(), caption, groupWord.GetString(), caption);
        page->SetHelpText(help);
        auto* box = new CGRowColumn(page, 0, GS_ACTIVE, 0, 0, 0, 0, 0, 1, kFace, 5, 1);
        box->SetForegroundColour(kGrey);
        box->SetSpacing(5, 5, 5, 5, 5);
        auto* band = new CGGroup(box, 0, GS_ACTIVE, 0, 0, 0, 21, 0, 1, kFace);
        new CGLabel(band, 0, GS_ACTIVE, 2, 2, 73, 16, 0, 0, GA_LEFT, kBlack, font, 0, nameLabel);
        auto* name = new CGFrameText(band, kNameId, GS_ACTIVE, 76, 2, j ? 190 : 340, 16, 1, kBlack,
                                     kWhite, GA_LEFT, font, "", kNameBytes, kGrey);
        name->AddCallback(GEV_CHANGED, OnNameChanged, 0, nullptr);

        auto* sheet =
            new CGButtonSheet(box, kSheetId, GS_ACTIVE, 0, 0, 0, 0, 1, 16, kRows, kRowHeight);
        auto* bar = new CGKqVScrollBar(sheet, 0, 0, 0, 0, 0, 0, kRowHeight);
        bar->CreateParts(1);
        bar->SetBackgroundColour(kCell);
        if (CGBar* thumb = bar->GetThumb()) thumb->SetForegroundColour(kGrey);
        auto* line = new CGKqSCheckLine(sheet, 0, GS_ACTIVE, 1, 48, 1, font, Text(IDS_DS_NUMBER), 1,
                                        "W%02d", kCell, kCell, kWhite, IDB_CHECK_BOX, 13, 13);
        line->SetTitleButton(1);
        new CGKqSColumn(sheet, 0, GS_ACTIVE, 36, kCell);
        auto* screen = new CGSheetScreen(sheet, 0, GS_ACTIVE);
        screen->SetBackgroundColour(kWhite);

        // The pages share the one m_items array, so a single fill in Load serves all their channel
        // columns; SetChannelCount then tells each column how many entries count.
        auto* channels =
            new CGSChannels(screen, kChannelId, GS_ACTIVE, 1, 116, 1, font, Text(IDS_LABEL_CHANNEL),
                            0, kChannelItemCapacity, m_items, nullptr);
        channels->AddCallback(GEV_CHANGED, OnChannelChanged, 0, nullptr);
        // The enclosing groups have id 0 because only the columns inside them are looked up, each
        // by its own id.
        auto* yGroup = new CGSGroup(screen, 0, GS_ACTIVE, 1, 61, 1, font, Text(IDS_DS_Y_AXIS), 0);
        new CGKqSTogIconButtons(yGroup, kYAxisId, GS_ACTIVE, 1, 18, 0, font, "", 18, 13, 13,
                                IDB_CHECK_BOX, IDB_CHECK_MASK, kCell, kCell, kWhite);
        new CGKqSCyclicLabels(yGroup, kScaleFormId, GS_ACTIVE, 1, 43, 0, font, "", 2, forms, kGrey,
                              kCell, kWhite);
        auto* notation = new CGKqSTogIconButtons(screen, kNotationId, GS_ACTIVE, 1, 30, 1, font,
                                                 Text(IDS_DS_FORM), 18, 20, 14, IDB_FORM_FACES,
                                                 IDB_FORM_MASK, kCell, kCell, kWhite);
        notation->AddCallback(GEV_CHANGED, OnNotationChanged, 0, nullptr);
        auto* scale = new CGSGroup(screen, 0, GS_ACTIVE, 1, 160, 1, font, Text(IDS_DS_SCALE), 1);
        for (int id : {kScaleLowerId, kScaleUpperId})
            new CGKqSValuesEx(scale, id, GS_ACTIVE, 1, 80, 1, font,
                              Text(id == kScaleLowerId ? IDS_MIN : IDS_MAX), -kValueLimit,
                              kValueLimit, nullptr, nullptr, kCell, kCell, kWhite);
        auto* zone = new CGSGroup(screen, 0, GS_ACTIVE, 1, 80, 1, font, Text(IDS_DS_ZONE), 1);
        // The two ranges are offset by one, so even the highest lower bound, 99, leaves room for
        // an upper bound of 100.
        new CGKqSIntValues(zone, kZoneLowerId, GS_ACTIVE, 1, 40, 1, font, Text(IDS_MIN), 0, 99,
                           nullptr, kCell, kCell, kWhite);
        new CGKqSIntValues(zone, kZoneUpperId, GS_ACTIVE, 1, 40, 1, font, Text(IDS_MAX), 1, 100,
                           nullptr, kCell, kCell, kWhite);
        // A trip column keeps two things per row under one id: the switch, reached through the int
        // calls, and the limit, reached through the double calls.
        for (int id : {kTrip1Id, kTrip2Id}) {
            auto* trip = new CGSCheckIconValues(screen, id, GS_ACTIVE, 1, 100, 1, font,
                                                Text(id == kTrip1Id ? IDS_DS_TRIP1 : IDS_DS_TRIP2),
                                                20, 13, 13, IDB_CHECK_BOX, 0);
            trip->CreateParts();
            trip->SetDoubleRange(-kValueLimit, kValueLimit);
        }
        new CGSColors(screen, kColourId, GS_ACTIVE, 1, 40, 1, font, Text(IDS_DS_COLOR), nullptr);

        // The tool buttons and the copy flags under the columns.
        auto* strip = new CGRowColumn(sheet, 0, GS_ACTIVE, 0, 0, 0, j ? 25 : 27, 0, 1, kCell, 5, 0);
        sheet->m_bottomBar = strip;
        auto* tools =
            new CGRowColumn(strip, 0, GS_ACTIVE, 0, 0, 0, j ? 12 : 14, 0, 1, kToolGrey, 3, 0);
        struct Tool {
            int width;
            UINT help;
            ToolAction action;
        };
        // The widths repeat those of the check line and of the columns in the screen, with a
        // 100-wide trip column split into 20 for the switch and 80 for the value. Both this list
        // and flagList add up to 735; a column that changes its width needs the same change in
        // both.
        const Tool toolList[] = {
            {48, IDS_DS_SHOW_HIDE, {0, 0, 0}},
            {116, IDS_DS_INCREMENT, {1, kChannelId, 0}},
            {18, IDS_DS_SHOW_HIDE, {0, kYAxisId, 0}},
            {43, IDS_DS_COPY_TOOL, {2, kScaleFormId, 0}},
            {30, IDS_DS_SHOW_HIDE, {0, kNotationId, 0}},
            {80, IDS_DS_DEFAULT, {3, kScaleLowerId, 0}},
            {80, IDS_DS_DEFAULT, {3, kScaleUpperId, 0}},
            {40, IDS_DS_COPY_TOOL, {2, kZoneLowerId, 0}},
            {40, IDS_DS_COPY_TOOL, {2, kZoneUpperId, 0}},
            {20, IDS_DS_SHOW_HIDE, {0, kTrip1Id, 0}},
            {80, IDS_DS_DEFAULT, {3, kTrip1Id, 1}},
            {20, IDS_DS_SHOW_HIDE, {0, kTrip2Id, 0}},
            {80, IDS_DS_DEFAULT, {3, kTrip2Id, 1}},
            {40, IDS_DS_DEFAULT, {3, kColourId, 0}},
        };
        int x = 0;
        for (const Tool& t : toolList) {
            // Indexed by the action's kind, so the order has to stay show/hide, increment, copy,
            // default.
            static const UINT images[][2] = {{IDB_TOOL_SHOW_HIDE, IDB_TOOL_SHOW_HIDE_MASK},
                                             {IDB_TOOL_INCREMENT, IDB_TOOL_INCREMENT_MASK},
                                             {IDB_TOOL_COPY, IDB_TOOL_COPY_MASK},
                                             {IDB_TOOL_DEFAULT, IDB_TOOL_DEFAULT_MASK}};
            auto* b = new CGIconButton(tools, 0, GS_ACTIVE, x, 0, t.width, j ? 12 : 14, 1, 0x12, 8,
                                       8, images[t.action.kind][0], images[t.action.kind][1]);
            b->SetHelpText(Text(t.help));
            b->AddCallback(GEV_CLICKED, OnTool, sizeof t.action, &t.action);
            x += t.width;
        }
        auto* flags =
            new CGRowColumn(strip, 0, GS_ACTIVE, 0, j ? 12 : 14, 0, 13, 0, 1, kToolGrey, 3, 0);
        struct Flag {
            int width, first, second;
        };
        // A flag may cover two mask entries: the 61-wide one switches the Y axis and the scale
        // form together. A second entry of -1 means there is none, and the button then gets a null
        // pointer.
        const Flag flagList[] = {{48, kMaskShown, -1},
                                 {116, kMaskChannel, -1},
                                 {61, kMaskYAxis, kMaskScaleForm},
                                 {30, kMaskNotation, -1},
                                 {160, kMaskScaleLower, kMaskScaleUpper},
                                 {80, kMaskZoneLower, kMaskZoneUpper},
                                 {100, kMaskTrip1, -1},
                                 {100, kMaskTrip2, -1},
                                 {40, kMaskColour, -1}};
        x = 0;
        for (const Flag& f : flagList) {
            new CGCopyFlagButton(flags, 0, GS_ACTIVE, x, 0, f.width, 13, &m_copyMask[f.first],
                                 f.second >= 0 ? &m_copyMask[f.second] : nullptr);
            x += f.width;
        }
    }
    m_pages->SetIntValue(0);

    auto* buttons =
        new CGRowColumn(outer, 0, GS_ACTIVE, 5, j ? 395 : 397, 768, 35, 0, 1, kFace, 1, 1);
    buttons->SetSpacing(44, 44, 5, 44, 5);
    const std::pair<int, UINT> pushes[] = {{kOkId, IDS_PATH_DIALOG_OK},
                                           {kCancelId, IDS_CANCEL},
                                           {kScaleCalcId, IDS_DS_SCALE_CALC},
                                           {kCopyId, IDS_DS_COPY},
                                           {kPasteId, IDS_DS_PASTE}};
    for (auto [id, caption] : pushes) {
        auto* b = new CGPushButton(buttons, id, GS_ACTIVE, 0, 0, 100, 25, font, Text(caption));
        b->AddCallback(GEV_CLICKED, OnButton, 0, nullptr);
        if (id == kPasteId) {
            // Visible but not active, as the clipboard starts empty. OnCopy makes the button
            // active through m_pasteButton.
            b->SetState(GS_VISIBLE);
            m_pasteButton = b;
        }
    }
    // Points scrolling at the sheet of page 0, selected above, without waiting for the first page
    // change.
    OnPageChanged();
}

void CGDetailRoot::Draw(CDC* dc) {
    CWnd* window = GetWindow();
    if (!window || !dc) return;
    CRect client;
    window->GetClientRect(&client);
    dc->FillSolidRect(&client, kOutside);
}

void CGDetailRoot::Reset() {
    // Clears the row selection on each page, after which RangeOf covers all rows. Cell values and
    // the clipboard are left alone.
    for (int g = 0; g < kGroups; ++g)
        if (CGButtonSheet* sheet = GetGroupSheet(g)) sheet->SetSelection(-1, -1);
}

void CGDetailRoot::Release() {
    // Comes before the base class because it still needs the sheets of the tree.
    Reset();
    CGRoot::Release();
}

// ---- Lookups -------------------------------------------------------------------------------

int CGDetailRoot::GetSelectedGroup() {
    int value = 0;
    m_pages->GetIntValue(value);
    return value;
}

CGTabPage* CGDetailRoot::GetGroupPage(int group) {
    // The sheet, screen and column lookups all pass through this test, so a group out of range
    // gives null from them too.
    if (group < 0 || group >= kGroups) return nullptr;
    return m_pages->GetPage(group);
}

CGButtonSheet* CGDetailRoot::GetGroupSheet(int group) {
    // Ids such as kSheetId occur once on every page, so the search has to start at the group's
    // page; started at the root it could not tell the groups apart.
    CGTabPage* page = GetGroupPage(group);
    return page ? static_cast<CGButtonSheet*>(page->FindDescendantById(kSheetId)) : nullptr;
}

CGSheetScreen* CGDetailRoot::GetGroupScreen(int group) {
    CGButtonSheet* sheet = GetGroupSheet(group);
    return sheet ? sheet->GetSheetScreen() : nullptr;
}

CGSheetArray* CGDetailRoot::GetGroupColumn(int group, int id) {
    CGButtonSheet* sheet = GetGroupSheet(group);
    if (!sheet) return nullptr;
    // Many gadgets have id 0, so a search would not find the right one; 0 is taken to mean the row
    // header instead.
    if (id == 0) return sheet->m_rowHeader;
    return static_cast<CGSheetArray*>(sheet->FindDescendantById(id));
}

void CGDetailRoot::GetGroupSelection(int group, int& first, int& last) {
    // Both stay -1 when nothing is selected. The anchor may lie below the other end, so the two
    // are sorted: anchor 9 and end 4 give rows 4 to 9.
    first = last = -1;
    CGButtonSheet* sheet = GetGroupSheet(group);
    if (!sheet || sheet->m_selectionAnchor < 0 || sheet->m_selectionEnd < 0) return;
    first = std::min(sheet->m_selectionAnchor, sheet->m_selectionEnd);
    last = std::max(sheet->m_selectionAnchor, sheet->m_selectionEnd);
}

void CGDetailRoot::RangeOf(int group, int& first, int& last) {
    GetGroupSelection(group, first, last);
    // No selection means the whole page. The handlers behind the tool buttons rely on this and so
    // need no case of their own for it.
    if (first < 0) {
        first = 0;
        last = kRows - 1;
    }
    last = std::min(last, kRows - 1);
}

void CGDetailRoot::RedrawSheet(int group) {
    if (CGButtonSheet* sheet = GetGroupSheet(group)) sheet->Redraw();
}

// ---- Rows ----------------------------------------------------------------------------------

void CGDetailRoot::ReadRow(int group, int row, KQDetailRow& r, const int* mask) {
    // A null mask selects all fields. A field whose flag is off keeps what r held before, so a
    // caller that needs a complete row must pass null or fill r first.
    auto on = [&](int flag) { return !mask || mask[flag]; };
    auto column = [&](int id) { return GetGroupColumn(group, id); };
    // Once the sheet is known to exist, the columns are used without further tests, since Build
    // gives each page the full set. A column dropped from Build must be dropped here and in
    // WriteRow too.
    if (row < 0 || row >= kRows || !GetGroupSheet(group)) return;
    if (on(kMaskChannel)) column(kChannelId)->GetRowInt(row, r.channel);
    if (on(kMaskShown)) column(0)->GetRowInt(row, r.shown);
    if (on(kMaskYAxis)) column(kYAxisId)->GetRowInt(row, r.yAxis);
    if (on(kMaskScaleForm)) column(kScaleFormId)->GetRowInt(row, r.scaleForm);
    if (on(kMaskNotation)) column(kNotationId)->GetRowInt(row, r.notation);
    if (on(kMaskScaleLower)) column(kScaleLowerId)->GetRowDouble(row, r.scaleLower);
    if (on(kMaskScaleUpper)) column(kScaleUpperId)->GetRowDouble(row, r.scaleUpper);
    if (on(kMaskZoneLower)) column(kZoneLowerId)->GetRowInt(row, r.zoneLower);
    if (on(kMaskZoneUpper)) column(kZoneUpperId)->GetRowInt(row, r.zoneUpper);
    // One flag covers both the switch and the limit of a trip.
    if (on(kMaskTrip1)) {
        column(kTrip1Id)->GetRowInt(row, r.trip1On);
        column(kTrip1Id)->GetRowDouble(row, r.trip1);
    }
    if (on(kMaskTrip2)) {
        column(kTrip2Id)->GetRowInt(row, r.trip2On);
        column(kTrip2Id)->GetRowDouble(row, r.trip2);
    }
    if (on(kMaskColour)) {
        // The cell hands out an int, while COLORREF is unsigned, so the value goes through a
        // local.
        int colour = 0;
        column(kColourId)->GetRowInt(row, colour);
        r.colour = static_cast<COLORREF>(colour);
    }
}

void CGDetailRoot::WriteRow(int group, int row, const KQDetailRow& r, const int* mask) {
    auto on = [&](int flag) { return !mask || mask[flag]; };
    auto column = [&](int id) { return GetGroupColumn(group, id); };
    if (row < 0 || row >= kRows || !GetGroupSheet(group)) return;
    if (on(kMaskChannel)) column(kChannelId)->SetRowInt(row, r.channel);
    if (on(kMaskShown)) column(0)->SetRowInt(row, r.shown);
    if (on(kMaskYAxis)) column(kYAxisId)->SetRowInt(row, r.yAxis);
    if (on(kMaskScaleForm)) column(kScaleFormId)->SetRowInt(row, r.scaleForm);
    // The exponents follow the notation even when the value flags are off, so values that stay in
    // the target row are shown in its new form.
    if (on(kMaskNotation)) {
        column(kNotationId)->SetRowInt(row, r.notation);
        for (int id : {kScaleLowerId, kScaleUpperId, kTrip1Id, kTrip2Id})
            column(id)->SetRowExponent(row, r.notation);
    }
    if (on(kMaskScaleLower)) column(kScaleLowerId)->SetRowDouble(row, r.scaleLower);
    if (on(kMaskScaleUpper)) column(kScaleUpperId)->SetRowDouble(row, r.scaleUpper);
    if (on(kMaskZoneLower)) column(kZoneLowerId)->SetRowInt(row, r.zoneLower);
    if (on(kMaskZoneUpper)) column(kZoneUpperId)->SetRowInt(row, r.zoneUpper);
    if (on(kMaskTrip1)) {
        column(kTrip1Id)->SetRowInt(row, r.trip1On);
        column(kTrip1Id)->SetRowDouble(row, r.trip1);
    }
    if (on(kMaskTrip2)) {
        column(kTrip2Id)->SetRowInt(row, r.trip2On);
        column(kTrip2Id)->SetRowDouble(row, r.trip2);
    }
    if (on(kMaskColour)) column(kColourId)->SetRowInt(row, static_cast<int>(r.colour));
}

// ---- Settings of the channel columns ------------------------------------------------------

void CGDetailRoot::SetLabelMode(int mode) {
    static const UINT titles[] = {IDS_LABEL_CHANNEL, IDS_LABEL_TAG_COMMENT, IDS_LABEL_TAG_NO};
    m_labelMode = mode;
    // A mode outside 0 to 2 takes the first title; the member and the columns still receive the
    // mode as given.
    const CString title = Text(titles[mode >= 0 && mode < 3 ? mode : 0]);
    for (int g = 0; g < kGroups; ++g)
        if (auto* c = static_cast<CGSChannels*>(GetGroupColumn(g, kChannelId))) {
            c->SetLabelMode(mode);
            c->SetText(title);
        }
}

void CGDetailRoot::SetChannelCount(int count) {
    // Kept within the size of m_items. The handlers test channel indexes against this count before
    // asking the manager, so with 0 the rows count as having no channel.
    m_channelCount = std::clamp(count, 0, kChannelItemCapacity);
    for (int g = 0; g < kGroups; ++g)
        if (auto* c = static_cast<CGSChannels*>(GetGroupColumn(g, kChannelId)))
            c->SetItemCount(m_channelCount);
}

void CGDetailRoot::RefreshPrecision(int group) {
    CGSheetArray* channels = GetGroupColumn(group, kChannelId);
    if (!channels) return;
    for (int row = 0; row < kRows; ++row) {
        int index = -1;
        channels->GetRowInt(row, index);
        // Rows without a known channel show two decimals.
        int decimals = 2;
        // Only a channel the manager holds has decimals to give.
        if (m_channelManager && index >= 0 && index < m_channelCount)
            if (CGKQChannel* channel = m_channelManager->ChannelAt(index))
                decimals = channel->GetDecimals();
        for (int id : {kScaleLowerId, kScaleUpperId, kTrip1Id, kTrip2Id})
            GetGroupColumn(group, id)->SetRowPrecision(row, decimals);
    }
}

void CGDetailRoot::RefreshAllPrecision() {
    for (int g = 0; g < kGroups; ++g)
        RefreshPrecision(g);
}

void CGDetailRoot::SetGroupName(int group, const char* name) {
    // Sets the tab's help directly, so it is right whether or not the field reports a change made
    // from code. A null name counts as empty.
    SetTwiceHelp(GetGroupPage(group), name);
    if (CGTabPage* page = GetGroupPage(group))
        if (auto* field = static_cast<CGPrimitive*>(page->FindDescendantById(kNameId)))
            field->SetValueText(name ? name : "");
}

void CGDetailRoot::GetGroupName(int group, CString& name) {
    name.Empty();
    if (CGTabPage* page = GetGroupPage(group))
        if (auto* field = static_cast<CGPrimitive*>(page->FindDescendantById(kNameId)))
            field->GetValueText(name);
}

void CGDetailRoot::OnPageChanged() {
    // Only the sheet of the selected page should scroll. Code that selects a page itself, as Load
    // does, calls this afterwards so that the target does not stay on the page left behind.
    ExchangeScrollTarget(GetGroupSheet(GetSelectedGroup()));
}

// ---- Load and store ------------------------------------------------------------------------

void CGDetailRoot::Load(CGKQDocument* document) {
    // A null document is remembered too: the cells keep their contents, but OnScaleCalc then has
    // nothing to work on and returns.
    m_document = document;
    if (!document) return;
    const int count = FillChannelItems(document, m_items, kChannelItemCapacity);
    m_channelManager = document->GetChannelManager();
    // The count has to be set before the precision is refreshed at the end, since a channel index
    // at or above it is treated as no channel.
    SetChannelCount(count);
    SetLabelMode(document->m_labelMode);
    CGKQGroupDataManager* groups = document->GetGroupManager();
    for (int g = kGroups - 1; g >= 0; --g) {
        CGKQGroupData* group = groups ? groups->Group(g) : nullptr;
        // A missing group is passed over, and its page keeps what it showed before.
        if (!group) continue;
        SetGroupName(g, group->GetName());
        for (int s = kRows - 1; s >= 0; --s) {
            CGKQChannelDispSetting* slot = group->SlotAt(s);
            KQDetailRow r;
            CGKQChannel* channel = slot->GetChannel();
            // Cells hold the channel's index and not a pointer; -1 marks a slot without a channel.
            // Store turns the index back into a binding.
            r.channel = channel ? channel->GetIndex() : -1;
            r.shown = slot->IsShown();
            r.yAxis = slot->GetYAxis();
            r.scaleForm = slot->GetScaleForm();
            r.notation = slot->GetNotation();
            r.scaleLower = slot->GetScaleLower();
            r.scaleUpper = slot->GetScaleUpper();
            r.zoneLower = slot->GetZoneLower();
            r.zoneUpper = slot->GetZoneUpper();
            r.trip1On = slot->GetTrip1Enable();
            r.trip1 = slot->GetTrip1Value();
            r.trip2On = slot->GetTrip2Enable();
            r.trip2 = slot->GetTrip2Value();
            r.colour = slot->GetColour();
            // The null mask writes the full row, whatever the copy flags are set to.
            WriteRow(g, s, r, nullptr);
        }
    }
    // A stored group outside the range opens the nearest page: -1 gives the first, anything too
    // large the last.
    m_pages->SetIntValue(std::clamp(document->m_currentGroup, 0, kGroups - 1));
    OnPageChanged();
    // Has to follow the loop, because it reads the channel cells that were written there.
    RefreshAllPrecision();
}

void CGDetailRoot::Store(CGKQDocument* document) {
    CGKQGroupDataManager* groups = document ? document->GetGroupManager() : nullptr;
    if (!groups) return;
    // Every group takes its edits before any pane is rebuilt, so a data
    // file that cannot be read loses none of them.
    for (int g = kGroups - 1; g >= 0; --g) {
        CGKQGroupData* group = groups->Group(g);
        if (!group) continue;
        CString name;
        GetGroupName(g, name);
        // Cuts the name to the field's byte limit on a whole character, which matters for
        // double-byte text in the Japanese build.
        group->SetName(CutGroupName(name, kNameBytes, Japanese()).c_str());
        for (int s = kRows - 1; s >= 0; --s) {
            KQDetailRow r;
            ReadRow(g, s, r, nullptr);
            CGKQChannelDispSetting* slot = group->SlotAt(s);
            // An index the document does not have is stored as -1, which leaves the slot unbound.
            slot->BindChannelByIndex(r.channel >= 0 && r.channel < m_channelCount ? r.channel : -1);
            slot->SetShown(r.shown);
            slot->SetYAxis(r.yAxis);
            slot->SetScaleForm(r.scaleForm);
            slot->SetScaleLower(r.scaleLower);
            slot->SetScaleUpper(r.scaleUpper);
            slot->SetZoneLower(r.zoneLower);
            slot->SetZoneUpper(r.zoneUpper);
            slot->SetTrip1Enable(r.trip1On);
            slot->SetTrip2Enable(r.trip2On);
            slot->SetTrip1Value(r.trip1);
            slot->SetTrip2Value(r.trip2);
            slot->SetColour(r.colour);
            slot->SetNotation(r.notation);
        }
    }
    CViewerFrameServices& outer = ViewerFrameServices();
    OnceMessages once(outer);
    // Stands in only while the panes reload, so that several groups failing on the same file give
    // one message. It is a local object, so the previous services must be put back before this
    // method returns.
    CViewerFrameServices* previous = SetViewerFrameServices(&once);
    for (int g = kGroups - 1; g >= 0; --g)
        if (CGKQGroupData* group = groups->Group(g)) group->ReloadPanes();
    SetViewerFrameServices(previous);
    // Remembers the open page; the next Load selects it again.
    document->m_currentGroup = GetSelectedGroup();
}

// ---- Copy and paste ------------------------------------------------------------------------

void CGDetailRoot::OnCopy() {
    const int g = GetSelectedGroup();
    int first, last;
    RangeOf(g, first, last);
    int n = 0;
    // Rows go to the front of the clipboard wherever they came from: rows 4 to 6 fill entries 0 to
    // 2. The limit on n keeps the writes inside the array, and only columns whose copy flag is on
    // are read.
    for (int row = first; row <= last && n < kRows; ++row)
        ReadRow(g, row, m_clipboard[n++], m_copyMask);
    m_clipboardCount = n;
    if (n > 0 && m_pasteButton) {
        // There is something to paste now, so the button can take clicks.
        m_pasteButton->SetState(GS_ACTIVE);
        m_pasteButton->Redraw();
    }
}

void CGDetailRoot::OnPaste() {
    const int n = m_clipboardCount;
    if (n < 1) return;
    const int g = GetSelectedGroup();
    CGButtonSheet* sheet = GetGroupSheet(g);
    if (!sheet) return;
    int first, last;
    GetGroupSelection(g, first, last);
    // Three cases: with no selection the whole page is filled, a single selected row is the
    // starting point for n rows, and a longer selection is filled exactly. With 3 copied rows, row
    // 10 alone gives rows 10 to 12.
    if (first < 0) {
        first = 0;
        last = kRows - 1;
    } else if (first == last) {
        last = first + n - 1;
    }
    // Rows that would run past the end of the page are dropped.
    last = std::min(last, kRows - 1);
    // The clipboard repeats when the range is longer than it: 3 copied rows over rows 10 to 14 use
    // entries 0, 1, 2, 0, 1. The copy flags are applied again here, as they stand at the time of
    // pasting.
    for (int row = first; row <= last; ++row)
        WriteRow(g, row, m_clipboard[(row - first) % n], m_copyMask);
    sheet->SetSelection(first, last);
    // The paste may have brought in other channels, and with them other decimals.
    RefreshPrecision(g);
    sheet->Redraw();
}

// ---- Scale Calc. ---------------------------------------------------------------------------

void CGDetailRoot::OnScaleCalc() {
    CGKQDocument* doc = m_document;
    if (!doc || !m_channelManager || !doc->GetReader()) return;
    const int g = GetSelectedGroup();
    CGSheetArray* channels = GetGroupColumn(g, kChannelId);
    if (!channels) return;
    int first, last;
    RangeOf(g, first, last);
    struct Listed {
        int row;
        CGKQChannel* channel;
    };
    // One entry per row with a channel, while distinct has one per channel number, so a channel
    // shown in several rows is loaded and counted once. Rows without a channel appear in neither
    // list and keep their scale values.
    std::vector<Listed> listed;
    std::vector<CGKQChannel*> distinct;
    for (int row = first; row <= last; ++row) {
        int index = -1;
        channels->GetRowInt(row, index);
        CGKQChannel* c =
            index >= 0 && index < m_channelCount ? m_channelManager->ChannelAt(index) : nullptr;
        if (!c) continue;
        listed.push_back({row, c});
        if (std::none_of(distinct.begin(), distinct.end(),
                         [&](CGKQChannel* d) { return d->GetNumber() == c->GetNumber(); }))
            distinct.push_back(c);
    }
    if (listed.empty()) return;
    // The records of a channel: the count of its time base, 0 without one.
    auto recordsOf = [&](CGKQChannel* c) -> long long {
        const KQFileChannelR0102& rec = c->GetRecord();
        // A channel belongs to the time base that matches both its unit and its fifo; entries with
        // interval 0 are skipped. A negative count is taken as 0, and ComputeScaleRange then keeps
        // its default range.
        for (const KQTimeBase& t : doc->m_timeBases)
            if (t.interval != 0 && t.unit == rec.unitIndex && t.fifo == rec.fifoIndex)
                return std::max<long long>(t.count, 0);
        return 0;
    };
    long long total = 0;
    for (CGKQChannel* c : distinct)
        total += recordsOf(c);
    // If loading fails the method ends here, before any cell has been touched.
    if (!doc->GetReader()->LoadChannels(distinct.data(), static_cast<int>(distinct.size()), 0))
        return;
    std::unique_ptr<CStatusDisplay> progress;
    // Progress appears only above this number of records; smaller jobs run without a window.
    if (total > kProgressRecords) {
        if (s_makeProgress)
            progress = s_makeProgress(GetWindow());
        else
            progress = std::make_unique<CStatusDialog>(GetWindow());
        if (progress) {
            progress->Show(Text(IDS_CALCULATING));
            progress->SetProgress(0);
        }
    }
    // Results are collected first and written to the cells in a second loop, once the progress
    // window is gone. They stand in the same order as listed, which is how each finds its row
    // again.
    std::vector<std::pair<double, double>> results;
    int lastPercent = 0;
    const int n = static_cast<int>(listed.size());
    for (int k = 0; k < n; ++k) {
        CGKQChannel* c = listed[static_cast<size_t>(k)].channel;
        const long long r = recordsOf(c);
        double mn = -10.0, mx = 10.0;
        ComputeScaleRange(c->GetChannelData(), r, mn, mx);
        results.emplace_back(Clamp(mn), Clamp(mx));
        // The share of rows finished before this one counts: 4 rows give 0, 25, 50 and 75, and 100
        // follows after the loop. Comparing with the last value avoids repeated updates when many
        // rows fall on one percent.
        const int percent = k * 100 / n;
        if (progress && percent != lastPercent) {
            progress->SetProgress(percent);
            lastPercent = percent;
        }
    }
    if (progress) {
        progress->SetProgress(100);
        progress->Close();
        progress.reset();
    }
    CGSheetArray* lower = GetGroupColumn(g, kScaleLowerId);
    CGSheetArray* upper = GetGroupColumn(g, kScaleUpperId);
    for (int k = 0; k < n; ++k) {
        lower->SetRowDouble(listed[static_cast<size_t>(k)].row,
                            results[static_cast<size_t>(k)].first);
        upper->SetRowDouble(listed[static_cast<size_t>(k)].row,
                            results[static_cast<size_t>(k)].second);
    }
    lower->Refresh();
    upper->Refresh();
}

// ---- Tool buttons --------------------------------------------------------------------------

void CGDetailRoot::OnShowHide(int id) {
    const int g = GetSelectedGroup();
    CGSheetArray* column = GetGroupColumn(g, id);
    if (!column) return;
    int first, last;
    RangeOf(g, first, last);
    // The range is switched off only if all its rows are on. A mixed range such as on, off, on is
    // first switched on throughout, and a second click switches it off.
    bool allOn = true;
    for (int row = first; row <= last; ++row) {
        int v = 0;
        column->GetRowInt(row, v);
        allOn = allOn && v != 0;
    }
    const int value = allOn ? 0 : 1;
    for (int row = first; row <= last; ++row) {
        column->SetRowInt(row, value);
        // Notation is toggled by this tool like a switch, so the exponents of the value columns
        // have to follow here as well.
        if (id == kNotationId)
            for (int other : {kScaleLowerId, kScaleUpperId, kTrip1Id, kTrip2Id})
                GetGroupColumn(g, other)->SetRowExponent(row, value);
    }
    RedrawSheet(g);
}

void CGDetailRoot::OnIncrement() {
    const int g = GetSelectedGroup();
    CGSheetArray* column = GetGroupColumn(g, kChannelId);
    if (!column) return;
    int first, last;
    RangeOf(g, first, last);
    int c = -1;
    column->GetRowInt(first, c);
    for (int row = first; row <= last; ++row) {
        // Counts up from the first row's channel. Starting at 5 over four rows with 7 channels in
        // all gives 5, 6, -1, -1: indexes past the last channel leave the row empty. An empty
        // first row empties the whole range.
        const int index = c < 0 ? -1 : c + (row - first);
        column->SetRowInt(row, index >= m_channelCount ? -1 : index);
    }
    // Each row may now have another channel, so the decimals are taken anew.
    RefreshAllPrecision();
    RedrawSheet(g);
}

void CGDetailRoot::OnCopyFirst(int id) {
    const int g = GetSelectedGroup();
    CGSheetArray* column = GetGroupColumn(g, id);
    if (!column) return;
    int first, last;
    RangeOf(g, first, last);
    // Uses the int calls, which suits the scale form and zone columns that Build ties to this
    // tool. A column of doubles would need its own branch.
    int v = 0;
    column->GetRowInt(first, v);
    for (int row = first; row <= last; ++row)
        column->SetRowInt(row, v);
    RedrawSheet(g);
}

void CGDetailRoot::OnDefault(int id, int valuePart) {
    const int g = GetSelectedGroup();
    CGSheetArray* column = GetGroupColumn(g, id);
    if (!column) return;
    int first, last;
    RangeOf(g, first, last);
    for (int row = first; row <= last; ++row) {
        if (id == kColourId) {
            column->SetRowInt(row, static_cast<int>(DetailDefaultColour(row)));
        } else if (id == kTrip1Id || id == kTrip2Id) {
            // Without valuePart the row is left as it is. The switch of the trip is not changed in
            // either case.
            if (!valuePart) continue;
            double v = 0;
            // Trip 1 starts at the upper end of the scale and trip 2 at the lower. Both are read
            // from the cells, so a scale edited but not yet stored already counts.
            GetGroupColumn(g, id == kTrip1Id ? kScaleUpperId : kScaleLowerId)->GetRowDouble(row, v);
            column->SetRowDouble(row, v);
        } else {
            int index = -1;
            GetGroupColumn(g, kChannelId)->GetRowInt(row, index);
            CGKQChannel* c = m_channelManager && index >= 0 && index < m_channelCount
                                 ? m_channelManager->ChannelAt(index)
                                 : nullptr;
            // Without a channel there is no default to take, so the row keeps its scale value.
            if (!c) continue;
            column->SetRowDouble(
                row, Clamp(id == kScaleLowerId ? c->GetRecordValue1() : c->GetRecordValue2()));
        }
    }
    RedrawSheet(g);
}
