// The settings form against simulated units on loopback: the field filters,
// the toggles' effects, and Edit, Apply, Release and Cancel driven by clicks
// on the real window, with what the units receive and store.
#include "AddrelFixture.h"

#include "addrel/CGZrUdp.h"
#include "addrel/FormFilters.h"
#include "gadget/GTextEdit.h"
#include "gadget/GTogIconButton.h"
#include "platform/MessageBox.h"

#include <algorithm>

using namespace addreltest;

namespace {

// Adds to the fixture the steps that bring a unit's settings into an open edit, and short readers
// for what the form shows. Tests act on the form's own gadgets and then compare both sides: the
// form's state and what the simulated units logged and stored.
class FormTest : public AddrelFixture {
protected:
    // Lists the units, selects a row and opens its edit with a click.
    void EditRow(int row) {
        Search();
        // An ASSERT here leaves only EditRow, not the test that called it, so after a failure the
        // caller still runs on with no edit open.
        ASSERT_GT(document->GetRowCount(), row);
        root->SelectRow(row);
        document->ShowRow(row);
        Paint();
        ClickGadget(root->m_edit);
        ASSERT_TRUE(root->IsEditing());
        // Drops the search made above, so that a later look at the log holds only what the edit
        // itself caused.
        sim.ClearLog();
    }
    void ClickGadget(CGPrimitive* gadget) {
        CRect r;
        gadget->GetRectInRoot(r);
        Click(r.CenterPoint());
    }
    std::string Text(CGText* field) {
        CString text;
        field->GetValueText(text);
        return text.GetString();
    }
    std::vector<uint32_t> Commands() {
        std::vector<uint32_t> commands;
        for (const unitsim::LogEntry& e : sim.Log())
            commands.push_back(e.command);
        return commands;
    }
    std::string ErrorLine() {
        CString text;
        root->m_errorLine->GetText(text);
        // A hidden line counts as empty even if it still holds an old text, so comparing with ""
        // means that no error is visible.
        return root->m_errorLine->HasState(GS_VISIBLE) ? text.GetString() : "";
    }
    static bool Enabled(CGPrimitive* g) { return g->HasState(GS_ACTIVE); }
    static bool On(CGTogIconButton* t) {
        int v = 0;
        t->GetCheck(v);
        return v != 0;
    }
};

const char kFailedToStore[] = "W5000\nFailed to store.";

} // namespace

TEST(FormFilters, AddressAndNameTextsAreCleaned) {
    struct Case {
        const char* typed;
        const char* kept;
    } addresses[] = {
        {"10.0.0.1 rest", "10.0.0.1"},
        {"10.0.0.1\tx", "10.0.0.1"},
        {"10.0.1", "0.0.0.0"},
        {"10.0.0.1.5", "0.0.0.0"},
        {"", "0.0.0.0"},
        {" 10.0.0.1", "0.0.0.0"},
        {"10.0.0.x", "0.0.0.0"},
        {"255.255.255.255", "255.255.255.255"},
        {"192.168.001.020", "192.168.001.020"},
    };
    for (const Case& c : addresses)
        EXPECT_EQ(FilterAddressFieldText(c.typed), c.kept) << c.typed;

    // Some literals are split after a hex escape because b and c are hex digits too: "\x1fb" in
    // one piece would be read as a single, longer escape.
    struct NameCase {
        kq::BuildFlavour flavour;
        const char* typed;
        const char* kept;
    } names[] = {
        {kq::BuildFlavour::English, "my host-1_a.b", "myhost-1_a.b"},
        {kq::BuildFlavour::English, "a\x01\x1f" "b!c@d", "abcd"},
        // The trail byte 0x41 ('A') goes with its lead byte.
        {kq::BuildFlavour::Japanese, "ab \x82\x41" "c", "abc"},
        {kq::BuildFlavour::English, "ab \x82\x41" "c", "abAc"},
    };
    for (const NameCase& c : names) {
        kq::SetBuildFlavour(c.flavour);
        EXPECT_EQ(FilterNameText(c.typed), c.kept) << c.typed;
    }
    // The flavour set in the loop outlives it, so English is put back for whatever runs next in
    // this process.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    // The tab (0x09) goes, but 0x7F is expected to stay.
    EXPECT_EQ(RemoveControlCharacters("a\tb\x7f"), "ab\x7f");
}

