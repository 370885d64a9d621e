// The tree node: ring order, linking, searches, counts, destruction and the
// pool of released gadgets.
#include "GadgetTestUtil.h"

#include <gtest/gtest.h>

using namespace gtest_gadget;

namespace {

// Builds small trees of nodes and checks their links, positions, searches, destruction and reuse
// through the calls of the nodes themselves. Leaf and SubLeaf add two registered classes below
// CGCore, so that calls taking a class record have something to tell apart. A Leaf's destructor
// appends its id as a decimal digit to an int the test owns, which turns the order of destruction
// into one number. A parent deletes the children still linked to it, so heap nodes are left to
// their parent unless the test takes them out of the tree. The pool tests also need a root master,
// whose managers must be created before a release can keep a gadget.
class Leaf : public CGCore {
    GADGET_DECLARE_CLASS()
public:
    Leaf(CGCore* parent, int id, int* destroyed = nullptr)
        : CGCore(parent, id), m_destroyed(destroyed) {}
    ~Leaf() override {
        if (m_destroyed) *m_destroyed = *m_destroyed * 10 + GetId();
    }
    int* m_destroyed;
};
GADGET_IMPLEMENT_CLASS(Leaf, CGCore);

class SubLeaf : public Leaf {
    GADGET_DECLARE_CLASS()
public:
    using Leaf::Leaf;
};
GADGET_IMPLEMENT_CLASS(SubLeaf, Leaf);

} // namespace

TEST(Tree, NodeWithoutParentIsARingOfItself) {
    CGCore node(nullptr, 7);
    EXPECT_EQ(node.GetNext(), &node);
    EXPECT_EQ(node.GetPrevious(), &node);
    EXPECT_EQ(node.GetIndex(), -1);
    EXPECT_EQ(node.GetIndexOfKind(GRECORD(CGCore)), -1);
}

TEST(Tree, LinkingKeepsTheRingOrder) {
    CGCore parent(nullptr, 0);
    auto* a = new CGCore(&parent, 1);
    new CGCore(&parent, 2);
    new CGCore(&parent, 3);
    EXPECT_EQ(Ids(&parent), (std::vector<int>{1, 2, 3}));

    auto* d = new CGCore(nullptr, 4);
    // Nodes made without a parent stay outside the ring until one of the linking calls names a
    // parent or a sibling.
    d->LinkFirst(&parent);
    EXPECT_EQ(Ids(&parent), (std::vector<int>{4, 1, 2, 3}));
    auto* e = new CGCore(nullptr, 5);
    e->InsertBefore(a);
    EXPECT_EQ(Ids(&parent), (std::vector<int>{4, 5, 1, 2, 3}));
    auto* f = new CGCore(nullptr, 6);
    // The target is the first child here, so the parent's first-child pointer has to move as well;
    // inserting 5 before node 1 left it on node 4.
    f->InsertBefore(d);
    EXPECT_EQ(parent.GetFirstChild(), f);
    auto* g = new CGCore(nullptr, 8);
    g->InsertAfter(parent.GetLastChild());
    EXPECT_EQ(Ids(&parent), (std::vector<int>{6, 4, 5, 1, 2, 3, 8}));
    EXPECT_EQ(g->GetParent(), &parent);
    // Three nodes, 6, 4 and 5, now stand before node 1, so its zero-based position is 3.
    EXPECT_EQ(a->GetIndex(), 3);

    // The ring is closed both ways.
    EXPECT_EQ(parent.GetFirstChild()->GetPrevious(), g);
    EXPECT_EQ(g->GetNext(), f);
}

TEST(Tree, UnlinkSelfOfTheOnlyChildLeavesTheParentEmpty) {
    CGCore parent(nullptr, 0);
    // A stack child has to be declared after its parent: locals are destroyed in reverse order, so
    // the child is gone before the parent deletes what is still linked.
    CGCore child(&parent, 1);
    child.UnlinkSelf();
    EXPECT_EQ(parent.GetFirstChild(), nullptr);
    EXPECT_EQ(child.GetParent(), &parent) << "the former parent stays named";
    EXPECT_EQ(child.GetNext(), &child);

    CGCore other(nullptr, 0);
    auto* a = new CGCore(&other, 1);
    new CGCore(&other, 2);
    a->UnlinkSelf();
    EXPECT_EQ(Ids(&other), (std::vector<int>{2}));
    // Once unlinked, the node is out of reach of the destructor of `other`, so the test has to
    // delete it.
    delete a;
}

