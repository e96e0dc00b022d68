// Qt's own dialogs speak Hungarian once the program's conventions are set.
#include "shell/start.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <gtest/gtest.h>

// Checks that after RUNTIMECONVENTIONS the standard Yes, No and Cancel buttons of a message box
// read in Hungarian; '&' markers are removed first, so where the shortcut sits does not matter.
TEST(Translation, StandardButtonsReadHungarian)
{
    kelvos::RUNTIMECONVENTIONS();
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    auto shown = [&box](QMessageBox::StandardButton b) { return box.button(b)->text().remove('&').toStdString(); };
    EXPECT_EQ(shown(QMessageBox::Yes), "Igen");
    EXPECT_EQ(shown(QMessageBox::No), "Nem");
    EXPECT_EQ(shown(QMessageBox::Cancel), "Mégse");
}
