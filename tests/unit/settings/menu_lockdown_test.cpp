/*
 * Checks how a lockdown file becomes a list of menu and toolbar entries to remove, and that the
 * list comes in the order in which it is to be applied.
 */
#include "settings_fixture.h"

#include "app/settings/menu_lockdown.h"

namespace {

TEST_F(SettingsTest, LockdownFileGivesRemovalsInApplyOrder) {
    std::string file = root + "/protect.ini";
    writeText(file, "[ToolBar]\n05=Off\n00=off\n16=off\n03=on\n"
                    "[Help]\n00=OFF\n02=offline\n"
                    "[File]\n03=off\n16=off\n17=off\n"
                    "[Setup]\n01=off\n"
                    "[Tools]\n04=off\n"
                    "[Menues]\n03=off\n06=off\n07=off\n"
                    "[MouseMenu]\n24=off\n1=off\n"
                    "[Edit]\n02=of\n");
    MenuLockdown list{};
    // Values count by their first three letters in any case, so "offline" removes and "of" does
    // not. Positions out of range, such as 17 under File, and the one-digit key 1 are skipped,
    // which leaves 11.
    ASSERT_EQ(ReadMenuLockdown(file.c_str(), &list), 11);
    // Within a menu the higher position comes first, 16 before 3, so a removal does not shift
    // those still to come.
    struct Want {
        LockdownTarget target;
        int menu, position;
    } want[] = {
        {LockdownTarget::ToolbarSlot, 0, 0}, {LockdownTarget::ToolbarSlot, 0, 5},
        {LockdownTarget::Popup, 0, 16},      {LockdownTarget::Popup, 0, 3},
        {LockdownTarget::Popup, 6, 2},       {LockdownTarget::Popup, 6, 0},
        {LockdownTarget::ToolsPopup, 0, 4},  {LockdownTarget::SetupPopup, 0, 1},
        {LockdownTarget::MenuBar, 0, 6},     {LockdownTarget::MenuBar, 0, 3},
        {LockdownTarget::MouseMenu, 0, 24},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(list.items[i].target, want[i].target) << i;
        EXPECT_EQ(list.items[i].menu, want[i].menu) << i;
        EXPECT_EQ(list.items[i].position, want[i].position) << i;
    }
}

TEST_F(SettingsTest, LockdownWithoutAFileRemovesNothing) {
    MenuLockdown list{};
    EXPECT_EQ(ReadMenuLockdown("", &list), 0);
    EXPECT_EQ(ReadMenuLockdown((root + "/missing.ini").c_str(), &list), 0);
}

} // namespace
