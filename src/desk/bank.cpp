/*
 * Runs the bank register: a searchable grid over the banks table and a form to add or modify one
 * bank. BANK fills a Register with columns, references and callbacks that capture it by reference,
 * then shows it and returns the pick. The edit callback saves through saveRow and refills the
 * grid.
 */
#include "desk/bank.h"

#include "data/sqlfunc.h"
#include "desk/register.h"
#include "desk/register_form.h"
#include "platform/ui.h"

#include <QLineEdit>
#include <QPushButton>

namespace kelvos {

namespace {

const std::string kColumns = "Select Id, Name, Bankszla, BankUgiro From ";

std::string GRIDFILL_BANK(const QString &search)
{
    std::string sql = kColumns + "banks";
    // The search matches names that start with the typed text.
    if (!search.isEmpty())
        sql += " WHERE Name LIKE " + likePrefix(search);
    return sql + " Order By Name";
}

void BANK_FORM(Register &reg, int row)
{
    double id = 0;
    // A row without a readable id opens the form as new, the same as no row at all.
    const bool isNew = row < 0 || !rowId(reg.grid, row, id);
    QDialog window;
    const Form form = makeForm(window, "Form1", isNew ? "Új tétel" : "Módosít");
    formIdLine(form, "Id", "p_Id", isNew ? QString() : QString::fromStdString(NUMTEXT(id)));
    QLineEdit *name = formLine(form, "Bank neve", "p_BankNev", 30);
    QLineEdit *account = formLine(form, "Bankszámla sz.", "p_BankSzla");
    QLineEdit *ugiro = formLine(form, "Ugiro kód", "p_BankUgiro");
    if (!isNew) {
        // The current values are read again from the table rather than from the grid row.
        Row bank = SQL(kColumns + "banks WHERE Id = " + NUMTEXT(id)).GETROW(1);
        name->setText(QString::fromStdString(bank.text("Name")));
        account->setText(QString::fromStdString(bank.text("Bankszla")));
        ugiro->setText(QString::fromStdString(bank.text("BankUgiro")));
    }
    formRequire(form, name);
    chainEnter({name, account, ugiro}, {name});

    bool saved = false;
    QObject::connect(formButton(form, "Bt_Ok", "Ok"), &QPushButton::clicked, &window, [&] {
        if (!formFilled(form))
            return;
        const ColumnValues pairs = {
            {"Name", trimmedText(name)}, {"Bankszla", trimmedText(account)}, {"BankUgiro", trimmedText(ugiro)}};
        // New banks pass an empty condition, and existing ones pass their Id.
        saved = saveRow("banks", pairs, isNew ? std::string() : "Id = " + NUMTEXT(id));
        if (saved)
            window.accept();
    });
    execForm(form, name);
    if (!saved)
        return;
    // After a save, the search is set to the name's first letter and the grid is refilled, so the
    // saved bank appears among the matches.
    reg.search->setText(name->text().trimmed().left(1));
    GRIDFILL(reg);
}

}  // namespace

QStringList BANK()
{
    Register reg;
    reg.windowName = "Bank";
    reg.title = "Pénzintézetek";
    reg.table = "banks";
    reg.columns = {{"Id", 70, Shown::Field11}, {"Név", 230}, {"Bankszla", 150}, {"Ugiro kód", 110}};
    reg.references = {{"subs", "bank_id", "előfizető"}};
    reg.pickMissing = "Válassz bankot";
    reg.result = {"0", ""};
    reg.query = [&reg] { return GRIDFILL_BANK(reg.search->text()); };
    reg.edit = [&reg](int row) { BANK_FORM(reg, row); };
    REGISTER_WINDOW(reg);
    return REGISTER_EXEC(reg);
}

}  // namespace kelvos
