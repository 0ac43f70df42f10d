// Text windows in the plain style of the menus, Score & Analysis and Enter Name:
// a single-line frame only and no degree-sign markup.
#include "kit/test_support.h"

namespace {

class WindowsB : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        kit_style = PLAIN_WINDOW_STYLE;
    }
};

TEST_F(WindowsB, TildeAndOneAreOrdinaryCharacters)
{
    make_window(1, "", 0, 0, 5, 40, 0);
    show_window(1);
    window_xy(1, 0, 0);
    window_puts(1, "25~1C", 7);
    EXPECT_EQ(cells(1, 1, 5), "25~1C");
    window_xy(1, 1, 0);
    window_puts(1, "{r}@y}", 7);  // the other markup works as in the question programs
    EXPECT_EQ(cells(2, 1, 2), "ry");
    EXPECT_EQ(attr(2, 1), 112);
    EXPECT_EQ(attr(2, 2), 14);
}

TEST_F(WindowsB, TheFrameIsAlwaysSingleLine)
{
    make_window(1, " T ", 3, 3, 8, 20, 1);
    show_window(1, 2);  // a style asked for is not drawn
    EXPECT_EQ(ch(3, 3), 218);
    EXPECT_EQ(ch(8, 20), 217);
    EXPECT_EQ(ch(5, 3), 179);
    EXPECT_EQ(ch(3, 5), 196);
    EXPECT_EQ(attr(3, 5), 7);
    EXPECT_EQ(cells(3, 10, 3), " T ");
}

}  // namespace
