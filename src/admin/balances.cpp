/*
 * Checks and repairs the per-subscriber balances cached in subs_desk_state against balances
 * recomputed from the ledger, and refreshes the desk's helper tables. checkBalances lists every
 * mismatch and, when asked to repair, rewrites them inside one transaction. refreshDesk adds
 * missing desk rows, drops those of deleted subscribers, and rebuilds the orphan locations and the
 * missing name grams in one transaction. Both read the same ledger query and send every error
 * through failed, which rolls back an open transaction. openDatabase reports a failed connection
 * as text but still returns the connection.
 */
#include "admin/balances.h"

#include "data/sqlfunc.h"
#include "platform/text.h"

namespace kelvos::admin {

namespace {

// Every subscriber's balance as F_Egyenleg computes it, summed in one pass
// over the ledger (with the exact decimals of db * ft).
const char *const kLedgerBalances =
    "SELECT s.id AS sub_id, s.nyitoft + IFNULL(m.mozgas, 0) AS egyenleg FROM subs AS s "
    "LEFT JOIN (SELECT i.sub_id, SUM(F_egyenleg_tetel(i.jel, i.storno, i.db, i.ft)) AS mozgas FROM invoices AS i "
    "WHERE i.jel IN ('B', 'S') GROUP BY i.sub_id) AS m ON m.sub_id = s.id";

// The pieces of every name of subscribers without any (the ones a bulk loader
// added), computed as P_name_grams computes them for one name.
std::string missingNameGrams()
{
    std::string gram;
    // Each of the three characters becomes its weight under the Hungarian collation, so grams
    // compare as that collation does.
    for (int k = 0; k < 3; ++k)
        gram += std::string(k ? ", " : "") + "WEIGHT_STRING(SUBSTRING(s.name, n.i + " + std::to_string(k)
                + ", 1) COLLATE utf8mb4_hungarian_ci)";
    // Positions 1 to 40 are joined only where a three-character window fits. A 5-character name
    // gets 3 grams, a name shorter than 3 gets none, and windows starting past position 40 are
    // never added.
    return "INSERT IGNORE INTO subs_name_grams (gram, sub_id, name) SELECT CONCAT(" + gram + "), s.id, s.name "
           "FROM subs AS s "
           "JOIN (WITH RECURSIVE seq (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < 40) "
           "SELECT i FROM seq) AS n ON n.i <= CHAR_LENGTH(s.name) - 2 "
           "WHERE NOT EXISTS (SELECT 1 FROM subs_name_grams AS g WHERE g.sub_id = s.id)";
}

std::string failed(Connection &conn, const Result &r)
{
    // Rollback runs only inside an open transaction, so a failed plain check leaves nothing to
    // undo.
    if (conn.inTransaction())
        conn.run("ROLLBACK");
    // An empty error text is replaced, so callers always receive a non-empty message on failure.
    return r.errorText().empty() ? std::string("ismeretlen adatbázis hiba") : r.errorText();
}

}  // namespace

BalanceCheck checkBalances(Connection &conn, bool repair)
{
    BalanceCheck check;
    if (repair)
        conn.run("START TRANSACTION");
    Result count = conn.run("SELECT COUNT(*) AS n FROM subs");
    if (count.NETERR()) {
        check.error = failed(conn, count);
        return check;
    }
    check.subscribers = (long long)count.GETROW(1).num("n");
    // Both balances come back as text, so the decimals are reported exactly; a subscriber without
    // a desk row shows an empty stored value.
    Result diff = conn.run("SELECT l.sub_id, IFNULL(CAST(d.egyenleg AS CHAR), '') AS stored, "
                           "CAST(l.egyenleg AS CHAR) AS computed FROM (" + std::string(kLedgerBalances)
                           + ") AS l LEFT JOIN subs_desk_state AS d ON d.sub_id = l.sub_id "
                             "WHERE d.sub_id IS NULL OR d.egyenleg <> l.egyenleg ORDER BY l.sub_id");
    if (diff.NETERR()) {
        check.error = failed(conn, diff);
        return check;
    }
    for (long n = 1; n <= diff.LASTREC(); ++n) {
        Row row = diff.GETROW(n);
        check.differences.push_back({(long long)row.num("sub_id"), rtrim(row.text("stored")), rtrim(row.text("computed"))});
    }
    // A plain check started no transaction, so it returns without COMMIT.
    if (!repair)
        return check;
    if (!check.differences.empty()) {
        // One statement recomputes and writes: the ledger rows it reads are locked until the
        // commit, so a payment written meanwhile is added by its trigger on top of the repair.
        Result fix = conn.run("INSERT INTO subs_desk_state (sub_id, aktiv, egyenleg, dijtetel_nelkul) "
                              "SELECT l.sub_id, s.aktiv, l.egyenleg, F_dijtetel_nelkul(l.sub_id) FROM ("
                              + std::string(kLedgerBalances) + ") AS l JOIN subs AS s ON s.id = l.sub_id "
                              "LEFT JOIN subs_desk_state AS d ON d.sub_id = l.sub_id "
                              "WHERE d.sub_id IS NULL OR d.egyenleg <> l.egyenleg "
                              "ON DUPLICATE KEY UPDATE egyenleg = VALUES(egyenleg)");
        if (fix.NETERR()) {
            check.error = failed(conn, fix);
            return check;
        }
    }
    Result commit = conn.run("COMMIT");
    if (commit.NETERR())
        check.error = failed(conn, commit);
    return check;
}

std::string refreshDesk(Connection &conn)
{
    conn.run("START TRANSACTION");
    // New rows get their balance; existing ones keep theirs (check-balances judges those).
    Result r = conn.run("INSERT INTO subs_desk_state (sub_id, aktiv, egyenleg, dijtetel_nelkul) "
                        "SELECT l.sub_id, s.aktiv, l.egyenleg, IF(f.ig IS NULL, CURDATE(), f.ig + INTERVAL 1 DAY) FROM ("
                        + std::string(kLedgerBalances) + ") AS l JOIN subs AS s ON s.id = l.sub_id "
                        "LEFT JOIN (SELECT pl.sub_id, MAX(r.lej) AS ig FROM provlocations AS pl "
                        "JOIN rates AS r ON r.provlocation_id = pl.id "
                        "WHERE r.kezdete <= CURDATE() AND r.lej >= CURDATE() GROUP BY pl.sub_id) AS f "
                        "ON f.sub_id = l.sub_id "
                        "ON DUPLICATE KEY UPDATE aktiv = VALUES(aktiv), dijtetel_nelkul = VALUES(dijtetel_nelkul)");
    if (r.NETERR())
        return failed(conn, r);
    Result gone = conn.run("DELETE d FROM subs_desk_state AS d LEFT JOIN subs AS s ON s.id = d.sub_id WHERE s.id IS NULL");
    if (gone.NETERR())
        return failed(conn, gone);
    // The insert runs only if the delete succeeded, so the single check below covers both steps.
    Result orphans = conn.run("DELETE FROM desk_orphan_locations");
    if (!orphans.NETERR())
        orphans = conn.run("INSERT INTO desk_orphan_locations (provlocation_id) SELECT pl.id FROM provlocations AS pl "
                           "LEFT JOIN subs AS s ON s.id = pl.sub_id WHERE s.id IS NULL");
    if (orphans.NETERR())
        return failed(conn, orphans);
    Result grams = conn.run("DELETE g FROM subs_name_grams AS g LEFT JOIN subs AS s ON s.id = g.sub_id "
                            "WHERE s.id IS NULL");
    if (!grams.NETERR())
        grams = conn.run(missingNameGrams());
    if (grams.NETERR())
        return failed(conn, grams);
    Result commit = conn.run("COMMIT");
    // An empty string means success.
    return commit.NETERR() ? failed(conn, commit) : std::string();
}

std::shared_ptr<Connection> openDatabase(const ServerLogin &login, const std::string &database, std::string &error)
{
    auto conn = Connection::open(login.server, login.user, login.password, database);
    // The connection is returned even when opening failed, so callers must check error before
    // using it.
    if (conn->errorFlag())
        error = "Nem sikerült csatlakozni az adatbázishoz (" + database + "): " + conn->errorText();
    return conn;
}

}  // namespace kelvos::admin
