/*
 * Checks that a box call is answered by the installed hook at once, and that the hook sees the
 * caption, text and flags passed.
 */
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MessageBox, HookRecordsTheBoxAndAnswersWithoutBlocking) {
    std::vector<MessageBoxRecord> seen;
    SetMessageBoxHook([&](const MessageBoxRecord& r) {
        seen.push_back(r);
        return IDYES;
    });
    int answer = MessageBox(nullptr, "Really quit?", "Kelvane", MB_YESNO | MB_ICONWARNING);
    // The first hook holds a reference to seen, so it is replaced before seen goes away.
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
    EXPECT_EQ(answer, IDYES);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Kelvane");
    EXPECT_EQ(seen[0].text, "Really quit?");
    EXPECT_EQ(seen[0].flags & MB_ICONMASK, unsigned(MB_ICONWARNING));
    EXPECT_EQ(seen[0].flags & MB_TYPEMASK, unsigned(MB_YESNO));
}
