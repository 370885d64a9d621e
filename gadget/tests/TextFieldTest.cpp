// Text fields: opening the root's editor on a release over the field, the
// edit cycle handing editing on with Tab and Shift+Tab, the drawn text, and
// the byte limit of a field that keeps its own text.
#include "StandardFixture.h"

#include "platform/GdiRecording.h"

using namespace gtest_gadget;

namespace {

class TextFieldTest : public StandardFixture {
protected:
    // Fields share x 10 to 130 and are 24 high, so tests place them by y alone. The last argument
    // limits the text to 32 bytes, more than these tests use.
    CGText* Field(int id, int y, const char* text, DWORD state = GS_ACTIVE) {
        auto* f = new CGText(root, id, state, 10, y, 120, 24, 2, 0x02000000, 0x02FFFFFF, GA_LEFT,
                             14, text, 32);
        ListenTo(f);
        return f;
    }
    CString Value(CGPrimitive* g) {
        CString text;
        g->GetValueText(text);
        return text;
    }
    // The root has one editor for all its fields, so its owner tells which field is being edited.
    // Null stands for both no editor and an editor not in use.
    CGPrimitive* EditorOwner() {
        CTextEdit* editor = root->GetTextEditor();
        return editor && editor->IsEditing() ? editor->GetOwner() : nullptr;
    }
};

} // namespace

TEST_F(TextFieldTest, ReleaseOutsideOpensNothingReleaseInsideOpensTheEditor) {
    CGText* field = Field(3, 10, "first");
    Paint();
    Press(host, CPoint(20, 20));
    Release(host, CPoint(200, 100));
    EXPECT_EQ(EditorOwner(), nullptr);
    // The release lands on another point than the press but still inside the field, so editing
    // does not depend on an unmoved pointer.
    Press(host, CPoint(20, 20));
    Release(host, CPoint(25, 22));
    EXPECT_EQ(EditorOwner(), field);
    CString shown;
    root->GetTextEditor()->GetWindowText(shown);
    EXPECT_EQ(shown, "first");
}

// One editing session passes through fields 3, 4, 6 and back to 4, with each move committing the
// field it leaves.
TEST_F(TextFieldTest, TabAndShiftTabHandEditingOn) {
    CGText* a = Field(3, 10, "one");
    CGText* b = Field(4, 40, "two");
    Field(5, 70, "off", GS_VISIBLE); // not focusable
    CGText* d = Field(6, 100, "four");
    Paint();
    Press(host, CPoint(20, 20));
    Release(host, CPoint(20, 20));
    ASSERT_EQ(EditorOwner(), a);
    // The expected value is "new" and not "onenew", so typing replaces the text the editor opened
    // with.
    Type(*root->GetTextEditor(), "new");
    Key(*root->GetTextEditor(), Qt::Key_Tab);
    Pump();
    EXPECT_EQ(Value(a), "new");
    EXPECT_EQ(EditorOwner(), b) << "Tab moves editing to the next focusable field";
    CString shown;
    root->GetTextEditor()->GetWindowText(shown);
    EXPECT_EQ(shown, "two");

    Key(*root->GetTextEditor(), Qt::Key_Tab);
    Pump();
    kq::ResetKeyState();
    EXPECT_EQ(EditorOwner(), d) << "the inactive field is passed over";

    // Qt reports Shift+Tab as its own key, Key_Backtab. Going back also has to pass over the
    // inactive field 5.
    Key(*root->GetTextEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
    Pump();
    kq::ResetKeyState();
    EXPECT_EQ(EditorOwner(), b);

    Key(*root->GetTextEditor(), Qt::Key_Return, Qt::NoModifier, "\r");
    Pump();
    EXPECT_EQ(EditorOwner(), nullptr) << "Enter ends editing";
    // Each committed edit: begin, change, update.
    EXPECT_EQ(FiredEvents().front(), "3/12");
    EXPECT_EQ(FiredEvents().back(), "4/11");
}

TEST_F(TextFieldTest, ByteLimitNeverSplitsADoubleByteCharacter) {
    // The limit is 5 bytes. "abcd" plus a double-byte character makes 6, so the whole character
    // goes; "abc" plus one makes exactly 5 and stays. In English each byte stands alone, so the
    // cut falls after 0x82.
    struct Case {
        kq::BuildFlavour flavour;
        const char* text;
        const char* kept;
    } cases[] = {
        {kq::BuildFlavour::Japanese, "abcd\x82\xa0z", "abcd"},
        {kq::BuildFlavour::Japanese, "abc\x82\xa0z", "abc\x82\xa0"},
        {kq::BuildFlavour::English, "abcd\x82\xa0z", "abcd\x82"},
        {kq::BuildFlavour::English, "abc", "abc"},
    };
    for (const Case& c : cases) {
        // Set before the field is built, because the constructor already cuts its text to the
        // limit.
        kq::SetBuildFlavour(c.flavour);
        auto* field =
            new CGText(root, 3, GS_ACTIVE, 0, 0, 80, 20, 1, 0, 0x02FFFFFF, GA_LEFT, 14, c.text, 5);
        EXPECT_EQ(Value(field), c.kept);
        // A null text empties the field.
        field->SetValueText(nullptr);
        EXPECT_EQ(Value(field), "");
        // Every case uses id 3 under the same root, so the field is removed before the next one is
        // built.
        delete field;
    }
}

// Draws straight into a recording context without painting the window, changing just the state
// between cases. The mask shows one star per character, and a field that is visible but not active
// is drawn in grey.
TEST_F(TextFieldTest, DrawnTextMaskedAndGreyedByState) {
    CGText* field = Field(3, 10, "abc");
    struct Case {
        DWORD state;
        const char* text;
        COLORREF colour;
    } cases[] = {
        {GS_ACTIVE, "abc", 0x000000},
        {GS_ACTIVE | GS_PASSWORD, "***", 0x000000},
        {GS_VISIBLE, "abc", 0xC0C0C0},
    };
    for (const Case& c : cases) {
        field->SetState(c.state);
        kq::CRecordingDC rec;
        field->Draw(&rec);
        auto texts = rec.CallsOf("TextOut");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.text);
        // The high byte is masked off because the colours are given with a flag there, as in
        // 0x02000000.
        EXPECT_EQ(texts[0].textColour & 0xFFFFFF, c.colour);
        EXPECT_EQ(texts[0].args[0], 10 + 2 + 3) << "inside the frame and 3 pixels";
    }
}