TEST_F(FormTest, TypedTextsAreFilteredWhenTheirEditEnds) {
    StartUnits(1);
    EditRow(0);
    struct Case {
        CGText* field;
        const char* typed;
        const char* kept;
    } cases[] = {
        {root->m_address, "10.0.0.1 rest", "10.0.0.1"},
        {root->m_mask, "10.0.1", "0.0.0.0"},
        {root->m_hostName, "my host!", "myhost"},
        {root->m_domain, "ex ample.org", "example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Empties the field first, so that the result comes from the typed characters alone.
        c.field->SetValueText("");
        ClickGadget(c.field);
        // Fetched after the click, since it is the click on the field that starts the editing.
        CTextEdit* editor = root->GetTextEditor();
        ASSERT_TRUE(editor && editor->IsEditing());
        Type(*editor, c.typed);
        // Return ends the edit, and that is the moment the filter has to act; until then the
        // editor holds the raw text.
        Key(*editor, Qt::Key_Return, Qt::NoModifier, "\r");
        Pump();
        EXPECT_EQ(Text(c.field), c.kept);
    }
}

TEST_F(FormTest, TheTogglesDecideWhichFieldsAnEditEnables) {
    // The expected values follow three rules: the addresses are open when dhcp is 0, the DNS
    // toggle when dhcp is 1, and the DNS fields unless both are 1. With dhcp 1 and dnsAuto 0, that
    // gives false, true, true.
    struct Case {
        uint32_t dhcp, dnsAuto;
        bool addresses, dnsToggle, dnsFields;
    } cases[] = {
        {0, 0, true, false, true},
        {0, 1, true, false, true}, // DNS automatic counts only under DHCP
        {1, 0, false, true, true},
        {1, 1, false, true, false},
    };
    std::vector<unitsim::UnitDescription> units;
    // Unit i carries case i and is later edited as row i, so the list must show the units in the
    // order they are made here.
    for (int i = 0; i < 4; ++i) {
        units.push_back(Unit(i));
        units[i].network.dhcp = cases[i].dhcp;
        units[i].network.dnsAuto = cases[i].dnsAuto;
    }
    StartUnits(units);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EditRow(i);
        const Case& c = cases[i];
        for (CGPrimitive* g : {root->m_address, root->m_mask, root->m_gateway})
            EXPECT_EQ(Enabled(g), c.addresses);
        EXPECT_EQ(Enabled(root->m_dnsAutomatic), c.dnsToggle);
        for (CGPrimitive* g : {root->m_dnsServers[0], root->m_dnsServers[1], root->m_domain})
            EXPECT_EQ(Enabled(g), c.dnsFields);
        // The list's type is spelled out because these gadgets have different pointer types, from
        // which no common element type can be deduced.
        for (CGPrimitive* g : std::initializer_list<CGPrimitive*>{root->m_hostName, root->m_dhcp, root->m_suffixes[0],
                               root->m_suffixes[1], root->m_registerHostName, root->m_apply,
                               root->m_release, root->m_cancel})
            EXPECT_TRUE(Enabled(g));
        EXPECT_FALSE(Enabled(root->m_search));
        EXPECT_FALSE(Enabled(root->m_edit));
        // Search and Edit are disabled while an edit is open, so it must be closed before the next
        // round can search and click Edit again.
        ClickGadget(root->m_cancel);
    }

    // Clicking the toggles: DHCP off then on, DNS automatic on.
    EditRow(3); // DHCP and DNS automatic on
    // Turning DHCP off must also clear DNS automatic, not just disable it.
    ClickGadget(root->m_dhcp);
    EXPECT_FALSE(On(root->m_dnsAutomatic));
    EXPECT_FALSE(Enabled(root->m_dnsAutomatic));
    for (CGPrimitive* g : {root->m_address, root->m_dnsServers[0], root->m_domain})
        EXPECT_TRUE(Enabled(g));
    ClickGadget(root->m_dhcp);
    EXPECT_TRUE(Enabled(root->m_dnsAutomatic));
    EXPECT_FALSE(Enabled(root->m_address));
    // DHCP coming back on does not restore DNS automatic: it is still off here, so this one click
    // turns it on.
    ClickGadget(root->m_dnsAutomatic);
    EXPECT_TRUE(On(root->m_dnsAutomatic));
    EXPECT_FALSE(Enabled(root->m_dnsServers[1]));
    EXPECT_FALSE(Enabled(root->m_domain));
}