// UnlinkSelf keeps the former parent named: the node has no position there,
// whether the parent has other children left or none.
TEST(Tree, UnlinkedNodeHasNoPositionAmongItsFormerSiblings) {
    CGCore parent(nullptr, 0);
    new Leaf(&parent, 1);
    new CGCore(&parent, 2);
    // Leaf 1 stays in the ring, so a search by kind that trusted the parent pointer alone could
    // count it and report a position for a node that has none.
    Leaf gone(&parent, 3);
    gone.UnlinkSelf();
    ASSERT_EQ(gone.GetParent(), &parent);
    EXPECT_EQ(gone.GetIndex(), -1);
    EXPECT_EQ(gone.GetIndexOfKind(GRECORD(Leaf)), -1);
    EXPECT_EQ(gone.GetIndexOfKind(GRECORD(CGCore)), -1);

    // Here the former parent has no first child at all, so the position lookup must also cope with
    // an empty ring.
    CGCore lone(nullptr, 0);
    Leaf only(&lone, 1);
    only.UnlinkSelf();
    EXPECT_EQ(only.GetIndex(), -1);
    EXPECT_EQ(only.GetIndexOfKind(GRECORD(Leaf)), -1);
}

TEST(Tree, CountsAndPositions) {
    CGCore parent(nullptr, 0);
    new CGCore(&parent, 1);
    auto* l1 = new Leaf(&parent, 2);
    auto* plain = new CGCore(&parent, 3);
    auto* l2 = new SubLeaf(&parent, 4);
    EXPECT_EQ(parent.GetChildCount(), 4);
    EXPECT_EQ(parent.GetChild(4), nullptr);
    EXPECT_EQ(parent.GetChild(-1), nullptr);
    // A SubLeaf counts as a Leaf because kinds are matched along the base chain: nodes 2 and 4
    // make two, at positions 0 and 1 of that kind.
    EXPECT_EQ(parent.CountChildrenOfKind(GRECORD(Leaf)), 2);
    EXPECT_EQ(l1->GetIndexOfKind(GRECORD(Leaf)), 0);
    EXPECT_EQ(l2->GetIndexOfKind(GRECORD(Leaf)), 1);
    // Not itself of the kind: the earlier siblings of the kind minus one.
    EXPECT_EQ(plain->GetIndexOfKind(GRECORD(Leaf)), 0);
    EXPECT_EQ(parent.FindNthChildOfKind(GRECORD(Leaf), 1), l2);
    EXPECT_EQ(parent.FindNthChildOfKind(GRECORD(Leaf), 2), nullptr);
    EXPECT_EQ(parent.FindChildOfKind(GRECORD(SubLeaf)), l2);
}

TEST(Tree, KindTestsFollowTheBaseChain) {
    SubLeaf s(nullptr, 1);
    EXPECT_TRUE(s.IsKindOf(GRECORD(SubLeaf)));
    EXPECT_TRUE(s.IsKindOf(GRECORD(Leaf)));
    EXPECT_TRUE(s.IsKindOf(GRECORD(CGCore)));
    EXPECT_FALSE(s.IsKindOf(GRECORD(CGPrimitive)));
    // The free function takes a null node and answers false, which the member form cannot do.
    EXPECT_FALSE(IsKindOf(nullptr, GRECORD(CGCore)));
    Leaf l(nullptr, 2);
    EXPECT_FALSE(l.IsKindOf(GRECORD(SubLeaf)));
    // Records are compared by identity, never by name.
    static const GClassRecord lookalike = {"Leaf", &CGCore::s_classRecord};
    EXPECT_FALSE(l.IsKindOf(&lookalike));
}

TEST(Tree, SearchesArePreOrderAndStartAtTheNode) {
    // Id 5 is given to both the top and a grandchild, so the result shows which of the two a
    // search meets first.
    CGCore top(nullptr, 5);
    auto* a = new CGCore(&top, 1);
    auto* a1 = new Leaf(a, 5);
    auto* b = new Leaf(&top, 2);
    auto* b1 = new SubLeaf(b, 3);
    EXPECT_EQ(top.FindDescendantById(5), &top) << "own id wins over a child's";
    EXPECT_EQ(a->FindDescendantById(5), a1);
    EXPECT_EQ(top.FindDescendantById(3), b1);
    EXPECT_EQ(top.FindDescendantById(9), nullptr);
    // Node a1 is a level deeper than b, yet it is found first, because the whole subtree of `a` is
    // visited before its sibling.
    EXPECT_EQ(top.FindDescendantOfKind(GRECORD(Leaf)), a1) << "depth first, first child first";
    EXPECT_EQ(top.FindDescendantOfKind(GRECORD(SubLeaf)), b1);
    EXPECT_EQ(top.FindChildById(2), b);
    // The ancestor search begins at the node itself, so a SubLeaf asked for a Leaf returns itself
    // and not its parent b.
    EXPECT_EQ(b1->FindAncestorOfKind(GRECORD(Leaf)), b1);
    EXPECT_EQ(a1->GetTop(), &top);
    EXPECT_TRUE(top.ContainsNode(b1));
    EXPECT_TRUE(top.ContainsNode(&top));
    EXPECT_FALSE(a->ContainsNode(b1));
    EXPECT_TRUE(top.HasChild(b));
    // HasChild looks at direct children, while ContainsNode accepts the node itself and deeper
    // descendants.
    EXPECT_FALSE(top.HasChild(b1));
}

