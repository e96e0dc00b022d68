// The data sheet's phone book. The operator's own numbers are shown first
// (green, maintained by the telephone service, not editable here); the
// ticketing database's numbers are added, changed and deleted from the boxes.
#include "desk/phonebook.h"

#include "desk/adatlap.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/pult.h"
#include "desk/pult_controls.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvos {

namespace {

// Background of the operator's rows, applied to the id, number, name and date columns only.
constexpr RowColour kOperatorNumber{220, 255, 220};
// Put in the name column of operator rows. selectedId and ONCHANGE_PHONEGRID use it to tell those
// rows apart.
const QString kOperatorMark = QStringLiteral("* U.Net tel.");
// Must match the order of the headers given in buildPhoneBook.
enum Column { ColId, ColNumber, ColName, ColDate, ColNote, ColFull };

// Looks a control up by object name under the desk window, and gives null when there is none. The
// helpers below use the result without a null check.
template <class T>
T *phoneCtl(const char *name)
{
    QWidget *w = PULTABLAK();
    return w ? w->findChild<T *>(name) : nullptr;
}
QTableWidget *grid() { return phoneCtl<QTableWidget>("Grid_PhoneBook"); }
QLineEdit *box(const char *name) { return phoneCtl<QLineEdit>(name); }

const char *const kBoxes[] = {"Text_PhoneCountry", "Text_PhoneArea", "Text_PhoneNumber", "Text_PhoneName"};

void showEditing(bool visible)
{
    for (const char *name : kBoxes)
        box(name)->setVisible(visible);
    for (const char *name : {"Label_PhoneNumber", "Label_PhoneName"})
        phoneCtl<QLabel>(name)->setVisible(visible);
    phoneCtl<QPushButton>("Bt_PhoneMent")->setVisible(visible);
    phoneCtl<QPushButton>("Bt_PhoneTorol")->setVisible(visible);
}

void clearBoxes()
{
    for (const char *name : kBoxes)
        box(name)->clear();
}

// A date or date-time as year.month.day followed by a dot; "" without one.
QString dottedDate(const Value &value)
{
    // Takes the first 10 characters, turns dashes into dots and adds a final dot. An empty value
    // stays empty.
    const QString text = QString::fromStdString(trim(AUTOCONVERT(value))).left(10);
    return text.isEmpty() ? text : QString(text).replace(QLatin1Char('-'), QLatin1Char('.')) + ".";
}

QString text(const Row &row, const char *column)
{
    return QString::fromStdString(trim(AUTOCONVERT(row.FIELDGET(column))));
}

void addRow(QTableWidget *g, const QStringList &cells)
{
    const int r = g->rowCount();
    g->insertRow(r);
    for (int c = 0; c < cells.size(); ++c)
        g->setItem(r, c, new QTableWidgetItem(cells[c]));
}

void addOperatorNumbers(QTableWidget *g, long long subId)
{
    Result r = SQL("SELECT id,telszam, beszerelve, netfone_package FROM phones WHERE sub_id=" + std::to_string(subId)
                   + " AND status > 0 ORDER BY beszerelve DESC");
    if (r.NETERR())
        return pultLogError(QStringLiteral("Pult.Adatlap_fill()"), QString::fromStdString(r.errorText()));
    for (long n = 1; n <= r.LASTREC(); ++n) {
        const Row row = r.GETROW(n);
        const QString number = text(row, "telszam");
        // `telszam` is split as 2+3+3 digits. For example, "201112222" shows as "  20/111-222",
        // and the full number is "+36201112222".
        addRow(g, {text(row, "id"), "  " + number.mid(0, 2) + "/" + number.mid(2, 3) + "-" + number.mid(5, 3),
                   kOperatorMark, dottedDate(row.FIELDGET("beszerelve")), text(row, "netfone_package"),
                   "+36" + number});
        for (int c = ColId; c <= ColDate; ++c)
            g->item(g->rowCount() - 1, c)->setBackground(QColor(kOperatorNumber.r, kOperatorNumber.g, kOperatorNumber.b));
    }
}

void addTicketingNumbers(QTableWidget *g, long long subId)
{
    // Newest call first, then newest entry. The note column stays empty, and the number shown is
    // formatted from the stored text.
    Result r = SQL_TICKET("SELECT * FROM phonebooks WHERE customer_id=" + std::to_string(subId)
                          + " ORDER BY lastcall DESC, date DESC");
    if (r.NETERR())
        return pultLogError(QStringLiteral("Pult.Adatlap_fill()"), QString::fromStdString(r.errorText()));
    for (long n = 1; n <= r.LASTREC(); ++n) {
        const Row row = r.GETROW(n);
        const QString phone = text(row, "phone");
        addRow(g, {text(row, "id"), "  " + phoneBookNumber(phone), text(row, "Name"), dottedDate(row.FIELDGET("date")),
                   QString(), phone});
    }
}

// The id of the selected row, 0 when none is selected.
long long selectedId()
{
    // The current row can exist with nothing selected, so an item of that row must also be among
    // the selected ones.
    QTableWidget *g = grid();
    const int row = g->currentRow();
    const QList<QTableWidgetItem *> selected = g->selectedItems();
    const bool isSelected = std::any_of(selected.begin(), selected.end(), [row](auto *i) { return i->row() == row; });
    if (row < 0 || !isSelected || !g->item(row, ColId))
        return 0;
    // An operator's number is a row of `phones`, never one of the phone book.
    if (g->item(row, ColName)->text() == kOperatorMark)
        return 0;
    return g->item(row, ColId)->text().trimmed().toLongLong();
}

long long currentSubId()
{
    return QString::fromStdString(G.AKTPARTID).trimmed().toLongLong();
}

bool newEntryMode()
{
    // The "Új telefon" button is hidden only by ONCLICK_INSERTPHONE. Filling, choosing a phone
    // book row and saving show it again, which ends new-entry mode.
    return phoneCtl<QPushButton>("Bt_UjTelefonKonyv")->isHidden();
}

QLineEdit *newBox(QWidget *parent, const char *name, int width)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    if (width > 0)
        b->setMaximumWidth(width);
    return b;
}

