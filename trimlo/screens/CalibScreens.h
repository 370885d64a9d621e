// The calibrator's window content: the root CGCalibRoot with its status
// box, progress box and sixteen-page selector; page 0 is the unit
// information screen CGMainScreen with the host entry, the connection
// buttons, the unit's facts and picture, and one CGModuleButton per slot.
#pragma once

#include "CalibDocument.h"
#include "StepPages.h"

#include "calgadget/GDialogRoot.h"

#include "gadget/GButton.h"
#include "gadget/GGroup.h"

#include <cstdint>
#include <string>

class CGFont;
class CGText;
class CGIcon;
class CGSelector;
class CGMessageBox;
class CGProgressBox;

// Gadget ids of the tree.
constexpr int kStatusBoxId = 2024;
constexpr int kHostEntryId = 1125;
constexpr int kConnectButtonId = 1126;
constexpr int kDisconnectButtonId = 1127;
constexpr int kCheckButtonId = 1128;
constexpr int kSerialLabelId = 1129;
constexpr int kMacLabelId = 1130;
constexpr int kVersionLabelId = 1131;
constexpr int kFrequencyLabelId = 1132;
constexpr int kModelLabelId = 1133;
constexpr int kFirstModuleButtonId = 1135;
constexpr int kUnitPictureId = 1144;

constexpr int kRootWidth = 617;
constexpr int kRootHeight = 420;
constexpr int kPageCount = 16;
// The root's timer that keeps the connection alive.
constexpr UINT_PTR kKeepAliveTimer = 1025;

// The texts of the unit information screen, each "-" when the unit did not
// report the value.
std::string FormatModel(int32_t model, int32_t options);
std::string FormatSerial(int64_t serial);
std::string FormatMac(const BYTE mac[6]);
std::string FormatVersion(int32_t firmware);
std::string FormatFrequency(int32_t frequency);
// The model text of a module kind, empty outside the table.
std::string ModuleModelText(int kind);

class CGCalibRoot : public CGDialogRoot, public CStepHost {
    GADGET_DECLARE_CLASS()

public:
    using CGDialogRoot::CGDialogRoot;

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnTimer(UINT_PTR timerId) override;
    void PaintTo(CDC* dc) override;
    void OnSize(UINT type, int width, int height) override;
    void SetStatusText(const char* text) override;

    void ShowStatus(UINT textId) override;
    void HideStatus() override;
    void ShowProgress(UINT textId, int percent);
    void SetProgress(const char* text, int percent);
    void HideProgress();
    void ShowPage(int page);

    CGCalibDocument* GetDocument() const override;
    CGSelector* GetSelector() const override;

private:
    // A press, double click or move goes on only when no dialog is open or
    // it lies inside the open one.
    bool PassesDialog(int x, int y);

    // The client size for which the frame was last resized.
    CSize m_resizedFor{-1, -1};
};

class CGMainScreen : public CGGroup, public CUnitInfoDisplay {
    GADGET_DECLARE_CLASS()

public:
    explicit CGMainScreen(CGCore* parent);

    void Draw(CDC* dc) override;
    void ShowUnitInfo(const UnitInfo& unit) override;
    void ShowConnectionState(bool connected) override;

    // Makes the page's gadgets and binds their events.
    void Build(CGCalibDocument* document);

    void OnHostEdited();
    void OnConnect();
    void OnDisconnect();
    void OpenModuleScreen(int slot);

private:
    CGPrimitive* Child(int id) const;
    void SetConnectedState(bool connected);
    void SetUnitPicture(int32_t model, bool connected);
    CGCalibRoot* Root();
    CGCalibDocument* m_document = nullptr;
};

class CGModuleButton : public CGButton {
    GADGET_DECLARE_CLASS()

public:
    CGModuleButton(CGCore* parent, int id, int slot, int x, int y);

    void SetIntValue(int kind) override { m_kind = kind; }
    int GetIntValue(int& value) override {
        value = m_kind;
        return 0;
    }
    void OnMouseEnter(int x, int y) override;
    void OnMouseLeave(int x, int y) override;
    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;
    void Draw(CDC* dc) override;

    void SetModule(const ModuleEntry& entry);

    int GetSlot() const { return m_slot; }
    int GetKind() const { return m_kind; }
    bool IsHovered() const { return m_hover; }
    // The lines the name box shows now, top to bottom.
    std::vector<std::string> NameLines(bool threeLines) const;

private:
    enum class Face { Normal, Hover, Pressed };
    void DrawFace(CDC* dc, Face face);

    int m_slot;
    int m_kind = -1;
    int m_usable = 0;
    int m_stateBit16Clear = 1;
    int m_variant = 0;
    int64_t m_serial = 0;
    int m_width = 1;
    int m_pictureWidth = 73;
    int m_pictureHeight = 164;
    CGFont* m_font;
    bool m_hover = false;
};

// Builds the whole tree under the document; null (after message 2) when
// memory ran out.
CGCalibRoot* BuildScreens(CGCalibDocument* document, CWnd* window);

// The screens the module pages and step pages offer to the unit
// information screen and to each other.
class CModulePage {
public:
    virtual ~CModulePage() = default;
    virtual void ShowModule(int slot, const ModuleEntry& entry) = 0;
};
