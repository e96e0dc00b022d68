// The "Feldolgozás" tab offscreen: loading and colouring the grid, the
// subscriber search, hand correction, the already-paid buttons and saving.

#include "banking/csopbefiz.h"
#include "banking/csopbefiz_feldolgozas.h"
#include "tests/banking/csopbefiz_feldolgozas_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

namespace kelvos::test {

namespace {

// Holds a CsopBefiz window and the tab page built for it. open() builds the page and reloads, so a
// test calls it after every deposit() and window setting it needs.
class ProcessingTab : public DepositFixture {
protected:
    CsopBefiz window;
    std::unique_ptr<QWidget> page;

    void open()
    {
        // The unique_ptr owns the built page; reset deletes any page built before.
        page.reset(buildFeldolgozasTab(window));
        window.reloadDeposits();
    }
    template <typename T>
    T *control(const char *name) const
    {
        // findChild searches all descendants by objectName. When no control matches, it records a
        // non-fatal failure and returns nullptr.
        T *w = page->findChild<T *>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    QTableWidget *grid() const { return control<QTableWidget>("Grid_BankDepositsTable"); }
    // Matches the id against column 0. A missing id records a failure and yields row 0.
    int gridRowOf(long long id) const
    {
        for (int r = 0; r < grid()->rowCount(); ++r)
            if (grid()->item(r, 0)->text() == QString::number(id))
                return r;
        ADD_FAILURE() << "no row " << id;
        return 0;
    }
    QString cell(long long id, int column) const { return grid()->item(gridRowOf(id), column)->text(); }
    // The page is never shown, so isVisible() would be false for every button. isHidden() reports
    // only an explicit hide.
    bool shown(const char *button) const { return !control<QPushButton>(button)->isHidden(); }
};

}  // namespace

TEST_F(ProcessingTab, ClerkMatchesCorrectsAndBooksTheDeposits)
{
    const long long known = deposit("bolyi.stm", 2, 2), unknown = deposit("bolyi.stm", 2, 8),
                    repeated = deposit("export-20261201.csv", 15, 4, "already_payed"),
                    outgoing = deposit("bolyi.stm", 2, 3);
    // Gives subscriber 4567 one earlier payment of 2000, which the history grid lists and
    // payments() counts later.
    exec("INSERT INTO invoices (sub_id, datum, ft, jel, storno, biz, megj) VALUES "
         "(4567, '2026-11-05', 2000, 'B', ' ', '11', 'OTP')");
    open();

    // Each colour checked below is one row's cue: green name for the known row, dark red for the
    // unknown id and the repeated status, and yellow for the outgoing row.
    ASSERT_EQ(grid()->rowCount(), 4);
    EXPECT_EQ(cell(known, 1), "123");
    EXPECT_EQ(grid()->item(gridRowOf(known), 2)->foreground().color(), QColor(Qt::green));
    EXPECT_EQ(grid()->item(gridRowOf(unknown), 1)->background().color(), QColor(Qt::darkRed));
    EXPECT_EQ(grid()->item(gridRowOf(repeated), 5)->background().color(), QColor(Qt::darkRed));
    EXPECT_EQ(grid()->item(gridRowOf(outgoing), 1)->foreground().color(), QColor(Qt::yellow));
    EXPECT_EQ(grid()->currentRow(), 0) << "the first row is selected";

    // The unknown row: a search by name, its payments, and "<< Átír".
    grid()->selectRow(gridRowOf(unknown));
    EXPECT_EQ(control<QComboBox>("Combo_Status")->currentIndex(), 2) << "- Nem azonosított";
    EXPECT_FALSE(shown("Button_Zold"));
    control<QLineEdit>("Edit_Nev")->setText("%");
    EXPECT_EQ(control<QTableWidget>("Grid_Customers")->rowCount(), 0) << "a typed % is no wildcard";
    control<QLineEdit>("Edit_Nev")->setText("Szűcs");
    auto *customers = control<QTableWidget>("Grid_Customers");
    ASSERT_EQ(customers->rowCount(), 1);
    // Selecting the found customer fills the history grid with that subscriber's payments, here
    // only the 2000 inserted above.
    customers->selectRow(0);
    EXPECT_EQ(control<QTableWidget>("Grid_DepositHistory")->rowCount(), 1);
    EXPECT_EQ(control<QTableWidget>("Grid_DepositHistory")->item(0, 1)->text(), "2000");
    ASSERT_TRUE(shown("Button_Atir"));
    // Writes the chosen customer's id into the selected deposit row and marks it manual. The
    // window now counts one manual row.
    control<QPushButton>("Button_Atir")->click();
    EXPECT_EQ(cell(unknown, 1), "4567");
    EXPECT_EQ(cell(unknown, 5), "manual");
    EXPECT_FALSE(shown("Button_ListaFrissites")) << "a reload would lose the manual work";
    EXPECT_EQ(window.countRows("manual"), 1);

    // The repeated card payment: the blue button stores at once.
    grid()->selectRow(gridRowOf(repeated));
    ASSERT_TRUE(shown("Button_Kek"));
    // Unlike the other corrections, this one is checked in the database straight away, before any
    // save.
    control<QPushButton>("Button_Kek")->click();
    EXPECT_EQ(value("SELECT status FROM bank_deposits WHERE id=" + std::to_string(repeated)), "already_payed_but_no");

    // The status drop-down: "+ Idegen" marks the known row as no subscriber's.
    grid()->selectRow(gridRowOf(known));
    // QComboBox emits activated only on user interaction, so the test emits it directly;
    // setCurrentIndex would not trigger the handler.
    emit control<QComboBox>("Combo_Status")->activated(3);
    EXPECT_EQ(cell(known, 1), "----");
    EXPECT_EQ(cell(known, 2), "-- IDEGEN (Nem elofizeto) --");
    emit control<QComboBox>("Combo_Status")->activated(1);  // "- Azonosított" changes nothing
    EXPECT_EQ(cell(known, 5), "foreign");

    scripted().answers = {true};  // "Indulhat a befizetések feldolgozása?"
    control<QPushButton>("Button_Mentes")->click();
    ASSERT_FALSE(scripted().messages.isEmpty());
    EXPECT_TRUE(scripted().messages.last().startsWith("Mentés és befizetés KÉSZ!")) << qPrintable(scripted().messages.last());
    // The old invoice plus the manual row's new payment make 2. The foreign-marked row and the
    // already-paid row add none.
    EXPECT_EQ(payments(), 2) << "the manual row's payment beside the old one";
    EXPECT_EQ(value("SELECT CONCAT_WS('|', status, sub_id) FROM bank_deposits WHERE id=" + std::to_string(unknown)),
              "manual|4567");
    EXPECT_EQ(grid()->rowCount(), 1) << "reloaded: only the foreign-marked row is still new";
    EXPECT_TRUE(shown("Button_ListaFrissites"));
}

TEST_F(ProcessingTab, InvoiceNumberSearchFindsTheSubscriberInTheChosenTable)
{
    exec("INSERT INTO invoices_archive (sub_id, biz, jel, tipus, nev, datum) VALUES "
         "(4567, 'SZ-000123', 'S', 'SZAMLA', 'Szűcs Ágnes', '2025-01-05')");
    deposit("bolyi.stm", 2, 8);
    open();
    auto *number = control<QLineEdit>("Edit_SzlaKeres");
    auto *customers = control<QTableWidget>("Grid_Customers");
    number->setText("SZ-000123");
    EXPECT_EQ(customers->rowCount(), 0) << "not among the current invoices";
    control<QCheckBox>("Check_Archiv")->setChecked(true);
    // This prefix of the archived number must find nothing. Switching away and back also makes the
    // text change twice, since setText with unchanged text emits no textChanged.
    number->setText("SZ-00012");
    EXPECT_EQ(customers->rowCount(), 0) << "another number";
    number->setText("SZ-000123");
    ASSERT_EQ(customers->rowCount(), 1);
    EXPECT_EQ(customers->item(0, 0)->text(), "4567");
}

TEST_F(ProcessingTab, SubscriberModeListsTheParkedDepositsOfTheRangeForItsSubscriber)
{
    // Only the row parked with "pause" should be listed. The storno row is also dated before the
    // range, and the new row is left out by status.
    const long long inRange = deposit("bolyi.stm", 2, 2, "pause"), outside = deposit("bolyi.stm", 2, 8, "storno");
    deposit("bolyi.stm", 2, 4);  // new: not listed in this mode
    exec("UPDATE bank_deposits SET deposit_date='2026-10-01' WHERE id=" + std::to_string(outside));
    window.subscriber = 4567;
    // Raw pointers the window reads the range from. They are created without a parent, so the test
    // deletes them itself at the end.
    window.dateFrom = new QDateEdit(QDate(2026, 11, 1));
    window.dateTo = new QDateEdit(QDate(2026, 12, 31));
    open();

    ASSERT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(grid()->item(0, 0)->text(), QString::number(inRange));
    EXPECT_EQ(control<QLineEdit>("Edit_ID")->text(), "4567");
    EXPECT_TRUE(control<QLineEdit>("Edit_ID")->isReadOnly());
    EXPECT_EQ(control<QTableWidget>("Grid_Customers")->currentRow(), 0) << "the first result is selected";
    EXPECT_TRUE(shown("Button_Atir")) << "a parked row may be assigned";
    scripted().answers = {true};  // it names subscriber 123: "A befizetés rekord már azonosított..."
    control<QPushButton>("Button_Atir")->click();
    EXPECT_EQ(grid()->item(0, 1)->text(), "4567");
    delete window.dateFrom;
    delete window.dateTo;
}

}  // namespace kelvos::test