QPushButton *newButton(QWidget *parent, const char *name, const QString &caption, void (*action)())
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    QObject::connect(b, &QPushButton::clicked, b, action);
    return b;
}

}  // namespace

// "+3620123456" (11 characters) gives "20/123-456", and "+36123456789" (12) gives "12/345-67-89".
// Other country codes come back unchanged, and a number without '+' gets the "HIBÁS: " prefix.
QString phoneBookNumber(const QString &phone)
{
    if (!phone.startsWith(QLatin1Char('+')))
        return QStringLiteral("HIBÁS: ") + phone;
    if (phone.startsWith(QStringLiteral("+36")) && phone.size() == 11)
        return phone.mid(3, 2) + "/" + phone.mid(5, 3) + "-" + phone.mid(8, 3);
    if (phone.startsWith(QStringLiteral("+36")) && phone.size() > 11)
        return phone.mid(3, 2) + "/" + phone.mid(5, 3) + "-" + phone.mid(8, 2) + "-" + phone.mid(10, 2);
    return phone;
}

QWidget *buildPhoneBook(QWidget *page)
{
    auto *area = new QWidget(page);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *g = new QTableWidget(area);
    g->setObjectName("Grid_PhoneBook");
    setupGrid(g, {"#id", "Telefon./Email", "Név", "Dátum", "Megj", "Teljes telefonszám"}, {5, 110, 130, 100, 250, 250});
    g->setColumnHidden(ColId, true);
    // Choosing a row copies it into the boxes and sets which editing controls are visible.
    QObject::connect(g, &QTableWidget::itemSelectionChanged, g, ONCHANGE_PHONEGRID);
    layout->addWidget(g, 1);

    auto *boxes = new QHBoxLayout;
    auto *numberLabel = new QLabel(QStringLiteral("Telefonszám: +"), area);
    numberLabel->setObjectName("Label_PhoneNumber");
    boxes->addWidget(numberLabel);
    boxes->addWidget(newBox(area, "Text_PhoneCountry", 40));
    boxes->addWidget(newBox(area, "Text_PhoneArea", 40));
    boxes->addWidget(newBox(area, "Text_PhoneNumber", 110));
    auto *nameLabel = new QLabel(QStringLiteral("Név:"), area);
    nameLabel->setObjectName("Label_PhoneName");
    boxes->addWidget(nameLabel);
    boxes->addWidget(newBox(area, "Text_PhoneName", 0), 1);
    boxes->addWidget(newButton(area, "Bt_PhoneMent", QStringLiteral("Ment"), ONCLICK_SAVEPHONENUMBER));
    boxes->addWidget(newButton(area, "Bt_PhoneTorol", QStringLiteral("Töröl"), ONCLICK_DELETEPHONENUMBER));
    boxes->addWidget(newButton(area, "Bt_UjTelefonKonyv", QStringLiteral("Új telefon"), ONCLICK_INSERTPHONE));
    layout->addLayout(boxes);
    return area;
}

