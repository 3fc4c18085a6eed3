// The cheat tree's groups, sorted places and check states.
#include "cheats/cheat_tree.h"

#include <gtest/gtest.h>

#include <functional>

namespace quil {
namespace {

CheatEntry Named(const std::string& name, bool enabled = false) {
    CheatEntry e = *ParseCheat("0300-01," + name, "", "");
    e.enabled = enabled ? 1 : 0;
    return e;
}

// The tree as text: one line per item, indented by depth, with its state as [x], [ ] or [-].
std::string Outline(const CheatTree& tree) {
    std::string out;
    std::function<void(const CheatTreeNode&, int)> walk = [&](const CheatTreeNode& n, int depth) {
        for (const auto& c : n.children) {
            out += std::string(depth * 2, ' ');
            out += c->state == kChecked ? "[x] " : c->state == kUnchecked ? "[ ] " : "[-] ";
            out += c->text + "\n";
            walk(*c, depth + 1);
        }
    };
    walk(tree.root, 0);
    return out;
}

TEST(CheatTree, GroupsFollowNamesInSortedOrderWithTheirStates) {
    std::vector<CheatEntry> cheats = {Named("Stage\\1\\Skip"), Named("Player\\Lives", true),
                                      Named("zebra"), Named("Player\\Energy"),
                                      Named("apple", true)};
    CheatEntry found = NewFoundCheat(0x0320, 0x05, "Counter");
    CheatTree tree;
    for (CheatEntry& e : cheats) InsertCheatItem(tree, &e);
    InsertCheatItem(tree, &found);
    EXPECT_EQ(Outline(tree),
              "[x] apple\n"
              "[-] Player\n"
              "  [ ] Energy\n"
              "  [x] Lives\n"
              "[x] Search\n"
              "  [x] 0320-05 Counter\n"
              "[ ] Stage\n"
              "  [ ] 1\n"
              "    [ ] Skip\n"
              "[ ] zebra\n");

    // A click on a partly checked group checks all below it.
    CheatTreeNode* player = tree.root.children[1].get();
    std::vector<CheatTreeNode*> changed = ToggleCheatItem(tree, player);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]->cheat, &cheats[3]);
    EXPECT_EQ(player->state, kChecked);

    // Unchecking one member makes the groups above it partly checked, to the top.
    CheatTreeNode* stage = tree.root.children[3].get();
    ToggleCheatItem(tree, stage);
    CheatEntry more = Named("Stage\\1\\More", true);
    InsertCheatItem(tree, &more);
    EXPECT_EQ(stage->state, kChecked);
    ToggleCheatItem(tree, FindCheatItem(tree, &cheats[0]));
    EXPECT_EQ(Outline(tree).substr(Outline(tree).find("[-] Stage")),
              "[-] Stage\n"
              "  [-] 1\n"
              "    [x] More\n"
              "    [ ] Skip\n"
              "[ ] zebra\n");

    changed = UncheckAllItems(tree);
    EXPECT_EQ(changed.size(), 5u) << "apple, Energy, Lives, the found cheat and More";
    EXPECT_EQ(Outline(tree).find("[x]"), std::string::npos);
    EXPECT_EQ(Outline(tree).find("[-]"), std::string::npos);
}

TEST(CheatTree, DeletingALeafDropsItsEmptyGroupOnly) {
    CheatEntry skip = Named("Stage\\1\\Skip");
    CheatEntry lives = Named("Player\\Lives", true);
    CheatEntry energy = Named("Player\\Energy");
    CheatTree tree;
    for (CheatEntry* e : {&skip, &lives, &energy}) InsertCheatItem(tree, e);

    RemoveCheatItem(tree, FindCheatItem(tree, &skip));
    EXPECT_EQ(Outline(tree),
              "[-] Player\n"
              "  [ ] Energy\n"
              "  [x] Lives\n"
              "[ ] Stage\n");
    RemoveCheatItem(tree, FindCheatItem(tree, &energy));
    EXPECT_EQ(Outline(tree),
              "[x] Player\n"
              "  [x] Lives\n"
              "[ ] Stage\n")
        << "the group's state follows its remaining member";
    RemoveCheatItem(tree, FindCheatItem(tree, &lives));
    EXPECT_EQ(Outline(tree), "[ ] Stage\n");
    EXPECT_EQ(FindCheatItem(tree, &lives), nullptr);
}

}  // namespace
}  // namespace quil
