// The settlement grids of batch invoicing, selecting and unselecting a
// settlement, the period text and the window's opening checks.
#include "invoicing/csopszla.h"

#include "data/sqlfunc.h"
#include "platform/http.h"

namespace kelvos {

namespace {

// Fields are 1-based. Each is turned to text by AUTOCONVERT and trimmed. Only the first `columns`
// fields are read, so any further query columns are dropped.
QStringList rowTexts(Row row, int columns)
{
    QStringList texts;
    for (int i = 1; i <= columns; ++i)
        texts << QString::fromStdString(AUTOCONVERT(row.FIELDGET(i))).trimmed();
    return texts;
}

// Rows run from 1 to LASTREC; an empty result gives an empty vector.
std::vector<QStringList> allRows(Result &r, int columns)
{
    std::vector<QStringList> rows;
    for (long i = 1; i <= r.LASTREC(); ++i)
        rows.push_back(rowTexts(r.GETROW(i), columns));
    return rows;
}

// The "=====" row and the "Össz.:" row with totals under the given columns.
void addSummary(CsopSzlaRacs &grid, int nameColumn, const std::vector<int> &summed)
{
    // Both rows start with one empty cell per caption. The sums cover only the rows already in the
    // grid, so this must run after the data rows are filled. A cell that is not a number counts as
    // 0; for example, Előfiz. cells "12" and "30" give "42".
    QStringList line, total;
    for (int i = 0; i < grid.columns.size(); ++i) {
        line << QString();
        total << QString();
    }
    line[nameColumn] = QStringLiteral("=====");
    total[nameColumn] = QStringLiteral("Össz.:");
    for (int column : summed) {
        long long sum = 0;
        for (const QStringList &row : grid.rows)
            sum += row.value(column).toLongLong();
        total[column] = QString::number(sum);
    }
    grid.rows.push_back(line);
    grid.rows.push_back(total);
}

// Settlements offered for the period, with the counts a run row records.
std::string sourceStatement(const CsopSzlaIdoszak &p, const QString &prefix, long long cityId)
{
    // Aktiv_db (the GROUP BY count) counts only active subscribers of this cycle that have a
    // provision location with a valid fee item. The A/M/S/L subqueries count every subscriber of
    // the settlement, in any cycle. NOT EXISTS drops settlements that already have a run row of
    // any status for the period. A cityId of 0 adds no id filter.
    const std::string cycle = sqlQuote(p.cycle.toStdString());
    std::string filter;
    // The prefix is escaped first and "%" is appended afterwards, so typed wildcards match
    // literally while the match stays a prefix match: "Kis_" gives LIKE 'Kis\_%'.
    if (!prefix.trimmed().isEmpty())
        filter += " AND cities.name LIKE " + sqlQuote(sqlLikeEscape(prefix.trimmed().toStdString()) + "%");
    if (cityId)
        filter += " AND cities.id=" + std::to_string(cityId);
    return "SELECT cities.id, cities.name, cities.irsz, COUNT(*) AS Aktiv_db,"
           " (SELECT COUNT(*) FROM subs x WHERE x.city_id=cities.id AND x.aktiv='A') AS A,"
           " (SELECT COUNT(*) FROM subs x WHERE x.city_id=cities.id AND x.aktiv='M') AS M,"
           " (SELECT COUNT(*) FROM subs x WHERE x.city_id=cities.id AND x.aktiv='S') AS S,"
           " (SELECT COUNT(*) FROM subs x WHERE x.city_id=cities.id AND x.aktiv='L') AS L, "
           + cycle
           + " AS Ciklus FROM subs INNER JOIN cities ON cities.id=subs.city_id"
             " WHERE subs.aktiv='A' AND subs.billing_cycle="
           + cycle
           + " AND EXISTS (SELECT 1 FROM provlocations pl WHERE pl.sub_id=subs.id"
             " AND F_hany_aktiv_dijtetele_van_provnak(pl.id)>0)"
             " AND NOT EXISTS (SELECT 1 FROM cities_for_invoices r WHERE r.city_id=cities.id AND "
           + runPeriodCondition(p, "r") + ")" + filter + " GROUP BY cities.id ORDER BY cities.name, cities.irsz";
}

}  // namespace

std::string sqlLikeEscape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// The year is compared as quoted text. The month is cast to a number, so a stored "03" and a
// stored "3" both match month 3.
std::string runPeriodCondition(const CsopSzlaIdoszak &p, const std::string &alias)
{
    return alias + ".year=" + sqlQuote(std::to_string(p.year)) + " AND CAST(" + alias
           + ".month AS UNSIGNED)=" + std::to_string(p.month) + " AND " + alias
           + ".billing_cycle=" + sqlQuote(p.cycle.toStdString());
}

CsopSzlaRacs GRID_FILL_CITIESSRC(const CsopSzlaIdoszak &period, const QString &namePrefix)
{
    CsopSzlaRacs grid;
    grid.columns = {"id", "Település", "Irsz.", "Aktív", "Aktiv", "megszűnt", "Szüneteltet", "Letiltott", "Ciklus"};
    // The nine captions follow sourceStatement's select order: id, name, irsz, Aktiv_db, A, M, S,
    // L, cycle.
    Result r = SQL(sourceStatement(period, namePrefix, 0));
    grid.rows = allRows(r, grid.columns.size());
    return grid;
}

CsopSzlaRacs GRID_FILL_CITIESSELECTED(const CsopSzlaIdoszak &period)
{
    CsopSzlaRacs grid;
    grid.columns = {"id", "CityId", "Település", "Irsz.", "Előfiz.", "Ciklus"};
    Result r = SQL("SELECT r.id, r.city_id, cities.name, cities.irsz, r.count_subs, r.billing_cycle"
                   " FROM cities_for_invoices r INNER JOIN cities ON cities.id=r.city_id WHERE r.status=0 AND "
                   + runPeriodCondition(period, "r") + " ORDER BY cities.name, cities.irsz, r.id");
    grid.rows = allRows(r, grid.columns.size());
    // "=====" and "Össz.:" go under Település (column 2), and only Előfiz. (column 4) is summed.
    addSummary(grid, 2, {4});
    return grid;
}

CsopSzlaRacs GRID_FILL_CITIESFINISH(const CsopSzlaIdoszak &period)
{
    CsopSzlaRacs grid;
    grid.columns = {"id", "Település", "Irsz.", "Előfiz.", "Szla.", "Hibás szla.", "Ciklus"};
    Result r = SQL("SELECT r.id, cities.name, cities.irsz, r.count_subs, r.count_invoices, r.count_invoice_errors,"
                   " r.billing_cycle FROM cities_for_invoices r INNER JOIN cities ON cities.id=r.city_id"
                   " WHERE r.status=1 AND IFNULL(r.jovairtak,'')='' AND IFNULL(r.szamlak,'')='' AND "
                   + runPeriodCondition(period, "r") + " ORDER BY cities.name, cities.irsz, r.id");
    grid.rows = allRows(r, grid.columns.size());
    // Group rows (jovairtak or szamlak set) are left out by the query. The Előfiz., Szla. and
    // Hibás szla. columns are totalled.
    addSummary(grid, 1, {3, 4, 5});
    return grid;
}

bool csopSzlaTelepulesValaszt(const CsopSzlaIdoszak &period, long long cityId)
{
    // The source row is read again here, so a settlement selected meanwhile
    // on another workstation is not offered twice.
    Result r = SQL(sourceStatement(period, QString(), cityId));
    // Exactly one row is expected. No row means the settlement is already selected or invoiced for
    // the period, or has no billable subscriber.
    if (r.NETERR() || r.LASTREC() != 1)
        return false;
    // n(0) is the city id, n(3) the billable count stored as count_subs, and n(4) to n(7) the A,
    // M, S and L counts.
    const QStringList row = rowTexts(r.GETROW(1), 9);
    const auto n = [&](int i) { return row[i].toStdString(); };
    // The month is stored zero-padded, e.g. 3 becomes "03"; the CAST in runPeriodCondition still
    // matches it.
    const std::string month = (period.month < 10 ? "0" : "") + std::to_string(period.month);
    // INSERT ... SELECT with NOT EXISTS checks again within the insert itself. A run row written
    // since the read above therefore yields zero inserted rows instead of a second row.
    Result ins = SQL("INSERT INTO cities_for_invoices (`city_id`, `year`, `month`, `count_subs`, `count_invoices`, "
                     "`count_invoice_errors`, `status`, `count_status_A`, `count_status_M`, `count_status_S`, "
                     "`count_status_L`, `created`, `billing_cycle` ) SELECT "
                     + n(0) + "," + sqlQuote(std::to_string(period.year)) + "," + sqlQuote(month) + "," + n(3)
                     + ",0,0,0," + n(4) + "," + n(5) + "," + n(6) + "," + n(7) + ",NOW()," + sqlQuote(period.cycle.toStdString())
                     + " FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM cities_for_invoices r WHERE r.city_id=" + n(0)
                     + " AND " + runPeriodCondition(period, "r") + ")");
    // Success means exactly one row was inserted; a database error or a row already present gives
    // false.
    return !ins.NETERR() && ins.affectedRows() == 1;
}

bool csopSzlaTelepulesVissza(long long runId)
{
    // Only rows still waiting (status 0) can be removed; a started or finished run row is kept and
    // false is returned.
    Result r = SQL("DELETE FROM cities_for_invoices WHERE id=" + std::to_string(runId) + " AND status=0");
    return !r.NETERR() && r.affectedRows() == 1;
}

QString SETVIDOSZAK(int month)
{
    static const char *const names[] = {"Január", "Február", "Március", "Április", "Május", "Június",
                                        "Július", "Augusztus", "Szeptember", "Október", "November", "December"};
    // A month outside 1–12 gives an empty text instead of indexing past the table.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

CsopSzlaNyitasiEllenorzes csopSzlaNyitasiEllenorzes()
{
    CsopSzlaNyitasiEllenorzes found;
    found.sslMissing = !http::tlsAvailable();
    // HAVING on the computed alias keeps only active subscribers with zero valid fee items, and
    // the row count is the result.
    Result r = SQL("SELECT sub.id, F_hany_aktiv_dijtetele_van_subnak(sub.id) AS DijtetelekSzama FROM subs AS sub "
                   "WHERE sub.aktiv = \"A\" HAVING DijtetelekSzama=0");
    found.subsWithoutFeeItems = int(r.LASTREC());
    Result u = SQL("SELECT id FROM subs WHERE subs.aktiv=\"U\"");
    found.newSubs = int(u.LASTREC());
    return found;
}

}  // namespace kelvos
