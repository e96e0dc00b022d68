// The register items of menu "TÖRZSEK" open their register windows.
#include "data/globals.h"
#include "shell/menu.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QDialog>
#include <gtest/gtest.h>

using namespace kelvos;
using kelvos::test::scripted;

// Each case pairs a menu function name with the object name of the window it must open. The
// handler records that name and returns 0, so each window closes at once and the next case can
// run.
TEST(MenuRegisters, EveryRegisterItemOpensItsWindow)
{
    kelvos::test::FreshDatabase db;
    G.AUSER.login = "kati";
    const std::pair<const char *, const char *> cases[] = {
        {"TELEPULES", "Falu"}, {"KOZT_TIPUS", "Form_TCsop"}, {"UTCA", "Utca"}, {"BANK", "Bank"},
        {"CIKK", "Cikk"},      {"TELSZAM", "Tel"},            {"BOX", "Box"},   {"DIGITS", "WForm"},
    };
    for (const auto &[function, window] : cases) {
        QString opened;
        scripted().modals.push_back([&opened](QDialog &w) {
            opened = w.objectName();
            return 0;
        });
        // MENUDISPATCH must report the function as handled.
        EXPECT_TRUE(MENUDISPATCH(function));
        EXPECT_EQ(opened, window) << function;
    }
    // None of the eight openings may show a message.
    EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join("; ").toStdString();
}
