// Page "ÚJ hibajegyek": the subscriber's tickets in the ticketing database,
// the links to the ticketing web site and to the network administration page.
#include "desk/pult.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/pult_controls.h"
#include "platform/office.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTableWidget>

namespace kelvos {

namespace {

// The current subscriber's id as digits ("" when there is none).
std::string currentSubDigits()
{
    // The id is trimmed and parsed as a whole number, and only a positive value comes back,
    // re-printed by std::to_string. So " 0042 " gives "42", while "", "0", "-5" or "12a" give an
    // empty string. Callers paste the result straight into SQL text and URLs, so only digits reach
    // them.
    const QString id = QString::fromStdString(G.AKTPARTID).trimmed();
    bool number = false;
    const long long n = id.toLongLong(&number);
    return number && n > 0 ? std::to_string(n) : std::string();
}

QString webServer()
{
    // G.LDEV picks the test ticketing server; otherwise the live one is used.
    return G.LDEV ? G.CTICKETINGWEBTESTSERVER : G.CTICKETINGWEBSERVER;
}

QString orDefault(const QString &value, const QString &fallback)
{
    // Both the check and the returned value use the trimmed text, so a value of only spaces counts
    // as empty and the fallback is returned instead.
    return value.trimmed().isEmpty() ? fallback : value.trimmed();
}

QString cell(Row &row, const char *column, int width = -1)
{
    // The field is converted to text and trimmed. A negative width keeps the whole text; otherwise
    // at most width characters are kept from the left, so width 16 keeps the first 16 characters
    // of a longer value.
    const QString text = QString::fromStdString(trim(AUTOCONVERT(row.FIELDGET(column))));
    return width < 0 ? text : text.left(width);
}

}  // namespace

void openPultLink(const QString &url)
{
    // Every link on this page, ticket or network page alike, is opened through
    // office::openDocument here.
    office::openDocument(url);
}

void GRIDFILL_TICKETS()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    QTableWidget *grid = d->GridTickets;
    // The grid is emptied first, so with no subscriber or a failed query it shows no rows left
    // from a previous subscriber.
    grid->setRowCount(0);
    const std::string subId = currentSubDigits();
    if (subId.empty())
        return;
    // The service joins give one row per ticket and service; GROUP BY tickets.id folds them back
    // to one row per ticket, with group_concat joining the service names into one cell. Newest ids
    // come first, at most 100.
    Result r = SQL_TICKET(
        "SELECT tickets.id AS id, tickets.name AS TicketName, queues.name AS QueueName, owner.name AS OwnerName, "
        "opener.name AS OpenerName, ticket_states.name AS StateName, tickets.create_time AS CreateTime, "
        "tickets.close_time AS CloseTime, group_concat(services.name) AS Services "
        "FROM tickets "
        "LEFT JOIN users AS owner ON owner.id = tickets.owner_id "
        "LEFT JOIN users AS opener ON opener.id = tickets.opener_id "
        "LEFT JOIN queues ON queues.id = tickets.queue_id "
        "LEFT JOIN ticket_states ON ticket_states.id = tickets.ticket_state_id "
        "LEFT JOIN tickets_services ON tickets_services.ticket_id = tickets.id "
        "LEFT JOIN services ON services.id = tickets_services.service_id "
        "WHERE tickets.customer_id=" + subId + " GROUP BY tickets.id HAVING id is not null "
        "ORDER BY tickets.id DESC LIMIT 100 ");
    // On a network error the message is logged and the grid stays empty.
    if (r.NETERR())
        return pultLogError(QStringLiteral("Pult.GridFill_Tickets()"), QString::fromStdString(r.errorText()));
    // Result rows are numbered from 1 and grid rows from 0, hence the n - 1 below.
    grid->setRowCount(int(r.LASTREC()));
    for (int n = 1; n <= r.LASTREC(); ++n) {
        Row row = r.GETROW(n);
        // This list fixes the grid's column order. The id must stay in column 0, because
        // ONCLICK_TICKETMEGNYITAS reads it from there; both times are cut to 16 characters.
        const QStringList cells{cell(row, "id"),        cell(row, "TicketName"), cell(row, "OwnerName"),
                                cell(row, "OpenerName"), cell(row, "StateName"), cell(row, "QueueName"),
                                cell(row, "Services"),   cell(row, "CreateTime", 16), cell(row, "CloseTime", 16)};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(n - 1, c, new QTableWidgetItem(cells[c]));
    }
}

