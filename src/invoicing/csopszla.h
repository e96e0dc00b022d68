#pragma once
// Batch invoicing: the month's invoices made settlement by settlement.
// The settlement grids and their selection, the opening checks, the run
// itself (DO_CREATEINVOICES) and the headless `kelvos-admin batch` commands.
// The window CsopSzlaKesz and the printing are built on these functions.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QCommandLineParser;

namespace kelvos {

// The billing period a window page or a command works on.
struct CsopSzlaIdoszak {
    int year = 0;
    int month = 0;                       // 1-12
    QString cycle = QStringLiteral("Havi");  // "Havi", "Kézi" or "Időszakos"
};

// A grid as the window shows it: captions and rows of texts. The two
// summary rows ("=====" and "Össz.:") are the last two rows where the grid has them.
struct CsopSzlaRacs {
    QStringList columns;
    std::vector<QStringList> rows;
};

// Settlements with active subscribers of the cycle that have a valid fee item,
// without a run row for the period; filtered by `namePrefix` (cSearchCityName).
// Columns: id, Település, Irsz., Aktív, Aktiv, megszűnt, Szüneteltet, Letiltott, Ciklus.
CsopSzlaRacs GRID_FILL_CITIESSRC(const CsopSzlaIdoszak &period, const QString &namePrefix = QString());
// Run rows of the period with status 0: id, CityId, Település, Irsz., Előfiz., Ciklus + summary rows.
CsopSzlaRacs GRID_FILL_CITIESSELECTED(const CsopSzlaIdoszak &period);
// Finished run rows of the period (not group runs): id, Település, Irsz.,
// Előfiz., Szla., Hibás szla., Ciklus + summary rows.
CsopSzlaRacs GRID_FILL_CITIESFINISH(const CsopSzlaIdoszak &period);

// Selecting a settlement (a double click on a source row): inserts its run
// row with the counts of the source grid. False when it is not offered for
// the period (already selected or invoiced, or no billable subscriber).
bool csopSzlaTelepulesValaszt(const CsopSzlaIdoszak &period, long long cityId);
// Unselecting (a double click on a row to be invoiced): deletes a run row of status 0.
bool csopSzlaTelepulesVissza(long long runId);

// The period text of the month: its Hungarian name ("Január" ... "December").
QString SETVIDOSZAK(int month);

// What the window's opening checks found (CSOPSZLAKESZ shows them as its questions).
struct CsopSzlaNyitasiEllenorzes {
    bool sslMissing = false;
    int subsWithoutFeeItems = 0;  // active subscribers without a valid fee item
    int newSubs = 0;              // subscribers "U" (new, not yet active)
};
CsopSzlaNyitasiEllenorzes csopSzlaNyitasiEllenorzes();

// The run's settings: the window's dates, period text and months.
struct CsopSzlaBeallitas {
    CsopSzlaIdoszak period;
    QDate fulfilment, issue, due;
    QString periodText;
    int months = 1;           // VHo
    bool navChecked = false;  // Check_VaneNav
};

// What the window shows while the run goes.
struct CsopSzlaVisszajelzes {
    std::function<void(const QString &)> wait;               // "Település: NAME (COUNT)"
    std::function<void(int done, int total)> progress;       // over the settlement's subscribers
    std::function<bool(const QString &question)> confirm;    // "Indulhat a számlák készítése?" (unset: yes)
};

// One settlement's outcome in a run.
struct CsopSzlaTelepulesEredmeny {
    long long runId = 0;
    QString name;
    int invoices = 0, skipped = 0, failed = 0;
};

enum class CsopSzlaKimenet {
    Done = 0,          // every settlement finished (skipped subscribers are normal)
    DoneWithFailures = 1,  // finished, but an upload, a PDF or a queue registration failed
    Usage = 2,
    Locked = 3,        // another run holds the lock: nothing done
    Stopped = 4,       // stopped (no token, box not ticked, months below 1, database lost): run again
};

struct CsopSzlaEredmeny {
    CsopSzlaKimenet outcome = CsopSzlaKimenet::Stopped;
    int invoices = 0;  // made in this run
    std::vector<CsopSzlaTelepulesEredmeny> settlements;
    QString message;   // the stop message, or "Kész, N db számla készült!..."
};

// DO_CREATEINVOICES: invoices every settlement of the list to be invoiced.
// One run at a time (a named server lock); a stopped run is finished by
// starting it again. Messages go through the user interface too.
CsopSzlaEredmeny DO_CREATEINVOICES(const CsopSzlaBeallitas &settings, const CsopSzlaVisszajelzes &feedback = {});

// The name of the server lock a run holds.
inline constexpr const char *kCsopSzlaLock = "kelvos-batch-invoicing";

// Shared by the batch units: the period condition on run rows of `alias`
// ("r.year=... AND month ... AND billing_cycle=...") and LIKE escaping.
std::string runPeriodCondition(const CsopSzlaIdoszak &period, const std::string &alias);
std::string sqlLikeEscape(const std::string &text);

// kelvos-admin batch list|select|run|mark on the open main connection with
// the tax authority settings loaded. Exit codes as CsopSzlaKimenet.
// ("batch print" is the print tab's command, csopszla_nyomtat.h.)
void addBatchOptions(QCommandLineParser &parser);
int batchParancs(const QStringList &args, const QCommandLineParser &parser);

}  // namespace kelvos
