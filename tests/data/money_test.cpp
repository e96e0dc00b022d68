// Amounts as the screens show them.
#include "data/money.h"

#include <gtest/gtest.h>

using kelvos::moneyText;

TEST(Money, WholeForintsOrTwoDecimalsWithThousandsApart)
{
    struct Case {
        double amount;
        int decimals;
        const char *shown;
    };
    const Case cases[] = {
        {-105312.9882, 0, "-105 313"},
        {0, 0, "0"},
        {-0.4, 0, "0"},  // no minus sign before a zero
        {999, 0, "999"},
        {1000, 0, "1 000"},
        {2.5, 0, "3"},     // halves away from zero
        {-2.5, 0, "-3"},
        {1234567890, 0, "1 234 567 890"},
        {1234.5, 2, "1 234,50"},
        {1.005, 2, "1,01"},
        {-999999.999, 2, "-1 000 000,00"},
        {0.1, 2, "0,10"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(moneyText(c.amount, c.decimals).toStdString(), c.shown) << c.amount << " / " << c.decimals;
}
