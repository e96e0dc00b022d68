// The window UjSzla ("Új számla készítése"): the invoice's lines in the grid
// Adatok, its header fields, the outage check and the save.
#include "invoicing/ujszamla.h"
#include "shell/navreportlock.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/befiz_accountpage.h"
#include "desk/folyoszla.h"
#include "invoicing/nyomtat_kepek.h"
#include "invoicing/szlament.h"
#include "invoicing/szlaujsor.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// The header texts of the grid Adatok, in the order cells() fills a line; kWidths gives each
// column's width by the same index, so both must keep the same count of 13.
const QStringList kColumns = {"Hely", "Id", "Termék neve", "Menny.", "B Egységár", "ÁFA", "Itj",
                              "Me", "T",  "Kezd", "Lejár", "Megjegyzés", "NavTipus"};
const int kWidths[] = {60, 60, 260, 100, 80, 50, 60, 50, 20, 80, 80, 150, 100};
// Indices into kColumns of the only cells the user may edit; quantity and price are parsed as
// numbers, code and unit are taken as text.
enum Column { ColQuantity = 3, ColPrice = 4, ColCode = 6, ColUnit = 7 };

// Used both for the button's first caption and to restore it after the report to the tax authority
// ends.
const QString kSaveCaption = QStringLiteral("SZÁMLA MENTÉSE");

// Closing is refused while the report to the tax authority runs.
class UjSzlaDialog final : public QDialog {
public:
    using QDialog::QDialog;
    // Escape and the window's close button both arrive here; while NAVREPORTREFUSESCLOSING()
    // returns true the call is dropped and the window stays open.
    void reject() override
    {
        if (!NAVREPORTREFUSESCLOSING())
            QDialog::reject();
    }
};

// The open window (it is modal: one at a time).
struct UjSzla {
    // The working copy of the invoice: grid edits change its lines at once, while the header
    // fields are read from the widgets only at save, by windowInvoice.
    UjSzamlaAdatok invoice;
    UjSzlaDialog *window = nullptr;
    QComboBox *fizmod = nullptr;
    QDateEdit *telj = nullptr, *szlaz = nullptr, *fizhat = nullptr;
    QLineEdit *duma = nullptr;
    QTableWidget *grid = nullptr;
    QLabel *vegFt = nullptr, *message = nullptr;
    QPushButton *save = nullptr;
    QCheckBox *check = nullptr;
    // True while code fills or rewrites cells, so the itemChanged handler ignores those changes
    // instead of feeding them back into the lines.
    bool filling = false;
};
// Points at the window's UjSzla only while ui::EXEC runs; SZLAVEGFT, SORTOROL and UJSOR do nothing
// while it is null.
UjSzla *g_open = nullptr;

QString numberText(double n)
{
    return QString::fromStdString(NUMTEXT(n));
}

// Blanks are taken as thousands separators and a comma as the decimal mark: "1 234,5" becomes
// "1234.5" and parses to 1234.5; text the C locale can't read gives nothing.
std::optional<double> parseNumber(QString text)
{
    text.remove(' ');
    text.replace(',', '.');
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional(value) : std::nullopt;
}

QStringList cells(const PreparedLine &l)
{
    return {l.location, l.itemId, l.name, numberText(l.quantity), numberText(l.unitPrice), numberText(l.vatRate),
            l.code, l.unit, l.origin, l.start, l.end, l.comment, l.nature};
}

// Rebuilds every row from invoice.lines, so a grid row index always equals its line's index; only
// the four editable columns keep the editable flag.
void fillGrid(UjSzla &w)
{
    w.filling = true;
    w.grid->setRowCount(int(w.invoice.lines.size()));
    for (int row = 0; row < w.grid->rowCount(); ++row) {
        const QStringList texts = cells(w.invoice.lines[size_t(row)]);
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            const bool editable = c == ColQuantity || c == ColPrice || c == ColCode || c == ColUnit;
            if (!editable)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == ColQuantity || c == ColPrice)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            w.grid->setItem(row, c, item);
        }
    }
    w.filling = false;
}

// An edited cell goes into its line: numbers parsed (a cell that is no number
// gets its previous value back), code and unit as typed.
void ONCHANGE_ADATOK(UjSzla &w, QTableWidgetItem *item)
{
    // A row past the end of lines has no line to write into and is ignored.
    if (w.filling || item->row() >= int(w.invoice.lines.size()))
        return;
    PreparedLine &line = w.invoice.lines[size_t(item->row())];
    const int column = item->column();
    if (column == ColQuantity || column == ColPrice) {
        double &target = column == ColQuantity ? line.quantity : line.unitPrice;
        if (const std::optional<double> value = parseNumber(item->text()))
            target = *value;
        // Rewriting the cell fires itemChanged again, which filling turns into a no-op. Example:
        // typing "abc" over a quantity of 2 leaves target at 2 and the cell shows 2's formatted
        // text again.
        w.filling = true;
        item->setText(numberText(target));
        w.filling = false;
    } else if (column == ColCode) {
        line.code = item->text().trimmed();
    } else if (column == ColUnit) {
        line.unit = item->text().trimmed();
    }
    SZLAVEGFT();
}

