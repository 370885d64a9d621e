// One slot of a display group: the channel it shows (by number, bound to the
// document's channel) and how it is drawn: shown, Y axis, scale, zone, trip
// lines, colour. Sample queries are forwarded to the bound channel.
#pragma once

#include "GChannel.h"

#include "Filacio.h"

class CGKQChannel;
class CGKQDocument;

class CGKQChannelDispSetting : public CGChannel {
    GADGET_DECLARE_CLASS()

public:
    CGKQChannelDispSetting(CGCore* parent, int id);

    int GetSampleCount() override;
    LONGLONG GetSampleCount64() override;
    int GetDecimals() override;
    int GetNotation() override { return m_notation; }
    int GetNumber() override { return m_number; }
    void GetValue(LONGLONG index, double* value, int* status) override;
    void GetMinMax(LONGLONG first, LONGLONG last, double* min, double* max, int* status) override;
    void GetMinMaxColumns(LONGLONG first, LONGLONG step, LONGLONG length, int count, double* min,
                          double* max, int* status) override;
    void GetUnitText(CString& text) override;
    void GetStatusAt(LONGLONG index, int* alarms, int* status) override;
    bool HasAlarmInRange(LONGLONG first, LONGLONG last, int mask) override;
    int GetAlarmBitsInRange(LONGLONG first, LONGLONG last) override;
    void GetLabel(int kind, CString& text) override;
    void SetColour(COLORREF colour) override { m_colour = colour; }
    int IsShownWithChannel() override { return m_shown && m_channel ? 1 : 0; }
    COLORREF GetColour() override { return m_colour; }

    virtual void SetShown(int shown) { m_shown = shown; }
    virtual void SetYAxis(int word) { m_yAxis = word; }
    virtual void SetScaleForm(int form) { m_scaleForm = form; }
    virtual void SetScaleLower(double value) { m_scaleLower = value; }
    virtual void SetScaleUpper(double value) { m_scaleUpper = value; }
    virtual void SetZoneLower(int percent) { m_zoneLower = percent; }
    virtual void SetZoneUpper(int percent) { m_zoneUpper = percent; }
    virtual void SetTrip1Enable(int on) { m_trip1On = on; }
    virtual void SetTrip2Enable(int on) { m_trip2On = on; }
    virtual void SetTrip1Value(double value) { m_trip1 = value; }
    virtual void SetTrip2Value(double value) { m_trip2 = value; }
    virtual void SetNotation(int notation) { m_notation = notation; }
    virtual void SetFifthWord(int word) { m_fifth = word; }
    virtual int IsShown() { return m_shown; }
    virtual int GetYAxis() { return m_yAxis; }
    virtual int GetScaleForm() { return m_scaleForm; }
    virtual double GetScaleLower() { return m_scaleLower; }
    virtual double GetScaleUpper() { return m_scaleUpper; }
    virtual int GetZoneLower() { return m_zoneLower; }
    virtual int GetZoneUpper() { return m_zoneUpper; }
    virtual int GetTrip1Enable() { return m_trip1On; }
    virtual int GetTrip2Enable() { return m_trip2On; }
    virtual double GetTrip1Value() { return m_trip1; }
    virtual double GetTrip2Value() { return m_trip2; }
    virtual int GetFifthWord() { return m_fifth; }

    void SetDefaults();
    // Holds scale, zone and trips to what can be drawn; hides a slot
    // without channel.
    void Normalise();
    // Binds the document's channel of that number (none: no channel).
    void BindChannel(int number);
    // The channel at that position of the document's channel manager.
    CGKQChannel* BindChannelByIndex(int index);
    int ReadSlotRecord(CFilacio& access, int group, int slot);
    int InitFromChannel(CGKQChannel* channel, int slotIndex);
    void ApplySlotRecord(const KQFileDispChR0100& record);
    // Every field but `unused`, which stays as the caller has it.
    void StoreSlotRecord(KQFileDispChR0100& record);

    CGKQChannel* GetChannel() const { return m_channel; }

private:
    CGKQDocument* Document();

    int m_shown = 0;
    int m_number = -1;
    int m_yAxis = 0;
    int m_scaleForm = 0;
    int m_notation = 0;
    int m_fifth = 0;
    double m_scaleLower = -22.0;
    double m_scaleUpper = 22.0;
    int m_zoneLower = 0;
    int m_zoneUpper = 100;
    int m_trip1On = 0;
    int m_trip2On = 0;
    double m_trip1 = 22.0;
    double m_trip2 = -22.0;
    COLORREF m_colour = 0x02C0C0C0;
    CGKQChannel* m_channel = nullptr;
};

// The colour of slot i (0..31) in groups made from the channel list.
COLORREF DefaultSlotColour(int slot);
