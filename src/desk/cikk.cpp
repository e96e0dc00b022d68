/*
 * Runs the product register over the products table, with a count of each product's rates. The
 * grid can be filtered by status, group and name, and sorted by clicking a column header. Each
 * time the query is built, the filters are written to QSettings. The next opening restores them,
 * with the caller's group code taking precedence. CIKK_FORM edits one product, and the "Akciók"
 * button opens AKCIORECEPT for the selected product. The Filters struct lives on CIKK's stack, so
 * the window's handlers can hold it by reference.
 */
#include "desk/cikk.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/akciorecept.h"
#include "desk/register.h"
#include "desk/register_form.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

#include <array>

namespace kelvos {

namespace {

// One sort choice: its ORDER BY clause and the name shown in the window title.
struct Sort {
    const char *clause;
    const char *name;
};

// By grid column (from 1).
constexpr std::array<Sort, 14> kSorts = {{
    {" ORDER BY id ", "Id szerint"},
    {" ORDER BY Csoport ASC, Nev  ASC", "Csoport+Név szerint"},
    {" ORDER BY Nev ", "Név szerint"},
    {" ORDER BY Itj ", "ITJ szerint"},
    {" ORDER BY Afa ", "ÁFA szerint"},
    {" ORDER BY Me ", "Me szerint"},
    {" ORDER BY Ft ", "Ft szerint"},
    {" ORDER BY Status ", "Status szerint"},
    {" ORDER BY db ", "db szerint"},
    {" ORDER BY akcios_utod_id ", "Utód szerint"},
    {" ORDER BY nice_name ", "Szép neve szerint"},
    {" ORDER BY comment ", "Megjegyzés szerint"},
    {" ORDER BY channels_package_id ", "Channels csomag id szerint"},
    {" ORDER BY NavLineNatureIndicator ", "NavLineNatureIndicator szerint"},
}};
// The default sort is entry 2, by group and then by name.
constexpr int kDefaultSort = 2;

const QStringList kNavKinds = {"SERVICE", "PRODUCT", "OTHER"};

// The per-user values that keep the filters between openings.
const QString kPrefSearch = QStringLiteral("Cikk_cSearch");
const QString kPrefGroup = QStringLiteral("Cikk_List_SelectGroupFilter");
const QString kPrefSort = QStringLiteral("Cikk_SQL_ORDER_BY");

// The group list positions (from 1, "Mind" first) the callers' codes select.
int groupPositionOf(const QString &code)
{
    // A code's index plus 1 is its position in the group combo, where 1 is "Mind". For example
    // "int" becomes "INT", at index 2, giving position 3. An empty code is rejected before the
    // lookup, so it never matches the blank slots. An unknown code gives 0, meaning no preset.
    static const QStringList codes = {"ALL", "KTV", "INT", "", "TEL", "", "", "", "AKC", "DIGI"};
    const int at = code.isEmpty() ? -1 : int(codes.indexOf(code.toUpper()));
    return at < 0 ? 0 : at + 1;
}

struct Filters {
    QCheckBox *status = nullptr;
    QComboBox *group = nullptr;
    int sort = kDefaultSort;
};

std::string GRIDFILL_CIKK(const QString &search, int groupPosition, bool activeOnly, int sort)
{
    std::string sql =
        "SELECT products.Id as Id, Csoport, Nev, Itj, Afa, Me, Ft, Status, count(rates.id) as db, akcios_utod_id, "
        "nice_name, products.comment AS comment, channels_package_id AS ChPkId, NavLineNatureIndicator "
        "FROM products "
        "LEFT JOIN rates on rates.product_id=products.id "
        "WHERE 1=1 ";
    // Position 1 ("Mind") adds no group condition. Position p filters on Csoport = p - 1, so
    // position 3 gives Csoport=2.
    if (groupPosition > 1)
        sql += " AND Csoport=" + std::to_string(groupPosition - 1);
    if (activeOnly)
        sql += " AND status = 1 ";
    if (!search.isEmpty())
        sql += " AND Nev LIKE " + likeContains(search);
    // The GROUP BY is needed for count(rates.id). `sort` must be between 1 and 14, because it
    // indexes kSorts directly.
    return sql + " GROUP BY products.id " + kSorts[size_t(sort - 1)].clause;
}

QString groupName(const Value &group)
{
    // Csoport is a 1-based index into G.CIKKCSOP. Zero, nil or out-of-range values show the first
    // group, or an empty text when the list is empty.
    const int at = int(group.num());
    return at >= 1 && at <= G.CIKKCSOP.size() ? G.CIKKCSOP[at - 1] : G.CIKKCSOP.value(0);
}

constexpr int kPriceColumn = 7;  // "B Ft"

QStringList productCells(Row &row)
{
    QStringList cells;
    // Columns 1 to 14 of the query, with the Csoport number replaced by its group name and the
    // price shown as money.
    for (int c = 1; c <= 14; ++c) {
        const Value value = row.FIELDGET(c);
        cells << (c == 2 ? groupName(value) : cellOf(value, c == kPriceColumn ? Shown::Money : Shown::Text));
    }
    return cells;
}

void rememberFilters(const QString &search, int groupPosition, int sort)
{
    QSettings prefs(QStringLiteral("Kelvos"), QStringLiteral("Kelvos"));
    // Saves the search text untrimmed, even though the query uses the trimmed text.
    prefs.setValue(kPrefSearch, search);
    prefs.setValue(kPrefGroup, groupPosition);
    prefs.setValue(kPrefSort, sort);
}

void showSortTitle(Register &reg, int sort)
{
    // The title names the sort in use, looked up the same 1-based way as the query.
    reg.window->setWindowTitle(QStringLiteral("Termékek - Növekvő rendezés: ") + kSorts[size_t(sort - 1)].name);
}

QLineEdit *numberLine(const Form &form, const QString &label, const QString &name)
{
    QLineEdit *box = formLine(form, label, name);
    numericOnly(box);
    return box;
}

void explain(const Form &form, const QString &text)
{
    auto *label = new QLabel(text, form.window);
    label->setWordWrap(true);
    // Adds a wrapped explanation as a form row without a caption.
    form.fields->addRow(QString(), label);
}

QString numberText(const Value &value)
{
    // A nil value is shown as an empty box rather than as a number.
    return value.isNil() ? QString() : QString::fromStdString(AUTOCONVERT(value));
}

void CIKK_FORM(Register &reg, int row)
{
    double id = 0;
    const bool isNew = row < 0 || !rowId(reg.grid, row, id);
    QDialog window;
    const Form form = makeForm(window, "Form1", isNew ? "Új tétel" : "Módosít");
    formIdLine(form, "Id", "T1", isNew ? QString() : QString::fromStdString(NUMTEXT(id)));
    QComboBox *group = formCombo(form, "Csoport", "T2", G.CIKKCSOP);
    QLineEdit *name = formLine(form, "Termék neve", "T3", 100);
    QLineEdit *itj = formLine(form, "Itj/Szj", "T4");
    QLineEdit *vat = numberLine(form, "Áfa kulcs", "T5");
    QComboBox *unit = formCombo(form, "Mértékegység", "T6", G.MERTEKEGYSEG);
    QLineEdit *amount = numberLine(form, "B Összeg", "T7");
    QLineEdit *status = numberLine(form, "Státusz", "T11");
    QLineEdit *extPackage = formLine(form, "Külső csomag", "T12", 50);
    QLineEdit *successor = formLine(form, "Utód id", "T13", 50);
    QLineEdit *niceName = formLine(form, "Szép neve", "T14", 150);
    QLineEdit *comment = formLine(form, "Megjegyzés", "T15", 150);
    QLineEdit *channels = numberLine(form, "Ch.csom.id", "T16");
    QLineEdit *months = numberLine(form, "Akciós hónapok", "T17");
    explain(form, "Ennyi hónapot ad hozzá a mai naphoz, hogy a hűségidő végét beállítsa az akc.díjtételnél.");
    QComboBox *nav = formCombo(form, "NAV termék tip.", "ComboNav1", kNavKinds);
    explain(form, "SERVICE: Szolgáltatás, PRODUCT: Termék, OTHER: Egyéb");

    if (isNew) {
        // A new product starts with no group selected and a status of 1.
        group->setCurrentIndex(-1);
        status->setText("1");
    } else {
        Row p = SQL("Select Id, Csoport, Nev, Itj, Afa, Me, Ft, Status, ext_package, akcios_utod_id, nice_name, "
                    "comment, channels_package_id, jellemzo_akcio_honap, NavLineNatureIndicator FROM products "
                    "WHERE Id = "
                    + NUMTEXT(id))
                    .GETROW(1);
        // Csoport n selects combo index n - 1; a nil or 0 value leaves no group selected.
        group->setCurrentIndex(int(p.num("Csoport")) - 1);
        name->setText(QString::fromStdString(p.text("Nev")));
        itj->setText(QString::fromStdString(p.text("Itj")));
        vat->setText(numberText(p.FIELDGET("Afa")));
        // A unit missing from the list falls back to the first entry, and the NAV kind below does
        // the same.
        unit->setCurrentIndex(std::max(0, unit->findText(QString::fromStdString(p.text("Me")))));
        amount->setText(numberText(p.FIELDGET("Ft")));
        status->setText(numberText(p.FIELDGET("Status")));
        extPackage->setText(QString::fromStdString(p.text("ext_package")));
        successor->setText(QString::fromStdString(p.text("akcios_utod_id")));
        niceName->setText(QString::fromStdString(p.text("nice_name")));
        comment->setText(QString::fromStdString(p.text("comment")));
        channels->setText(numberText(p.FIELDGET("channels_package_id")));
        months->setText(numberText(p.FIELDGET("jellemzo_akcio_honap")));
        nav->setCurrentIndex(std::max(0, nav->findText(QString::fromStdString(p.text("NavLineNatureIndicator")))));
    }
    chainEnter({group, name, itj, vat, unit, amount, status, extPackage, successor, niceName, comment, channels, months,
                nav},
               {name, itj});
    formRequire(form, name);
    formRequire(form, itj, "Adjon meg ITJ/Szj számot!");

    bool saved = false;
    QObject::connect(formButton(form, "Bt_Ok", "Ok"), &QPushButton::clicked, &window, [&] {
        if (!formFilled(form))
            return;
        // A channel package of 0 is written as an empty Value instead of the number.
        const double channelPackage = typedNumber(channels->text());
        const ColumnValues pairs = {
            {"Csoport", group->currentIndex() + 1},
            {"Nev", trimmedText(name)},
            {"Itj", trimmedText(itj)},
            {"Afa", typedNumber(vat->text())},
            {"Me", unit->currentText().toStdString()},
            {"Ft", typedNumber(amount->text())},
            {"Status", typedNumber(status->text())},
            {"ext_package", trimmedText(extPackage)},
            {"akcios_utod_id", trimmedText(successor)},
            {"nice_name", trimmedText(niceName)},
            {"comment", trimmedText(comment)},
            {"channels_package_id", channelPackage == 0 ? Value() : Value(channelPackage)},
            {"jellemzo_akcio_honap", typedNumber(months->text())},
            {"NavLineNatureIndicator", nav->currentText().toStdString()},
        };
        saved = saveRow("products", pairs, isNew ? std::string() : "id= " + NUMTEXT(id));
        if (saved)
            window.accept();
    });
    execForm(form, name);
    if (!saved)
        return;
    GRIDFILL(reg);
    // A new product selects row 0. An edited one selects its old row position, which holds that
    // product only if the refill left it there.
    selectGridRow(reg.grid, isNew ? 0 : row);
}

void ONCLICK_AKCIOK(Register &reg)
{
    const int row = selectedRow(reg.grid);
    double id = 0;
    if (row < 0 || !rowId(reg.grid, row, id)) {
        ui::MSGBOX("Válassz terméket");
        return;
    }
    // Passes the product's id together with the trimmed text of grid column 2.
    AKCIORECEPT(QString::fromStdString(NUMTEXT(id)), gridText(reg.grid, row, 2).trimmed());
}

// The filters of the product register below the grid.
void addFilters(Register &reg, Filters &filters)
{
    QDialog *w = reg.window.get();
    filters.status = new QCheckBox("Státusz", w);
    filters.status->setObjectName("checkBox_Status");
    QPushButton *reset = makeButton(w, "Bt_Reset", "X");
    filters.group = new QComboBox(w);
    filters.group->setObjectName("List_SelectGroupFilter");
    filters.group->addItem("Mind");
    filters.group->addItems(G.CIKKCSOP);
    // The status box, the reset button and the group list go into positions 2 to 4 of the search
    // row.
    reg.searchRow->insertWidget(2, filters.status);
    reg.searchRow->insertWidget(3, reset);
    reg.searchRow->insertWidget(4, filters.group);

    // A status or group change refills the grid, and the refill also saves the filters.
    QObject::connect(filters.status, &QCheckBox::toggled, w, [&reg] { GRIDFILL(reg); });
    QObject::connect(filters.group, &QComboBox::currentIndexChanged, w, [&reg] { GRIDFILL(reg); });
    QObject::connect(reset, &QPushButton::clicked, w, [&reg, &filters] {
        // The blockers stop each reset step from refilling on its own, so the grid is filled only
        // once at the end. The sort order is kept.
        const QSignalBlocker blockStatus(filters.status), blockSearch(reg.search), blockGroup(filters.group);
        filters.status->setChecked(true);
        reg.search->clear();
        filters.group->setCurrentIndex(0);
        QSettings prefs(QStringLiteral("Kelvos"), QStringLiteral("Kelvos"));
        prefs.setValue(kPrefSearch, QString());
        prefs.setValue(kPrefGroup, 1);
        GRIDFILL(reg);
    });
    reg.grid->horizontalHeader()->setSectionsClickable(true);
    QObject::connect(reg.grid->horizontalHeader(), &QHeaderView::sectionClicked, w, [&reg, &filters](int column) {
        // Header sections count from 0 while kSorts counts from 1. Clicking the first column
        // therefore sorts by id.
        filters.sort = column + 1;
        GRIDFILL(reg);
    });
}

// The remembered filters, overridden by the caller's group code; the status box always ticked.
void restoreFilters(Register &reg, Filters &filters, const QString &groupCode)
{
    QSettings prefs(QStringLiteral("Kelvos"), QStringLiteral("Kelvos"));
    // Creates the search key when it is missing, so that the value read later exists.
    if (!prefs.contains(kPrefSearch))
        prefs.setValue(kPrefSearch, QString());
    int group = prefs.value(kPrefGroup, 1).toInt();
    // A nonzero preset from the caller's code replaces the remembered group.
    if (const int preset = groupPositionOf(groupCode))
        group = preset;
    // A stored position outside the combo falls back to "Mind"; this needs the combo to be filled
    // already.
    if (group < 1 || group > filters.group->count())
        group = 1;
    const int sort = prefs.value(kPrefSort, kDefaultSort).toInt();
    // A stored sort outside 1..14 falls back to the default, so kSorts is never indexed out of
    // range.
    filters.sort = sort >= 1 && sort <= int(kSorts.size()) ? sort : kDefaultSort;

    // Blocked so that restoring does not fire refills; CIKK then fills the grid once.
    const QSignalBlocker blockStatus(filters.status), blockSearch(reg.search), blockGroup(filters.group);
    reg.search->setText(prefs.value(kPrefSearch).toString());
    filters.group->setCurrentIndex(group - 1);
    filters.status->setChecked(true);
}

}  // namespace

QStringList CIKK(const QString &groupCode)
{
    Filters filters;  // outlives the window, whose handlers read it
    Register reg;
    reg.windowName = "Cikk";
    reg.title = "Termékek";
    reg.table = "products";
    reg.columns = {{"Id", 60, Shown::Number},      {"Csoport", 100},       {"Név", 250},
                   {"Itj", 100},                   {"Áfa", 60, Shown::Number}, {"Me", 50},
                   {"B Ft", 80, Shown::Money},     {"Status", 55, Shown::Number}, {"Darab", 55, Shown::Number},
                   {"Utód ID", 55},                {"Szép neve", 150},     {"Megjegyzés", 150},
                   {"Ch.pk.id", 80, Shown::Number}, {"NavTipus", 80}};
    reg.searchCaption = "Keresés: ";
    reg.searchOnChange = true;
    // Column 3, "Név", holds the name.
    reg.nameColumn = 3;
    reg.references = {{"rates", "product_id", "díjtétel"},
                      {"akcios", "focikk", "saját receptsor"},
                      {"akcios", "cikk", "akciós csomag receptsora"}};
    reg.pickMissing = "Válassz terméket";
    // Three empty fields are returned when nothing is chosen.
    reg.result = {"", "", ""};
    // All 14 grid columns are picked into the result.
    for (int c = 0; c < 14; ++c)
        reg.pickColumns.push_back(c);
    reg.cells = productCells;
    // Runs on every refill: it reads the current filters, saves them and updates the title before
    // building the SQL.
    reg.query = [&reg, &filters] {
        const QString search = reg.search->text().trimmed();
        const int group = filters.group->currentIndex() + 1;
        rememberFilters(reg.search->text(), group, filters.sort);
        showSortTitle(reg, filters.sort);
        return GRIDFILL_CIKK(search, group, filters.status->isChecked(), filters.sort);
    };
    reg.edit = [&reg](int row) { CIKK_FORM(reg, row); };
    REGISTER_WINDOW(reg);
    addFilters(reg, filters);
    QPushButton *recipe = REGISTER_BUTTON(reg, reg.buttonRow1, 3, "Bt_Akciok", "Akciók");
    QObject::connect(recipe, &QPushButton::clicked, reg.window.get(), [&reg] { ONCLICK_AKCIOK(reg); });
    // Must come after addFilters, because it fills the controls that addFilters creates.
    restoreFilters(reg, filters, groupCode);

    // The first fill, made after the restored filters are in place.
    GRIDFILL(reg);
    selectGridRow(reg.grid, 0);
    ui::EXEC(*reg.window);
    return reg.result;
}

}  // namespace kelvos
