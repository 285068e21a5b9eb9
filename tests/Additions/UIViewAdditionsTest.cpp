/*
 * Builds a small view tree and checks that zv_isAncestorOfView and zv_isDescendantOfView answer
 * the same question from opposite ends, with a view not its own ancestor and null on either side
 * giving false. The tree is then cut to show that the answers follow the current links.
 */
#include <ZVUIUtil/Additions/UIViewAdditions.h>

#include <gtest/gtest.h>

using namespace ZVUIAdditions;

namespace {

TEST(UIViewAdditions, Ancestry) {
    // root > middle > leaf, root > sibling; loner in no hierarchy.
    const auto root = UIView::make(), middle = UIView::make(), leaf = UIView::make(),
               sibling = UIView::make(), loner = UIView::make();
    root->addSubview(middle);
    middle->addSubview(leaf);
    root->addSubview(sibling);

    struct Case {
        const char* what;
        std::shared_ptr<UIView> receiver, view;
        bool ancestor; // receiver is a strict ancestor of view
    };
    const Case cases[] = {
        {"parent", root, middle, true},      {"grandparent", root, leaf, true},
        {"child", leaf, middle, false},      {"itself", middle, middle, false},
        {"sibling", sibling, leaf, false},   {"outside", loner, leaf, false},
        {"of a loner", root, loner, false},  {"loner itself", loner, loner, false},
        {"null view", root, nullptr, false}, {"null receiver", nullptr, leaf, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zv_isAncestorOfView(c.receiver, c.view), c.ancestor) << c.what;
        // The arguments are swapped, so one expected value per row serves both functions.
        EXPECT_EQ(zv_isDescendantOfView(c.view, c.receiver), c.ancestor) << c.what;
    }
    EXPECT_FALSE(zv_isDescendantOfView(leaf, nullptr));

    // Ancestry follows the hierarchy as it changes.
    middle->removeFromSuperview();
    // Removing middle takes its subtree along: leaf loses root but keeps middle as its parent.
    EXPECT_FALSE(zv_isAncestorOfView(root, leaf));
    EXPECT_TRUE(zv_isDescendantOfView(leaf, middle));
}

} // namespace