TEST_F(FormTest, AppliedSettingsAreStoredAndShowInTheNextSearch) {
    std::vector<unitsim::UnitDescription> units = {Unit(0), Unit(1)};
    StartUnits(units);
    EditRow(1);
    // Declared before Apply is clicked, so that a message raised by the click is recorded here.
    kq::RecordingMessageBoxes boxes;
    root->m_hostName->SetValueText("renamed");
    root->m_address->SetValueText("10.1.2.3");
    root->m_mask->SetValueText("255.255.0.0");
    root->m_gateway->SetValueText("10.1.0.1");
    root->m_dnsServers[0]->SetValueText("10.1.0.53");
    root->m_suffixes[1]->SetValueText("lab.example");
    // A click only flips the toggle, so the stored 1 checked below relies on the unit starting
    // with it off.
    ClickGadget(root->m_registerHostName);
    ClickGadget(root->m_apply);

    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(root->IsEditing());
    // A successful Apply sends the set first and then searches by itself; the exact comparison
    // also rules out repeats.
    EXPECT_EQ(Commands(), (std::vector<uint32_t>{kUnitCommandSet, kUnitCommandSearch}));
    unitsim::NetworkSettings stored = sim.State(1).network;
    EXPECT_EQ(sim.State(1).sets, 1);
    // The other unit is on the same loopback network, so its zero count shows that only the
    // selected row's unit stored the settings.
    EXPECT_EQ(sim.State(0).sets, 0);
    EXPECT_EQ(stored.hostName, "renamed");
    EXPECT_EQ(stored.address, Ip(10, 1, 2, 3));
    EXPECT_EQ(stored.mask, Ip(255, 255, 0, 0));
    EXPECT_EQ(stored.gateway, Ip(10, 1, 0, 1));
    EXPECT_EQ(stored.dns1, Ip(10, 1, 0, 53));
    EXPECT_EQ(stored.suffix2, "lab.example");
    EXPECT_EQ(stored.registerName, 1u);
    // The new search lists the stored values; the form is empty again.
    auto rows = Column(0);
    // Looks through the whole column, since the new name may place the row elsewhere in the list.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "renamed"), rows.end());
    EXPECT_EQ(Text(root->m_hostName), "");
    EXPECT_EQ(root->GetSelectedRow(), -1);
    EXPECT_TRUE(Enabled(root->m_search));
}

TEST_F(FormTest, ApplyWithDhcpSendsMaskAndGatewayZero) {
    StartUnits(1);
    EditRow(0);
    ClickGadget(root->m_dhcp);
    // The mask is still in its field, so the zero stored below must come from how Apply builds the
    // request, not from an emptied field.
    ASSERT_EQ(Text(root->m_mask), "255.255.255.0") << "the field still shows the mask";
    // A gateway other than zero is entered for the same reason: a stored 0 then proves that the
    // entry was left out.
    root->m_gateway->SetValueText("192.168.1.1");
    ClickGadget(root->m_apply);
    unitsim::NetworkSettings stored = sim.State(0).network;
    EXPECT_EQ(sim.State(0).sets, 1);
    EXPECT_EQ(stored.dhcp, 1u);
    EXPECT_EQ(stored.mask, 0u);
    EXPECT_EQ(stored.gateway, 0u);
}

TEST_F(FormTest, LocalCheckFailuresKeepTheEditOpenAndSendNothing) {
    struct Case {
        const char* address;
        const char* mask;
        const char* errorLine; // empty: the message box instead
    } cases[] = {
        {"224.0.0.1", "255.255.255.0", ""},
        {"192.168.1.255", "255.255.255.0", "IP Address is invalid."},
        {"192.168.1.10", "255.0.255.0", "Subnet Mask is invalid."},
    };
    StartUnits(1);
    // One edit serves all the cases, because a failed check leaves it open; the log emptied here
    // must then stay empty throughout.
    EditRow(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        kq::RecordingMessageBoxes boxes;
        root->m_address->SetValueText(c.address);
        root->m_mask->SetValueText(c.mask);
        root->m_gateway->SetValueText("0.0.0.0");
        ClickGadget(root->m_apply);
        EXPECT_TRUE(root->IsEditing());
        EXPECT_TRUE(sim.Log().empty()) << "nothing is sent";
        EXPECT_EQ(ErrorLine(), c.errorLine);
        EXPECT_EQ(root->m_errorMark->HasState(GS_VISIBLE), *c.errorLine != 0);
        auto shown = boxes.Shown();
        if (*c.errorLine) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, kFailedToStore);
            EXPECT_EQ(shown[0].caption, "Warning");
        }
        EXPECT_EQ(Text(root->m_address), c.address) << "the typed values stay";
    }
}