// "<- Ticket megnyitás" and a double click on a ticket.
void ONCLICK_TICKETMEGNYITAS()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    // currentRow() is -1 when no row is current. Column 0 holds the ticket id written by
    // GRIDFILL_TICKETS.
    const int row = d->GridTickets->currentRow();
    const QTableWidgetItem *id = row >= 0 ? d->GridTickets->item(row, 0) : nullptr;
    if (!id || id->text().trimmed().isEmpty()) {
        ui::MSGBOX(QStringLiteral("Előbb válassz hibajegyet!"));
        return;
    }
    // URL = server + edit folder + ticket id, where CTICKETINGEDITDIR is used unless it is blank,
    // and CTICKETEDITDIR otherwise.
    openPultLink(webServer() + orDefault(G.CTICKETINGEDITDIR, G.CTICKETEDITDIR) + id->text().trimmed());
}

// "Előfiz.hibajegy old.": the subscriber's page of the ticketing site.
void ONCLICK_ELOFIZHIBAJEGYOLD()
{
    const std::string subId = currentSubDigits();
    if (subId.empty()) {
        ui::MSGBOX(QStringLiteral("Válaszd ki az ügyfelet!"), QStringLiteral("!"));
        return;
    }
    // URL = server + index folder (CTICKETINGINDEXDIR, or CTICKETINDEXDIR when blank) + subscriber
    // id.
    openPultLink(webServer() + orDefault(G.CTICKETINGINDEXDIR, G.CTICKETINDEXDIR) + QString::fromStdString(subId));
}

void fillZozEradoLocations()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    QComboBox *combo = d->Combo_SzolgHelyZozEradohoz;
    // The blocker keeps clear, addItem and setCurrentIndex from emitting the combo's signals while
    // the list is rebuilt.
    const QSignalBlocker quiet(combo);
    combo->clear();
    // Index 0 is a prompt with no item data; the change handler ignores it.
    combo->addItem(QStringLiteral("- Kérem válasszon! -"));
    const std::string subId = currentSubDigits();
    if (subId.empty())
        return;
    Result r = SQL("SELECT provs.id AS Id, provs.provname AS ProvName, cities.name AS Varos, streets.name AS Utca, "
                   "provs.hsz AS Hsz FROM provlocations AS provs LEFT JOIN cities ON cities.id = provs.city_id "
                   "LEFT JOIN streets ON streets.id = provs.street_id WHERE provs.sub_id=" + subId
                   + " ORDER BY provs.id");
    if (r.NETERR())
        return pultLogError(QStringLiteral("Pult.ZozErado"), QString::fromStdString(r.errorText()));
    for (int n = 1; n <= r.LASTREC(); ++n) {
        Row row = r.GETROW(n);
        const long long id = static_cast<long long>(row.num("Id"));
        // The id is padded to six digits with zeros, so 42 shows as "000042 - …", and it is stored
        // as the item's data for the change handler to read.
        combo->addItem(QStringLiteral("%1").arg(id, 6, 10, QChar('0')) + " - " + cell(row, "ProvName") + " "
                           + cell(row, "Varos") + ", " + cell(row, "Utca") + " " + cell(row, "Hsz"),
                       id);
    }
    // The prompt is selected again after the refill.
    combo->setCurrentIndex(0);
}

// Choosing a location opens its network administration page.
void ONCHANGE_COMBO_SZOLGHELYZOZERADOHOZ(int index)
{
    PultControls *d = pultControls();
    // index <= 0 covers both the prompt and -1, which a combo reports when it has no current item.
    if (!d || index <= 0)
        return;
    const long long id = d->Combo_SzolgHelyZozEradohoz->itemData(index).toLongLong();
    openPultLink(G.CZOZERADOURL + "?by_prov_id=" + QString::number(id));
}

}  // namespace kelvos