QGroupBox *headerFrame(UjSzla &w)
{
    auto *frame = new QGroupBox(QStringLiteral("Fejléc"));
    auto *grid = new QGridLayout(frame);
    w.fizmod = new QComboBox;
    w.fizmod->setObjectName("Fizmod");
    // The first payment method is preselected, as ujSzamlaNyitas sets it in the invoice.
    w.fizmod->addItems(G.FIZMODTOMB);
    w.fizmod->setCurrentIndex(0);
    auto date = [](const char *name) {
        auto *edit = new QDateEdit(QDate::currentDate());
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        return edit;
    };
    w.telj = date("TeljDatum");
    w.szlaz = date("SzlazDatum");
    w.fizhat = date("FizHat");
    w.duma = new QLineEdit;
    w.duma->setObjectName("SzlaDuma");
    // The 40-character limit of the remark is kept by the edit itself.
    w.duma->setMaxLength(40);
    grid->addWidget(new QLabel(QStringLiteral("Fizetési mód")), 0, 0);
    grid->addWidget(w.fizmod, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Teljesítés kelte")), 1, 0);
    grid->addWidget(w.telj, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Számla kelte")), 2, 0);
    grid->addWidget(w.szlaz, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Fizetési határidő")), 3, 0);
    grid->addWidget(w.fizhat, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Megjegyzés:")), 4, 0);
    grid->addWidget(w.duma, 4, 1);
    auto *logo = new QLabel;
    logo->setObjectName("Logo");
    logo->setPixmap(QPixmap(cegesLogoKep()).scaledToHeight(90, Qt::SmoothTransformation));
    // The logo spans all five header rows in the third column, aligned to the top right.
    grid->addWidget(logo, 0, 2, 5, 1, Qt::AlignRight | Qt::AlignTop);
    return frame;
}

QTableWidget *linesGrid(UjSzla &w)
{
    auto *grid = new QTableWidget(0, int(kColumns.size()));
    grid->setObjectName("Adatok");
    grid->setHorizontalHeaderLabels(kColumns);
    for (int c = 0; c < kColumns.size(); ++c)
        grid->setColumnWidth(c, kWidths[c]);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The lambda holds a reference to w, which lives in UJSZAMLA's frame for as long as the window
    // runs.
    QObject::connect(grid, &QTableWidget::itemChanged, grid, [&w](QTableWidgetItem *item) { ONCHANGE_ADATOK(w, item); });
    return grid;
}

QLabel *link(const QString &url)
{
    // The address is HTML-escaped both in the href and in the visible text; a click opens it in
    // the system's browser.
    auto *label = new QLabel("<a href=\"" + url.toHtmlEscaped() + "\">" + url.toHtmlEscaped() + "</a>");
    label->setOpenExternalLinks(true);
    return label;
}

// Collects the header fields into the invoice the save writes.
UjSzamlaAdatok windowInvoice(const UjSzla &w)
{
    // Copies the lines and call record ids of the working invoice, then overwrites the header
    // fields with the widgets' current values.
    UjSzamlaAdatok invoice = w.invoice;
    invoice.payment = w.fizmod->currentText();
    invoice.fulfilment = w.telj->date();
    invoice.issue = w.szlaz->date();
    invoice.due = w.fizhat->date();
    invoice.remark = w.duma->text();
    invoice.navChecked = w.check->isChecked();
    return invoice;
}

void ONCLICK_SZAMLAMENT(UjSzla &w)
{
    // The callback takes true while the report to the tax authority is being sent, disabling the
    // button with a sending caption, and false to enable it again with its normal caption.
    const SzamlaMentesEredmeny saved = SZLAMENT(windowInvoice(w), [&w](bool reporting) {
        w.save->setEnabled(!reporting);
        w.save->setText(reporting ? QStringLiteral("Küldés NAV-nak!") : kSaveCaption);
    });
    // An empty invoice number means the save did not go through; the window stays open for another
    // try.
    if (saved.number.isEmpty())
        return;
    // After a save the window closes, the open account is refreshed and the first row of its
    // invoice grid selected.
    w.window->accept();
    refreshOpenAccount();
    accountSelectRow(QStringLiteral("Grid_Szamla"), 0);
}

}  // namespace

double SZLAVEGFT()
{
    if (!g_open)
        return 0;
    const SzlaVegosszeg total = szlaVegosszeg(g_open->invoice.lines);
    g_open->vegFt->setText(QString::fromStdString(PICTURE(total.gross, G.FTPIC.toStdString())).trimmed());
    g_open->message->setText("ÁFA tartalom: " + numberText(total.vatContent) + " Ft");
    return total.vatContent;
}

void SORTOROL()
{
    if (!g_open)
        return;
    QTableWidget *grid = g_open->grid;
    const int row = grid->currentRow();
    // Needs both a valid current row and a selection, so nothing is deleted when the grid merely
    // has a current cell.
    if (row < 0 || row >= int(g_open->invoice.lines.size()) || grid->selectedItems().isEmpty())
        return;
    g_open->invoice.lines.erase(g_open->invoice.lines.begin() + row);
    fillGrid(*g_open);
    // Selection moves to the row above the deleted one, or stays on the first: deleting row 0 of
    // three selects the new row 0, deleting row 2 selects row 1.
    if (grid->rowCount() > 0)
        grid->selectRow(std::max(row - 1, 0));
    SZLAVEGFT();
}

void UJSOR()
{
    if (!g_open)
        return;
    // A cancelled choice adds nothing.
    const std::optional<PreparedLine> line = ujSorValasztas(g_open->invoice.subId);
    if (!line)
        return;
    g_open->invoice.lines.push_back(*line);
    fillGrid(*g_open);
    g_open->grid->selectRow(g_open->grid->rowCount() - 1);
    SZLAVEGFT();
    g_open->grid->setFocus();
}

void UJSZAMLA()
{
    UjSzamlaElutasitas refusal;
    std::optional<UjSzamlaAdatok> invoice = ujSzamlaNyitas(G.AKTPARTID, &refusal);
    // When the opening checks refuse the subscriber no window opens.
    if (!invoice)
        return;
    UjSzla w;
    w.invoice = std::move(*invoice);
    // The dialog and w both live in this frame; widgets put into layouts are owned by the dialog.
    UjSzlaDialog window;
    w.window = &window;
    window.setObjectName("UjSzla");
    window.setWindowTitle(QStringLiteral("Új számla készítése"));
    window.setModal(true);
    window.resize(1280, 720);
    auto *layout = new QVBoxLayout(&window);
    auto *heading = new QLabel(QStringLiteral("S z á m l a"));
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    font.setPointSize(font.pointSize() + 8);
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    layout->addWidget(headerFrame(w));
    w.grid = linesGrid(w);
    layout->addWidget(w.grid, 1);

    auto *totals = new QHBoxLayout;
    w.message = new QLabel;
    w.message->setObjectName("Label_Message");
    w.message->setStyleSheet(QStringLiteral("color: darkgreen;"));
    w.vegFt = new QLabel;
    w.vegFt->setObjectName("VegFt");
    totals->addWidget(w.message);
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("Bruttó")));
    totals->addWidget(w.vegFt);
    totals->addWidget(new QLabel(QStringLiteral("Forint")));
    layout->addLayout(totals);

    const QString site = outageSiteAddress();
    layout->addWidget(link(site));
    layout->addWidget(link(taxAuthoritySiteAddress() + "/nav/uzemszunet"));
    w.check = new QCheckBox("Igen, ellenőriztem a " + site
                            + " oldalt és a NAV oldalán, hogy nincs-e üzemszünet!");
    w.check->setObjectName("Check_VaneNav");
    layout->addWidget(w.check);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QObject::connect(button("UjSorGomb", QStringLiteral("Új sor")), &QPushButton::clicked, &window, UJSOR);
    QObject::connect(button("Torolgomb", QStringLiteral("Sor törlése")), &QPushButton::clicked, &window, SORTOROL);
    w.save = button("SzamlaMentGomb", kSaveCaption);
    // Save stays disabled until the outage check box is ticked, and unticking disables it again.
    w.save->setEnabled(false);
    QObject::connect(w.save, &QPushButton::clicked, &window, [&w] { ONCLICK_SZAMLAMENT(w); });
    QObject::connect(w.check, &QCheckBox::toggled, w.save, [&w](bool on) { w.save->setEnabled(on); });
    layout->addLayout(buttons);

    fillGrid(w);
    // Set only after the grid is filled so the first SZLAVEGFT shows the opening totals; cleared
    // once EXEC returns, before w and the window go out of scope.
    g_open = &w;
    SZLAVEGFT();
    ui::EXEC(window);
    g_open = nullptr;
}

}  // namespace kelvos
