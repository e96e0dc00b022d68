/*
 * Edits a promotional package's recipe in a modal dialog. The left grid holds the package's rows
 * of akcios, each component with its promotional, duo and trio discount. The right grid lists
 * products, and double-clicking one adds it to the recipe. Only discount cells are editable, and
 * an edit that fails isDiscount is undone. Saving replaces the stored recipe in one transaction
 * and closes the dialog only on success, while printing lists the first three columns.
 */
#include "desk/akciorecept.h"

#include "data/gridprint.h"
#include "data/sqlfunc.h"
#include "desk/register.h"
#include "desk/register_form.h"
#include "platform/paths.h"
#include "platform/print_printers.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace kelvos {

namespace {

// Column indexes matter: 0 is the product id and 3 to 5 are the discounts, as kFirstDiscount,
// saveRecipe and the print use them.
const std::vector<GridColumn> kRecipeColumns = {{"Id", 50, Shown::Number},  {"Név", 220},
                                                {"Ft", 90, Shown::Money},   {"Akciós", 60, Shown::Number},
                                                {"Duo", 60, Shown::Number}, {"Trio", 60, Shown::Number}};
const std::vector<GridColumn> kProductColumns = {{"Id", 50, Shown::Number}, {"Név", 220}, {"Ft", 90, Shown::Money}};
constexpr int kFirstDiscount = 3;

// A discount: a whole number of up to 6 digits.
bool isDiscount(const QString &text)
{
    // Accepts "-15", "0" or "123456". Rejects "1234567", "1.5" or "".
    static const QRegularExpression discount(QStringLiteral("^-?[0-9]{1,6}$"));
    return discount.match(text).hasMatch();
}

// Only the discounts are editable; an edit that is not a discount gives the old value back.
void addRecipeRow(QTableWidget *recipe, const QStringList &cells)
{
    // Signals are blocked so building the row does not reach ONCHANGE_KEDVEZMENY. Each discount
    // cell keeps its last accepted text in UserRole, which an invalid edit restores.
    const QSignalBlocker block(recipe);
    addGridRow(recipe, cells, kRecipeColumns);
    const int row = recipe->rowCount() - 1;
    for (int c = 0; c < recipe->columnCount(); ++c) {
        QTableWidgetItem *item = recipe->item(row, c);
        if (c < kFirstDiscount)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        else
            item->setData(Qt::UserRole, item->text());
    }
}

void ONCHANGE_KEDVEZMENY(QTableWidgetItem *item)
{
    if (item->column() < kFirstDiscount)
        return;
    // Blocked again because setText below would fire itemChanged and re-enter this handler.
    const QSignalBlocker block(item->tableWidget());
    const QString typed = item->text().trimmed();
    // Example: a cell holding "10" edited to " 25 " becomes "25", but edited to "abc" it goes back
    // to "10".
    if (isDiscount(typed))
        item->setData(Qt::UserRole, typed);
    item->setText(item->data(Qt::UserRole).toString());
}

void GRIDFILL_RECEPT(QTableWidget *recipe, const std::string &productId)
{
    // The left join keeps components whose product row is gone, with an empty name and price.
    Result r = SQL("Select akcios.cikk as Cikkszam, products.nev as Cikknev, products.ft as CikkFt, akcios.akcios_kedv "
                   "as Akcios, akcios.duo_kedv as Duo, akcios.trio_kedv as Trio from akcios"
                   " left join products on akcios.cikk = products.id where akcios.focikk="
                   + productId);
    // Rows are numbered from 1, and fields 1 to 6 map onto kRecipeColumns in order. The grid is
    // not cleared here.
    for (long n = 1; n <= r.LASTREC(); ++n) {
        Row row = r.GETROW(n);
        QStringList cells;
        for (int c = 1; c <= 6; ++c)
            cells << cellOf(row.FIELDGET(c), kRecipeColumns[size_t(c - 1)].shown);
        addRecipeRow(recipe, cells);
    }
}

void GRIDFILL_CIKKEK(QTableWidget *products, const QString &filter)
{
    // Products in group 8 or with status 0 are never offered. A filter adds a contains match on
    // the name.
    std::string sql = "Select Id, Nev, Ft From products where Csoport!=8 and status!=0 ";
    if (!filter.isEmpty())
        sql += "and Nev LIKE " + likeContains(filter);
    Result r = SQL(sql + " Order By Nev");
    // This grid is emptied before each fill, because Enter in the filter refills it.
    products->setRowCount(0);
    for (long n = 1; n <= r.LASTREC(); ++n) {
        Row row = r.GETROW(n);
        addGridRow(products, {cellOf(row.FIELDGET(1), Shown::Number), cellOf(row.FIELDGET(2), Shown::Text),
                              cellOf(row.FIELDGET(3), Shown::Money)},
                   kProductColumns);
    }
}

void ONCLICK_TOROL_RECEPT(QTableWidget *recipe)
{
    const int row = selectedRow(recipe);
    if (row < 0) {
        ui::MSGBOX("Válassz tételt a recept táblában");
        return;
    }
    if (!ui::QUESTION("Biztosan törlöd?\nNév : " + gridText(recipe, row, 1).trimmed(), "TÖRLÉS !"))
        return;
    recipe->removeRow(row);
    // Selects the row above the removed one, or the first row. Only the grid changes until it is
    // saved.
    selectGridRow(recipe, std::max(0, row - 1));
}

std::string recipeNumber(const QTableWidget *recipe, int row, int column)
{
    double number = 0;
    // A cell that does not parse yields 0, so every value written is a number.
    numberIn(gridText(recipe, row, column), number);
    return NUMTEXT(number);
}

// Replaces the stored recipe with the grid's rows in one transaction; false
// (and nothing changed) when any statement fails.
bool saveRecipe(const QTableWidget *recipe, const std::string &productId, std::string &error)
{
    // The DELETE comes first so the inserts rebuild the recipe from scratch. An empty grid leaves
    // the package with no recipe.
    std::vector<std::string> statements = {"DELETE From akcios WHERE akcios.focikk=" + productId};
    for (int row = 0; row < recipe->rowCount(); ++row)
        statements.push_back("INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv) VALUES (" + productId
                             + ", " + recipeNumber(recipe, row, 0) + ", " + recipeNumber(recipe, row, 3) + ", "
                             + recipeNumber(recipe, row, 4) + ", " + recipeNumber(recipe, row, 5) + ")");
    Result r = SQL("START TRANSACTION");
    // The loop stops at the first failure. COMMIT is then skipped, and r keeps that failure's
    // error text for the message.
    for (size_t i = 0; i < statements.size() && !r.NETERR(); ++i)
        r = SQL(statements[i]);
    if (!r.NETERR())
        r = SQL("COMMIT");
    if (!r.NETERR())
        return true;
    error = r.errorText();
    // ROLLBACK's own result is not read. The error shown is the one that stopped the save.
    SQL("ROLLBACK");
    return false;
}

void ONCLICK_MENT(QDialog &window, const QTableWidget *recipe, const std::string &productId)
{
    std::string error;
    if (!saveRecipe(recipe, productId, error)) {
        ui::MSGBOX(QString::fromStdString("A recept mentése nem sikerült, a tárolt recept nem változott.\n" + error),
                   "Hiba", ui::Icon::Error);
        return;
    }
    // The dialog closes only after a successful save. On failure the grid stays as it is for
    // another try.
    window.accept();
}

// The page header: logo, "RECEPT", the package name, the page number, the rule and the caption.
void receptHeader(print::Document &doc, const QString &productName)
{
    // Called right after each newPage, so pageCount is the number of the page being headed.
    const int page = doc.pageCount();
    doc.image(5, 10, 20, 40, homePath("kepek\\ceglogo.bmp"));
    // Positions are given vertical first. Horizontal 105 is the midpoint of the rule from 10 to
    // 200, where centred text sits.
    doc.text(10, 105, QStringLiteral("RECEPT"), print::Font{"Courier New", 16, true, true, false}, print::Align::Center);
    doc.text(18, 105, productName, print::Font{"Courier New", 12, false, true, false}, print::Align::Center);
    doc.text(10, 200, QString::number(page) + QStringLiteral(". Oldal"), print::Font{"Courier New", 10, false, false, false},
             print::Align::Right);
    doc.rule(30, 10, 200);
    doc.text(33, 10, QStringLiteral("Alapcsomagok"), print::Font{"Courier New", 10, true, false, false});
}

print::Document RECEPT_DOCUMENT(const QString &productName, const QTableWidget *recipe)
{
    print::Document doc(QStringLiteral("Recept"));
    const print::Font line{"Courier New", 10, false, false, false};
    doc.newPage();
    receptHeader(doc, productName);
    double y = 40;
    for (int row = 0; row < recipe->rowCount(); ++row) {
        // Rows start at 40 and advance by 5, and a new headed page begins at 260. A page therefore
        // holds 44 rows, at 40, 45 … 255.
        if (y >= 260) {
            doc.newPage();
            receptHeader(doc, productName);
            y = 40;
        }
        doc.text(y, 10, gridText(recipe, row, 0).trimmed(), line);
        doc.text(y, 80, gridText(recipe, row, 1).trimmed(), line);
        doc.text(y, 140, gridText(recipe, row, 2).trimmed(), line);
        y += 5;
    }
    return doc;
}

void ONCLICK_NYOMTAT_RECEPT(const QString &productName, const QTableWidget *recipe)
{
    const QString printer = choosePrinter();
    if (printer.isEmpty())
        return;
    announcePrint(print::printDocument(RECEPT_DOCUMENT(productName, recipe), printer, true));
}

}  // namespace