void fillPhoneBook(long long subId)
{
    QTableWidget *g = grid();
    if (!g)
        return;
    {
        // Signals are blocked while the grid is rebuilt, so ONCHANGE_PHONEGRID does not run for
        // each row added.
        const QSignalBlocker quiet(g);
        g->setRowCount(0);
        clearBoxes();
        if (subId > 0) {
            addOperatorNumbers(g, subId);
            addTicketingNumbers(g, subId);
        }
    }
    phoneCtl<QPushButton>("Bt_UjTelefonKonyv")->show();
    if (g->rowCount() > 0)
        g->selectRow(0);
    // Called directly because signals were blocked. With an empty grid it returns at once, so the
    // boxes stay cleared.
    ONCHANGE_PHONEGRID();
}

void ONCHANGE_PHONEGRID()
{
    QTableWidget *g = grid();
    if (!g)
        return;
    const int row = g->currentRow();
    if (row < 0 || !g->item(row, ColFull))
        return;
    const QString full = g->item(row, ColFull)->text().trimmed();
    // Splits the full number as '+', two country digits, two area digits, then the rest. For
    // example, "+36201112222" gives "36", "20" and "1112222".
    box("Text_PhoneCountry")->setText(full.mid(1, 2));
    box("Text_PhoneArea")->setText(full.mid(3, 2));
    box("Text_PhoneNumber")->setText(full.mid(5));
    box("Text_PhoneName")->setText(g->item(row, ColName)->text());
    // The operator's numbers are maintained with the telephone service.
    const bool operatorNumber = g->item(row, ColName)->text() == kOperatorMark;
    showEditing(!operatorNumber);
    if (!operatorNumber)
        phoneCtl<QPushButton>("Bt_UjTelefonKonyv")->show();
}

void ONCLICK_INSERTPHONE()
{
    if (!grid())
        return;
    clearBoxes();
    // Hiding the button is what newEntryMode reads, so the next save inserts a row.
    phoneCtl<QPushButton>("Bt_UjTelefonKonyv")->hide();
    showEditing(true);
    box("Text_PhoneCountry")->setText(QStringLiteral("36"));
    box("Text_PhoneArea")->setFocus();
}

void ONCLICK_SAVEPHONENUMBER()
{
    if (!grid())
        return;
    const QString phone = "+" + box("Text_PhoneCountry")->text().trimmed() + box("Text_PhoneArea")->text().trimmed()
                          + box("Text_PhoneNumber")->text().trimmed();
    static const QRegularExpression allowed(QStringLiteral("^[+0-9]*$"));
    // The joined number must have at least 11 characters and only '+' and digits. For example,
    // "36" + "20" + "1112222" gives "+36201112222", 12 characters, which is accepted.
    if (phone.size() < 11 || !allowed.match(phone).hasMatch()) {
        ui::MSGBOX(QStringLiteral("NINCS MENTVE!\nHibás a megadott telefonszám túl rövid vagy érvénytelen "
                                  "karaktereket tartalmaz!\nA telefonszám csak számokat tartalmazhat!"),
                   QStringLiteral("NINCS MENTVE!!"));
        return;
    }
    const std::string number = sqlQuote(phone.toStdString());
    const std::string name = sqlQuote(box("Text_PhoneName")->text().trimmed().toStdString());
    Result r;
    // In new-entry mode a row is inserted for the current subscriber. Otherwise only a selected
    // phone book row is updated, and an operator row or no selection writes nothing.
    if (newEntryMode()) {
        r = SQL_TICKET("INSERT INTO phonebooks (customer_id, phone, Name, date) VALUES ("
                       + std::to_string(currentSubId()) + ", " + number + ", " + name + ", NOW() )");
    } else if (const long long id = selectedId(); id > 0) {
        r = SQL_TICKET("UPDATE phonebooks SET phone=" + number + ", Name=" + name + " WHERE id=" + std::to_string(id));
    }
    if (r.NETERR())
        pultLogError(QStringLiteral("Pult.Adatlap_fill()"), QString::fromStdString(r.errorText()));
    phoneCtl<QPushButton>("Bt_UjTelefonKonyv")->show();
    // Reloads the data sheet after the save, whether or not the write succeeded.
    ADATLAP_FILL();
}

void ONCLICK_DELETEPHONENUMBER()
{
    if (!grid())
        return;
    // Operator rows and an empty selection both give 0, so only phone book rows can be deleted.
    if (const long long id = selectedId(); id > 0) {
        if (ui::QUESTION(QStringLiteral("Valóban törölni szeretnéd a telefonszámot?"), QStringLiteral("Kérdés:"))) {
            Result r = SQL_TICKET("DELETE FROM phonebooks WHERE id=" + std::to_string(id));
            if (r.NETERR())
                pultLogError(QStringLiteral("Pult.Adatlap_fill()"), QString::fromStdString(r.errorText()));
        }
    } else {
        ui::MSGBOX(QStringLiteral("Kérlek válassz telefonszámot!"));
    }
    ADATLAP_FILL();
}

}  // namespace kelvos
