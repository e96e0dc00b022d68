/*
 * Maintains the phones table. A register lists each number with its subscriber's name and searches
 * by the start of either. The user can add or edit a single number, add a whole numeric range, and
 * pick a number only when no subscriber holds it. TELSZAM builds the Register; after
 * REGISTER_WINDOW it adds a second search box and two buttons, and the query callback reads both
 * boxes through TelSearch, which must outlive the window. Saving refuses a number that another row
 * already holds. A range above kRangeMax is refused, one above kRangeAsk asks first, and addRange
 * skips numbers already present.
 */
#include "desk/telszam.h"

#include "data/sqlbrowse.h"
#include "data/sqlfunc.h"
#include "desk/register.h"
#include "desk/register_form.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <set>

namespace kelvos {

namespace {

// The most numbers one range may add, and the size above which it asks first.
constexpr double kRangeMax = 10000;
// For example, a range of 500 numbers asks for confirmation, and one of 10001 is refused.
constexpr double kRangeAsk = 100;

// number is the register's own search line, and name is a line created in TELSZAM; both are null
// until TELSZAM sets them.
struct TelSearch {
    QLineEdit *number = nullptr;
    QLineEdit *name = nullptr;
};

std::string GRIDFILL_TELSZAM(const TelSearch &search)
{
    // The left join keeps numbers without a subscriber, whose name column is then empty; mayPick
    // relies on that. "1=1" lets every filter start with AND.
    std::string sql = "Select phones.id, phones.telszam, subs.name, phones.szamhordoz, phones.status From phones "
                      "Left JOIN subs ON (phones.sub_id = subs.id) where 1=1";
    const QString number = search.number->text().trimmed();
    const QString name = search.name->text().trimmed();
    if (!number.isEmpty())
        sql += " AND phones.telszam LIKE " + likePrefix(number);
    if (!name.isEmpty())
        sql += " AND subs.name LIKE " + likePrefix(name);
    return sql + " order by telszam";
}

// True when a row other than `exceptId` holds the number.
bool numberTaken(const std::string &number, const std::string &exceptId)
{
    // With an empty exceptId (a new number) any row counts. An edit excludes its own row, so
    // saving an unchanged number passes.
    std::string sql = "Select id From phones WHERE Telszam=" + sqlQuote(number);
    if (!exceptId.empty())
        sql += " AND id <> " + exceptId;
    return SQL(sql).LASTREC() > 0;
}

void TELSZAM_FORM(Register &reg, const TelSearch &search, int row)
{
    double id = 0;
    const bool isNew = row < 0 || !rowId(reg.grid, row, id);
    // Empty for a new number; used both as the excluded id and in the update condition.
    const std::string idText = isNew ? std::string() : NUMTEXT(id);
    QDialog window;
    const Form form = makeForm(window, "Form1", isNew ? "Új tétel" : "Módosít");
    formIdLine(form, "Id", "T1", QString::fromStdString(idText));
    QLineEdit *number = formLine(form, "Telefonszám", "T2", 9);
    QCheckBox *ported = formCheck(form, "Hozott szám (I/N)", "T3");
    if (!isNew) {
        Row phone = SQL("Select phones.id, phones.telszam, phones.szamhordoz From phones WHERE phones.id=" + idText)
                        .GETROW(1);
        number->setText(QString::fromStdString(phone.text("telszam")));
        // A ported number is stored as "I"; on save, an unchecked box writes "N".
        ported->setChecked(phone.text("szamhordoz") == "I");
    }
    formRequire(form, number, "Adjál meg telefonszámot!");
    chainEnter({number, ported}, {number});

    bool saved = false;
    QObject::connect(formButton(form, "Bt_Ok", "Ok"), &QPushButton::clicked, &window, [&] {
        if (!formFilled(form))
            return;
        const std::string typed = trimmedText(number);
        // The duplicate check runs before saving and keeps the dialog open on refusal.
        if (numberTaken(typed, idText)) {
            refuse("A szám már létezik!", number);
            return;
        }
        const ColumnValues pairs = {{"telszam", typed}, {"szamhordoz", ported->isChecked() ? "I" : "N"}};
        saved = saveRow("phones", pairs, isNew ? std::string() : "id = " + idText);
        if (saved)
            window.accept();
    });
    execForm(form, number);
    if (!saved)
        return;
    // The saved number is put into the number search box so the refill shows it.
    search.number->setText(number->text().trimmed());
    GRIDFILL(reg);
}

// Adds the missing numbers from `first` to `last`; numbers already present are skipped.
void addRange(double first, double last)
{
    std::set<std::string> present;
    // Only all-digit numbers are compared numerically, and BETWEEN includes both ends.
    Result r = SQL("Select telszam From phones WHERE telszam REGEXP '^[0-9]+$' AND CAST(telszam AS UNSIGNED) BETWEEN "
                   + NUMTEXT(first) + " AND " + NUMTEXT(last));
    for (long n = 1; n <= r.LASTREC(); ++n)
        present.insert(r.GETROW(n).text("telszam"));
    // Both ends are included: 3612345 to 3612349 tries five numbers and inserts the ones not in
    // present. When first is above last, nothing is added.
    for (double number = first; number <= last; ++number) {
        const std::string text = NUMTEXT(number);
        if (!present.count(text))
            SQLBE("INS", "phones", {{"telszam", text}, {"szamhordoz", "N"}});
    }
}

void ONCLICK_UJ_TARTOMANY(Register &reg)
{
    QDialog window;
    const Form form = makeForm(window, "AbTel", "Tartomány hozzáadás");
    QLineEdit *start = formLine(form, "Tartomány kezdete", "T1");
    // The masks take up to nine digits, area code included, as the tooltip says.
    start->setInputMask("999999999");
    start->setToolTip("Telefon körzetszámmal együtt kell megadni!");
    QLineEdit *end = formLine(form, "Tartomány vége", "T2");
    end->setInputMask("999999999");
    chainEnter({start, end}, {start, end});

    bool done = false;
    QObject::connect(formButton(form, "Bt_Start", "START"), &QPushButton::clicked, &window, [&] {
        double first = 0, last = 0;
        // When numberIn fails, the dialog stays open with the reason.
        if (!numberIn(start->text(), first)) {
            refuse("Töltse ki a kezdőértéket !", start, "HIBA");
            return;
        }
        if (!numberIn(end->text(), last)) {
            refuse("Töltse ki a záróértéket !", end, "HIBA");
            return;
        }
        // For example, 361000 to 361099 gives 100, which is not above kRangeAsk, so no question is
        // asked.
        const double count = last - first + 1;
        if (count > kRangeMax) {
            refuse(QString::fromStdString("Egyszerre legfeljebb " + NUMTEXT(kRangeMax) + " szám adható hozzá!"), end,
                   "HIBA");
            return;
        }
        if (count > kRangeAsk
            && !ui::QUESTION(QString::fromStdString("A tartomány " + NUMTEXT(count) + " számot tartalmaz. Folytatod?")))
            return;
        addRange(first, last);
        ui::MSGBOX("Feladat végrehajtva!");
        done = true;
        window.accept();
    });
    execForm(form, start);
    if (done)
        GRIDFILL(reg);
}

}  // namespace

QString TELSZAM()
{
    TelSearch search;  // outlives the window, whose handlers read it
    Register reg;
    reg.windowName = "Tel";
    reg.title = "Telefonszámok";
    reg.table = "phones";
    reg.searchCaption = "Telefonszám: ";
    reg.columns = {{"Id", 70, Shown::Field11}, {"Telefonszám", 100}, {"Ügyfél", 250}, {"Hozott", 60},
                   {"Státusz", 60}};
    reg.nameColumn = 3;
    reg.references = {{"phones", "id", "előfizető", " AND sub_id <> 0"}};
    reg.pickMissing = "Válassz telefonszámot";
    // Picking returns column 1, the number. result {""} is what comes back when nothing is chosen.
    reg.pickColumns = {1};
    reg.result = {""};
    reg.query = [&search] { return GRIDFILL_TELSZAM(search); };
    reg.edit = [&reg, &search](int row) { TELSZAM_FORM(reg, search, row); };
    // Column 2 is the subscriber name; only a row where it is blank may be picked.
    reg.mayPick = [&reg](int row) {
        if (gridText(reg.grid, row, 2).trimmed().isEmpty())
            return true;
        ui::MSGBOX("Válassz mást, ez a szám nem szabad!");
        return false;
    };
    // After each fill, the first row is selected and the grid takes focus.
    reg.afterFill = [&reg] {
        selectGridRow(reg.grid, 0);
        reg.grid->setFocus();
    };
    REGISTER_WINDOW(reg);

    // Two search boxes: number and subscriber name.
    search.number = reg.search;
    search.number->setObjectName("cSearch1");
    search.number->setFixedWidth(100);
    search.name = new QLineEdit(reg.window.get());
    search.name->setObjectName("cSearch2");
    search.name->setMaxLength(40);
    // The label and the name box are inserted at positions 2 and 3 of the search row.
    reg.searchRow->insertWidget(2, new QLabel("Ügyfél: ", reg.window.get()));
    reg.searchRow->insertWidget(3, search.name);
    // Enter in the name box refills the grid, which reads both boxes.
    QObject::connect(search.name, &QLineEdit::returnPressed, reg.window.get(), [&reg] { GRIDFILL(reg); });

    QPushButton *browse = REGISTER_BUTTON(reg, reg.buttonRow1, 3, "Bt_Browse", "Browse");
    QObject::connect(browse, &QPushButton::clicked, reg.window.get(), [] { SQL_BROWSE("phones"); });
    QPushButton *range = REGISTER_BUTTON(reg, reg.buttonRow2, 3, "Bt_Tartomany", "Új Tartomány");
    QObject::connect(range, &QPushButton::clicked, reg.window.get(), [&reg] { ONCLICK_UJ_TARTOMANY(reg); });
    // value(0) yields "" when the list is empty.
    return REGISTER_EXEC(reg).value(0);
}

}  // namespace kelvos
