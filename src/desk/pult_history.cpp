// The recent subscribers of the user (Combo_history, table subs_searchhistories).
#include "desk/pult.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/pult_controls.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace kelvos {

namespace {

// Empty until setPultClock sets it; setting an empty function goes back to the system clock.
std::function<QDateTime()> g_clock;

QString nowText()
{
    // A date and time to the second, written into the searched and created columns.
    return pultNow().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The subscriber id of a recent list entry: the text before " - ".
QString entryId(const QString &entry)
{
    // "  123 - X; Y, Z 4" gives "123"; trimming removes the padding that COMBO_PARTHISTORY_FILLNEW
    // puts before short ids.
    return entry.section(QStringLiteral(" - "), 0, 0).trimmed();
}

void logFailure(const Result &r)
{
    pultLogError(QStringLiteral("Pult.PartHistoryNew()"), QString::fromStdString(r.errorText()));
}

}  // namespace

void setPultClock(std::function<QDateTime()> clock)
{
    g_clock = std::move(clock);
}

QDateTime pultNow()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

void PARTHISTORYNEW()
{
    PultControls *d = pultControls();
    // Nothing is recorded without a current subscriber, or when it is already the newest entry of
    // the list.
    if (!d || G.AKTPARTID.empty())
        return;
    const QString current = QString::fromStdString(G.AKTPARTID);
    if (d->Combo_history->count() > 0 && entryId(d->Combo_history->itemText(0)) == current)
        return;

    const std::string user = sqlQuote(G.AUSER.login);
    const std::string subId = sqlQuote(G.AKTPARTID);
    // Looks for the user's row of this subscriber, so each user and subscriber pair is stamped
    // again rather than added twice.
    Result found = SQL("SELECT id FROM subs_searchhistories WHERE subs_searchhistories.name=" + user
                       + " AND subs_searchhistories.sub_id=" + subId);
    if (found.NETERR())
        return logFailure(found);
    const std::string now = sqlQuote(nowText().toStdString());
    // A found row gets only a new searched time; a new row gets the same time as both created and
    // searched.
    Result written = found.LASTREC() > 0
                         ? SQL("UPDATE subs_searchhistories SET searched=" + now + " WHERE id="
                               + NUMTEXT(found.GETROW(1).num("id")))
                         : SQL("INSERT INTO subs_searchhistories (name, sub_id, created, searched) VALUES (" + user
                               + ", " + subId + ", " + now + ", " + now + ")");
    // On any failure the error is logged and the list keeps its old entries; only a successful
    // write refills it.
    if (written.NETERR())
        return logFailure(written);
    COMBO_PARTHISTORY_FILLNEW();
}

void COMBO_PARTHISTORY_FILLNEW()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    // Newest search first, with ties broken by the higher id, and at most 15 rows. The LEFT JOINs
    // keep entries whose subscriber, city or street row is gone, showing empty text in its place.
    Result r = SQL("SELECT h.sub_id AS Id, subs.name AS Nev, cities.name AS Varos, streets.name AS Utca, "
                   "subs.hsz AS Hsz FROM subs_searchhistories AS h "
                   "LEFT JOIN subs ON subs.id = h.sub_id LEFT JOIN cities ON cities.id = subs.city_id "
                   "LEFT JOIN streets ON streets.id = subs.street_id WHERE h.name="
                   + sqlQuote(G.AUSER.login) + " ORDER BY h.searched DESC, h.id DESC LIMIT 15");
    if (r.NETERR()) {
        pultLogError(QStringLiteral("Pult.Combo_PartHistory_FillNew()"), QString::fromStdString(r.errorText()));
        return;
    }
    // The combo's signals are blocked while it is cleared and refilled, so handlers tied to its
    // index see none of the in-between changes.
    const QSignalBlocker quiet(d->Combo_history);
    d->Combo_history->clear();
    for (long n = 1; n <= r.LASTREC(); ++n) {
        Row row = r.GETROW(n);
        // Ids of six digits widen the field rather than being cut.
        const QString id = QStringLiteral("%1").arg(QString::fromStdString(NUMTEXT(row.num("Id"))), 5);
        const auto text = [&row](const char *column) { return QString::fromStdString(row.text(column)); };
        d->Combo_history->addItem(id + " - " + text("Nev") + "; " + text("Varos") + ", " + text("Utca") + " "
                                  + text("Hsz"));
    }
    // The newest entry is made current, or none when the list is empty, while signals are still
    // blocked.
    d->Combo_history->setCurrentIndex(d->Combo_history->count() > 0 ? 0 : -1);
}

// Choosing an entry brings its subscriber up on the desk.
void ONCHANGE_COMBO_HISTORY(int index)
{
    PultControls *d = pultControls();
    // An index of -1 comes from a cleared or empty list and is ignored.
    if (!d || index < 0)
        return;
    PULTGOTOSUB(entryId(d->Combo_history->itemText(index)));
}

}  // namespace kelvos