TEST(Tree, DestroyingAParentDestroysChildrenFirstAndClosesTheRing) {
    // Declared before `top`, because leaves 1 and 3 are deleted with `top` at the end of the test
    // and still write to this int.
    int order = 0;
    CGCore top(nullptr, 0);
    new Leaf(&top, 1, &order);
    auto* middle = new Leaf(&top, 2, &order);
    new Leaf(middle, 4, &order);
    new Leaf(middle, 5, &order);
    new Leaf(&top, 3, &order);
    delete middle;
    // Traced through the destructors: 0 becomes 2, then 2 * 10 + 4 = 24, then 24 * 10 + 5 = 245.
    EXPECT_EQ(order, 245) << "the node's own destructor, then its children in ring order";
    EXPECT_EQ(Ids(&top), (std::vector<int>{1, 3}));
    EXPECT_EQ(top.GetLastChild()->GetNext(), top.GetFirstChild());
}

TEST(Tree, ReparentWithoutParentMovesUnderTheRootMaster) {
    CGRootMaster master(nullptr, 0);
    CGCore other(nullptr, 0);
    auto* node = new CGCore(&other, 3);
    // The master is not passed in; a null parent falls back to the existing root master, which
    // then owns the node.
    node->Reparent(nullptr);
    EXPECT_EQ(node->GetParent(), &master);
    EXPECT_EQ(other.GetFirstChild(), nullptr);
}

TEST(Pool, ReleasedGadgetsComeBackFirstReleasedFirst) {
    CGRootMaster master(nullptr, 0);
    // Without this call there is no stocker, and Release destroys the gadget instead of keeping
    // it.
    master.CreateManagers();
    CGCore holder(&master, 0);
    auto* a = new Leaf(&holder, 1);
    auto* b = new Leaf(&holder, 2);
    auto* other = new SubLeaf(&holder, 3);
    a->Release();
    b->Release();
    other->Release();
    EXPECT_EQ(holder.GetFirstChild(), nullptr);
    EXPECT_EQ(master.TakeFromStock(GRECORD(CGPrimitive), &holder), nullptr)
        << "a class never released";

    EXPECT_EQ(master.TakeFromStock(GRECORD(Leaf), &holder), a);
    EXPECT_EQ(a->GetParent(), &holder);
    EXPECT_EQ(a->GetId(), 1) << "not constructed again";
    // A null parent here leaves the gadget without one, unlike Reparent, so the test owns b and
    // deletes it below.
    CGCore* second = master.TakeFromStock(GRECORD(Leaf), nullptr);
    EXPECT_EQ(second, b);
    EXPECT_EQ(b->GetParent(), nullptr);
    // A SubLeaf is still in stock at this point, so the pool matches the exact class and does not
    // hand out a derived one.
    EXPECT_EQ(master.TakeFromStock(GRECORD(Leaf), &holder), nullptr);
    delete b;

    // The sub-stocker last taken from is found first; an empty one is
    // recycled for another class before a new one is made.
    CGStocker* stocker = master.m_stocker;
    // One sub-stocker for Leaf, now empty, and one for SubLeaf; asking for CGPrimitive, which was
    // never released, added none.
    ASSERT_EQ(stocker->GetChildCount(), 2);
    EXPECT_EQ(static_cast<CGSubStocker*>(stocker->GetFirstChild())->m_record, GRECORD(Leaf));
    auto* probe = new Probe(&holder, 9, 3, 0, 0, 1, 1);
    // The empty Leaf sub-stocker is turned over to Probe, so the count stays at 2 and the SubLeaf
    // stock is untouched.
    probe->Release();
    EXPECT_EQ(stocker->GetChildCount(), 2);
    EXPECT_EQ(master.TakeFromStock(GRECORD(SubLeaf), &holder), other);
    EXPECT_EQ(master.TakeFromStock(GRECORD(Probe), &holder), probe);
}

TEST(Pool, WithoutStockerReleaseDestroys) {
    int destroyed = 0;
    CGCore holder(nullptr, 0);
    (new Leaf(&holder, 7, &destroyed))->Release();
    EXPECT_EQ(destroyed, 7);
    CGRootMaster master(nullptr, 0); // no managers
    (new Leaf(&holder, 8, &destroyed))->Release();
    // The earlier 7 is still in the int, so the second destruction gives 7 * 10 + 8 = 78.
    EXPECT_EQ(destroyed, 78);
    EXPECT_EQ(holder.GetFirstChild(), nullptr);
}