TEST_F(FormTest, AnswersThatAreNotAStoreShowTheMessageAndSearchAgain) {
    struct Case {
        const char* name;
        unitsim::UdpFault fault;
    } cases[] = {
        {"refusal", unitsim::UdpFault::Refuse},
        {"silence", unitsim::UdpFault::Silence},
        {"stray 4-byte datagram", unitsim::UdpFault::Short},
    };
    StartUnits(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditRow(0);
        // Set after EditRow and for the set command alone, so that the searches before and after
        // it are still answered.
        sim.SetUdpFault(0, kUnitCommandSet, c.fault, 1);
        kq::RecordingMessageBoxes boxes;
        root->m_hostName->SetValueText("never");
        ClickGadget(root->m_apply);
        auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, kFailedToStore);
        // Unlike a failed local check, a failure after sending closes the edit and searches again,
        // so the list shows the unit's real state.
        EXPECT_FALSE(root->IsEditing());
        EXPECT_EQ(Commands(), (std::vector<uint32_t>{kUnitCommandSet, kUnitCommandSearch}));
        // The list shows what the unit keeps (a silent unit may have stored).
        EXPECT_EQ(Cell(0, 0), sim.State(0).network.hostName);
        // Only a refusal rules out a store. With the other two faults the unit may have taken the
        // name, so no count is expected.
        if (c.fault == unitsim::UdpFault::Refuse) {
            EXPECT_EQ(sim.State(0).sets, 0);
        }
        sim.ClearFaults();
    }
}

TEST_F(FormTest, ReleaseSendsItsRequestThenSearchesAndReportsARefusal) {
    StartUnits(1);
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        EditRow(0);
        if (refuse) sim.SetUdpFault(0, kUnitCommandRelease, unitsim::UdpFault::Refuse, 1);
        // The count runs on over both rounds, so each compares with its own start: the first goes
        // up by one, the refused one stays.
        int releases = sim.State(0).releases;
        kq::RecordingMessageBoxes boxes;
        ClickGadget(root->m_release);
        EXPECT_EQ(Commands(), (std::vector<uint32_t>{kUnitCommandRelease, kUnitCommandSearch}));
        EXPECT_EQ(sim.State(0).releases, releases + (refuse ? 0 : 1));
        auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), refuse ? 1u : 0u);
        if (refuse) {
            EXPECT_EQ(shown[0].text, kFailedToStore);
        }
        EXPECT_FALSE(root->IsEditing());
        EXPECT_EQ(document->GetRowCount(), 1);
        sim.ClearFaults();
    }
}

TEST_F(FormTest, CancelRestoresTheSearchedValuesWithoutASearch) {
    StartUnits(2);
    EditRow(1);
    // While editing, the list ignores row and title clicks.
    Click(RowCentre(root->m_numbers, 0));
    Click(TitleCentre(root->m_columns[0]));
    EXPECT_EQ(root->GetSelectedRow(), 1);
    EXPECT_EQ(root->m_sortDirection[0], 1);
    root->m_hostName->SetValueText("typed");
    root->m_address->SetValueText("10.9.9.9");
    ClickGadget(root->m_dhcp);
    // Sets the line's state by hand, as no Apply has failed here; after Cancel it must not be
    // visible.
    root->m_errorLine->SetState(GS_ACTIVE);
    ClickGadget(root->m_cancel);
    EXPECT_FALSE(root->IsEditing());
    EXPECT_TRUE(sim.Log().empty()) << "no search";
    // The unit's searched values return although the log is empty, so they come from what the
    // window already holds.
    EXPECT_EQ(Text(root->m_hostName), "HOST01");
    EXPECT_EQ(Text(root->m_address), "192.168.1.11");
    EXPECT_FALSE(On(root->m_dhcp));
    EXPECT_FALSE(Enabled(root->m_hostName)) << "shown read-only again";
    EXPECT_TRUE(Enabled(root->m_edit));
    EXPECT_TRUE(Enabled(root->m_search));
    EXPECT_FALSE(root->m_errorLine->HasState(GS_VISIBLE));
    EXPECT_EQ(root->GetSelectedRow(), 1);
}

TEST_F(FormTest, ARowOutsideTheListClearsTheFormAndEditDoesNothing) {
    StartUnits(1);
    Search();
    root->SelectRow(0);
    document->ShowRow(0);
    EXPECT_EQ(Text(root->m_hostName), "HOST00");
    // With one unit listed, 1 is the first row past the end. The form was filled just before, so
    // the first round shows it being cleared.
    for (int row : {-1, 1, -7}) {
        SCOPED_TRACE(row);
        root->ShowUnitSettings(row);
        EXPECT_EQ(Text(root->m_hostName), "");
        EXPECT_FALSE(Enabled(root->m_edit));
    }
    root->ClearSelection();
    // Calls the handler directly, since Edit is disabled; the handler itself must refuse when no
    // row is selected.
    root->OnEdit();
    EXPECT_FALSE(root->IsEditing());
}
