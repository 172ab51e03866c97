#include "rules/shift.h"

#include <gtest/gtest.h>

using namespace wd;

TEST(Shift, LettersInRotaOrderAndBack)
{
    const std::string_view letters[] = {"O", "M", "N"};
    for (std::size_t i = 0; i < Shifts.size(); ++i) {
        const Shift s = Shifts[i];
        EXPECT_EQ(ShiftIndex(s), i);
        EXPECT_EQ(ShiftLetter(s), letters[i]);
        EXPECT_EQ(ShiftOfLetter(ShiftLetter(s)), s);
    }
    for (std::string_view bad : {"", "o", "m", "OM", "O ", "X", "0"})
        EXPECT_FALSE(ShiftOfLetter(bad)) << bad;
    // A value from outside (a cast, a damaged file) is no shift and has no letter.
    EXPECT_FALSE(IsShift(Shift(3)));
    EXPECT_EQ(ShiftLetter(Shift(3)), "");
}
