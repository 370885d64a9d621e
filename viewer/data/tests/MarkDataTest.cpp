// Mark records: recycling through the root master's stock, deletion by
// range and group, and finding the window roots by their class records.
#include "GKQRootRecords.h"
#include "GMarkData.h"

#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises mark records and class records on real gadget objects. Each fixture test gets a fresh
// root master with a mark list under it; marks are added, deleted singly or by range, and the
// remaining order is read back through Indexes. Deleted records go to a stock that later additions
// draw from, so a pointer to a deleted mark may soon denote a new one. The last test needs no
// fixture and looks up children by class record.
class MarkDataTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the list already exists when the managers
    // are made; no mark is added until afterwards.
    MarkDataTest() { master.CreateManagers(); }
    // The data indexes of the list, in list order.
    std::vector<LONGLONG> Indexes() const {
        std::vector<LONGLONG> out;
        for (int n = 0; n < list->GetCount(); ++n)
            out.push_back(list->GetMark(n)->m_dataIndex);
        return out;
    }

    // Must stay declared before the list, whose initialiser takes its address.
    CGRootMaster master{nullptr, 0};
    CGMarkDataManager* list = new CGMarkDataManager(&master, 7);
};

} // namespace

TEST_F(MarkDataTest, DeletedRecordsComeBackWithNothingOfTheirPast) {
    CGMarkData* first = list->AddMark(-1, 40, "first", 0x020000FF);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetParent(), list);
    EXPECT_STREQ(first->GetText(), "first");
    list->AddMark(3, 50, nullptr, 0);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_STREQ(list->GetMark(1)->GetText(), "") << "no text gives an empty one";

    list->DeleteMark(first);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_FALSE(list->HasChild(first));
    // The new mark differs from the deleted one in group, index, text and colour, so any value
    // left over from the first use would show below.
    CGMarkData* again = list->AddMark(2, 60, "again", 0x0200FF00);
    EXPECT_EQ(again, first) << "taken from the stock";
    EXPECT_EQ(again->GetParent(), list);
    EXPECT_EQ(again->m_group, 2);
    EXPECT_EQ(again->m_dataIndex, 60);
    EXPECT_STREQ(again->GetText(), "again");
    EXPECT_EQ(again->m_colour, 0x0200FF00);
    // The reused record stood first before it was deleted. It now follows index 50, so it is
    // linked as a new mark and does not regain its old place.
    EXPECT_EQ(Indexes(), (std::vector<LONGLONG>{50, 60})) << "linked last";

    list->ReleaseChildren();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetFirstChild(), nullptr);
}

TEST_F(MarkDataTest, DeletingNoneOrAForeignRecordChangesNothing) {
    list->AddMark(0, 1, "a", 0);
    // A second list under the same master: its marks are of the right type but have another
    // parent, which is what DeleteMark must notice.
    CGMarkDataManager other(&master, 8);
    CGMarkData* foreign = other.AddMark(0, 1, "b", 0);
    list->DeleteMark(nullptr);
    list->DeleteMark(foreign);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(other.GetCount(), 1);
    EXPECT_EQ(foreign->GetParent(), &other);
}

TEST_F(MarkDataTest, DeleteMarksInRangeByGroup) {
    struct Case {
        int group;
        LONGLONG from, to;
        std::vector<LONGLONG> kept;
    };
    // Marks (group, index): (2, 10) (-1, 20) (3, 30) (2, 40) (-1, 50).
    const Case cases[] = {
        {2, 10, 40, {30, 50}},              // group 2 and every-group marks, both ends included
        {3, 20, 30, {10, 40, 50}},          // group 3 takes the every-group mark with it
        {-1, 11, 49, {10, 50}},             // every group
        {5, 0, 100, {10, 30, 40}},          // a group with no mark of its own
        {-1, 60, 50, {10, 20, 30, 40, 50}}, // an empty range
    };
    for (const Case& c : cases) {
        list->ReleaseChildren();
        const int groups[] = {2, -1, 3, 2, -1};
        for (int i = 0; i < 5; ++i)
            list->AddMark(groups[i], (i + 1) * 10, "", 0);
        // A mark goes when its index lies within from and to, ends included, and either group is
        // -1 or the two are equal. For group 2 from 10 to 40, indexes 10, 20 and 40 go; 30 belongs
        // to group 3 and 50 is out of range.
        list->DeleteMarksInRange(c.group, c.from, c.to);
        EXPECT_EQ(Indexes(), c.kept) << "group " << c.group << " from " << c.from;
        // The list's own count and the number of linked children must stay in step through every
        // deletion.
        EXPECT_EQ(list->GetChildCount(), list->GetCount());
    }
}

namespace {

// Window roots as the display windows declare them.
class TestGraphRoot : public CGCore {
    GADGET_CLASS_WITH_RECORD(g_graphRootRecord)

public:
    using CGCore::CGCore;
};

class TestListRoot : public CGCore {
    GADGET_CLASS_WITH_RECORD(g_listRootRecord)

public:
    using CGCore::CGCore;
};

} // namespace

TEST(RootRecords, RootsAreFoundByTheirRecordsAndAreViewerRoots) {
    CGCore document(nullptr, 0);
    // A plain child placed first, which the searches below have to pass over.
    new CGCore(&document, 1);
    auto* list = new TestListRoot(&document, 2);
    auto* graph = new TestGraphRoot(&document, 3);
    EXPECT_EQ(document.FindChildOfKind(GRECORD(TestGraphRoot)), graph);
    EXPECT_EQ(document.FindChildOfKind(&g_listRootRecord), list);
    // A search accepts a record or one derived from it, not a sibling: two other viewer roots are
    // present, yet none is a sheet.
    EXPECT_EQ(document.FindChildOfKind(&g_sheetRootRecord), nullptr);
    EXPECT_EQ(document.FindChildOfKind(&g_kqRootRecord), list) << "the first viewer root";
    // Kind follows the chain of class records, not C++ inheritance: TestGraphRoot derives from
    // CGCore, but its record leads to that of CGRoot.
    EXPECT_TRUE(graph->IsKindOf(GRECORD(CGRoot)));
    EXPECT_STREQ(graph->GetClassRecord()->name, "CGKQGraphRoot");
    EXPECT_STREQ(g_sheetRootRecord.name, "CGKQVWSheetRoot");
}