void AKCIORECEPT(const QString &id, const QString &name)
{
    double number = 0;
    // A non-numeric id opens nothing. The id goes through NUMTEXT before every statement uses it.
    if (!numberIn(id, number))
        return;
    const std::string productId = NUMTEXT(number);

    QDialog window;
    window.setObjectName("Form_Recept");
    window.setWindowTitle(name.trimmed() + " Receptje");
    confirmClose(window, "Biztosan bezárod?");
    auto *layout = new QGridLayout(&window);

    auto *buttons = new QHBoxLayout;
    QPushButton *remove = makeButton(&window, "Bt_Torol", "Töröl");
    QPushButton *print = makeButton(&window, "Bt_Nyomtat", "Nyomtat");
    QPushButton *save = makeButton(&window, "Bt_Ment", "Ment és kilép");
    QPushButton *quit = makeButton(&window, "Bt_Kilep", "Kilép");
    for (QPushButton *b : {remove, print, save, quit})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 0, 1, 2);

    QTableWidget *recipe = makeGrid(&window, "Grid_Recept", kRecipeColumns);
    // Only a double click or the edit key starts editing, and addRecipeRow limits that to the
    // discount columns.
    recipe->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    layout->addWidget(new QLabel("RECEPT", &window), 1, 0);
    layout->addWidget(recipe, 2, 0);
    layout->addWidget(new QLabel("Dupla kattintás a mennyiségre: Módosít", &window), 3, 0);

    QTableWidget *products = makeGrid(&window, "Grid_Cikk", kProductColumns);
    auto *filter = new QLineEdit(&window);
    filter->setObjectName("cSearch");
    filter->setMaxLength(30);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel("Szűrő", &window));
    filterRow->addWidget(filter);
    layout->addWidget(new QLabel("Díjtételek, dupla kattintás új tétel", &window), 1, 1);
    layout->addWidget(products, 2, 1);
    layout->addLayout(filterRow, 3, 1);
    window.resize(980, 560);

    QObject::connect(recipe, &QTableWidget::itemChanged, &window, ONCHANGE_KEDVEZMENY);
    QObject::connect(products, &QTableWidget::cellDoubleClicked, &window, [products, recipe](int row, int) {
        // A double-clicked product joins the recipe with all three discounts at 0. The same
        // product can be added more than once.
        addRecipeRow(recipe, {gridText(products, row, 0), gridText(products, row, 1), gridText(products, row, 2), "0",
                              "0", "0"});
    });
    QObject::connect(filter, &QLineEdit::textEdited, &window, [filter](const QString &text) {
        // The filter is kept in upper case while typing. The cursor position is restored because
        // setText moves it to the end.
        const QString upper = QString::fromStdString(huUpper(text.toStdString()));
        if (upper != text) {
            const int cursor = filter->cursorPosition();
            filter->setText(upper);
            filter->setCursorPosition(cursor);
        }
    });
    // The product list refreshes only on Enter, not while typing.
    QObject::connect(filter, &QLineEdit::returnPressed, &window,
                     [products, filter] { GRIDFILL_CIKKEK(products, filter->text()); });
    QObject::connect(remove, &QPushButton::clicked, &window, [recipe] { ONCLICK_TOROL_RECEPT(recipe); });
    QObject::connect(print, &QPushButton::clicked, &window,
                     [recipe, name] { ONCLICK_NYOMTAT_RECEPT(name.trimmed(), recipe); });
    QObject::connect(save, &QPushButton::clicked, &window,
                     [&window, recipe, productId] { ONCLICK_MENT(window, recipe, productId); });
    QObject::connect(quit, &QPushButton::clicked, &window, &QDialog::reject);

    GRIDFILL_RECEPT(recipe, productId);
    GRIDFILL_CIKKEK(products, QString());
    filter->setFocus();
    ui::EXEC(window);
}

}  // namespace kelvos
