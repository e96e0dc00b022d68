// The list pickers, driven through the scripted modal windows, and the grid helpers.
#include "data/bproci.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace kelvos;
using kelvos::test::scripted;

namespace {

// The pickers list rows in this order, so the row numbers below map directly: 0 is "Budapest", 1
// "Debrecen", 2 "Szeged" and 3 "Szolnok".
const QStringList kCities = {"Budapest", "Debrecen", "Szeged", "Szolnok"};

// Returns null when the dialog has no child table named "Grid1". The handlers dereference the
// result at once, so every picker tested here must give its table that name.
QTableWidget *grid(QDialog &d)
{
    return d.findChild<QTableWidget *>("Grid1");
}

// ASSERT_NE inside a void helper returns only from this helper, not from the test. The button name
// is streamed so that the failure shows which button was missing.
void click(QDialog &d, const char *name)
{
    QPushButton *b = d.findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

// Emits the signal directly rather than sending mouse events. The picker reacts as to a double
// click on column 0 of that row, even though the window is never shown on screen.
void doubleClickRow(QDialog &d, int row)
{
    emit grid(d)->cellDoubleClicked(row, 0);
}

}  // namespace

TEST(Tombval, PreselectsTheCurrentValueAndReturnsTheChoice)
{
    // The handler answers the modal window that TOMBVAL opens. Its return value passes on whatever
    // result the clicked button set on the dialog.
    scripted().modals.push_back([](QDialog &d) {
        EXPECT_EQ(d.objectName(), "Tv");
        EXPECT_EQ(d.windowTitle(), "Válassz");
        EXPECT_EQ(grid(d)->horizontalHeaderItem(0)->text(), "Megnevezés");
        EXPECT_EQ(grid(d)->currentRow(), 2);  // "Szeged"
        grid(d)->selectRow(3);
        click(d, "Valaszt");
        return d.result();
    });
    EXPECT_EQ(TOMBVAL(kCities, "Szeged"), "Szolnok");

    scripted().modals.push_back([](QDialog &d) {
        EXPECT_EQ(grid(d)->currentRow(), 0);  // a value outside the list selects the first row
        // A double click both selects and accepts the row, so "Debrecen" comes back without
        // pressing Valaszt.
        doubleClickRow(d, 1);
        return d.result();
    });
    EXPECT_EQ(TOMBVAL(kCities, "Pécs"), "Debrecen");
}

TEST(Tombval, CancelKeepsTheValueAndAnEmptyChoiceIsRefused)
{
    scripted().modals.push_back([](QDialog &d) {
        grid(d)->selectRow(0);
        click(d, "Megsem");
        return d.result();
    });
    // Cancel returns the value that came in, even though row 0 was selected before it.
    EXPECT_EQ(TOMBVAL(kCities, "Szeged"), "Szeged");

    scripted().modals.push_back([](QDialog &d) {
        grid(d)->clearSelection();
        click(d, "Valaszt");
        EXPECT_TRUE(d.isVisible() || d.result() != QDialog::Accepted);  // still open
        grid(d)->selectRow(1);
        click(d, "Valaszt");
        return d.result();
    });
    EXPECT_EQ(TOMBVAL(kCities, "Budapest"), "Debrecen");
    EXPECT_EQ(scripted().messages, QStringList{"Válassz valamit!"});
}

TEST(Ftombval, ChecksToggleAndComeBackInListOrder)
{
    scripted().modals.push_back([](QDialog &d) {
        // Each double click toggles a mark. Row 2 is clicked twice and ends unmarked. The result
        // follows list order (rows 0 and 3), not the order of the clicks.
        doubleClickRow(d, 3);
        doubleClickRow(d, 0);
        doubleClickRow(d, 2);
        doubleClickRow(d, 2);  // a second double click takes the mark off
        click(d, "Kesz");
        return d.result();
    });
    EXPECT_EQ(FTOMBVAL(kCities), (QStringList{"Budapest", "Szolnok"}));
}

TEST(Ftombval, AllNoneAndSearch)
{
    scripted().modals.push_back([](QDialog &d) {
        // Mind, then Semmi, then Mind leaves every row marked. The later double click on row 1
        // unmarks "Debrecen", which leaves three names.
        click(d, "Mind");
        click(d, "Semmi");
        click(d, "Mind");
        auto *search = d.findChild<QLineEdit *>("Keresendo");
        EXPECT_EQ(search->maxLength(), 6);
        search->setText("Sz");
        // The search moves the current row to the first name starting with the text: "Sz" matches
        // "Szeged" at row 2 before "Szolnok".
        click(d, "Keres");
        EXPECT_EQ(grid(d)->currentRow(), 2);
        search->setText("Deb");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(search, &enter);  // Enter searches and keeps the window open
        EXPECT_EQ(grid(d)->currentRow(), 1);
        EXPECT_NE(d.result(), QDialog::Accepted);
        doubleClickRow(d, 1);
        click(d, "Kesz");
        return d.result();
    });
    EXPECT_EQ(FTOMBVAL(kCities), (QStringList{"Budapest", "Szeged", "Szolnok"}));

    scripted().modals.push_back([](QDialog &d) {
        doubleClickRow(d, 0);
        // Rejecting the window discards the marks, so nothing comes back even though row 0 was
        // marked.
        d.reject();
        return d.result();
    });
    EXPECT_TRUE(FTOMBVAL(kCities).isEmpty());
}

TEST(GridHelpers, SelectedRowColumnsAndClipboard)
{
    // A 2×3 table whose cells read "row/column", so each value shows where it came from.
    QTableWidget table(2, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            table.setItem(r, c, new QTableWidgetItem(QString("%1/%2").arg(r).arg(c)));
    EXPECT_EQ(GRIDOSZLOPSZAM(&table), 3);
    table.setCurrentCell(1, 0);
    // The column number is 1-based and reads from the current row. Column 3 of row 1 is "1/2"; a
    // column past the last one yields "".
    EXPECT_EQ(GETCOLVALUE(&table, 3), "1/2");
    EXPECT_EQ(GETCOLVALUE(&table, 9), "");

    COPYTOCLIPBOARD("IDS10001238");
    EXPECT_EQ(QApplication::clipboard()->text(), "IDS10001238");
}
