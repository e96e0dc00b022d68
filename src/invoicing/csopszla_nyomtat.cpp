// The print tab of the batch invoicing window: grid, marks, printing by
// delivery mode and the export.
#include "invoicing/csopszla_nyomtat.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "data/transaction.h"
#include "invoicing/szlaforg.h"
#include "invoicing/szlanyom.h"
#include "platform/paths.h"
#include "platform/print_printers.h"
#include "platform/ui.h"

#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>

#include <cstdio>

namespace kelvos {

namespace {

// Invoices up to this number were written before the print version was
// recorded on their lines; without a version they take the intermediate layout.
constexpr long long kUtolsoKoztesSzamla = 462809;

// The keszites_mod value of invoices made by the batch run, used to pick them in PRINTINVOICES.
const QString kCsoportosKeszites = QStringLiteral("csoportos");

// The grid's mode columns, in the order of KEZBESITES.
const QStringList kModFejlec = {QStringLiteral("Beszedő"), QStringLiteral("Kihordó"), QStringLiteral("Posta"),
                                QStringLiteral("Email"),   QStringLiteral("Egyéb"),   QStringLiteral("Részl."),
                                QStringLiteral("Plusz1"),  QStringLiteral("Plusz2"),  QStringLiteral("S.csekk")};

// Grid backgrounds: yellow for a run marked for printing, pink where fewer invoices of a mode are
// printed than made, green where all are printed.
const QColor kJelolt(0xFF, 0xFF, 0x99);
const QColor kHatralek(0xFF, 0xC0, 0xC0);
const QColor kKesz(0xC0, 0xF0, 0xC0);

// Months may be stored padded or not, so both forms are matched: month 3 gives r.month IN ('03',
// '3'). Only finished runs (status 1) are included.
std::string periodWhere(int year, int month)
{
    const QString padded = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    return "r.year=" + sqlQuote(std::to_string(year)) + " AND r.month IN (" + sqlQuote(padded.toStdString()) + ", " +
           sqlQuote(std::to_string(month)) + ") AND r.status=1";
}

// The mode as a column suffix ("posta"), from the fixed list only.
QString modSzo(const QString &mode)
{
    // Only modes from G.KEZBESITES give a suffix, so counter column names are built only from that
    // list. Any other text gives empty, which stops PRINTINVOICES.
    return G.KEZBESITES.contains(mode) ? mode.toLower() : QString();
}

QString csoportSzamlalo(const Row &run)
{
    // Credit rows (jovairtak) count into count_prn_jovairtak and every other group row into
    // count_prn_csopszlazva, whatever the delivery mode.
    return run.text("jovairtak").empty() ? QStringLiteral("count_prn_csopszlazva") : QStringLiteral("count_prn_jovairtak");
}

bool csoportSor(const Row &run)
{
    return !run.text("jovairtak").empty() || !run.text("szamlak").empty();
}

// The numbers of a group row's comma list; anything but digits is dropped.
QStringList szamlaLista(const Row &run)
{
    // jovairtak wins when both lists are set. For " 12, x,0,34" the result is "12", "34":
    // non-numbers and values up to 0 are dropped, which keeps the IN list to plain numbers.
    const QString list = QString::fromStdString(run.text("jovairtak").empty() ? run.text("szamlak") : run.text("jovairtak"));
    QStringList numbers;
    for (const QString &part : list.split(u',', Qt::SkipEmptyParts)) {
        bool numeric = false;
        const qlonglong n = part.trimmed().toLongLong(&numeric);
        if (numeric && n > 0)
            numbers << QString::number(n);
    }
    return numbers;
}

// The layout of an invoice: its lines' print version; without one the
// number decides.
int nyomtatasiVerzio(const QString &number)
{
    // Version 0 means none is recorded on the lines; then number 462809 gives layout 2 and 462810
    // gives layout 3.
    const int version = PrintVersion(number);
    if (version != 0)
        return version;
    return number.toLongLong() <= kUtolsoKoztesSzamla ? 2 : 3;
}

SzlaNyomBeallitas beallitas(const CsopNyomtatas &job, const QString &mode)
{
    SzlaNyomBeallitas b;
    // A trial gives mode 2 and a real print mode 1. dokumentum raises the copy number only in mode
    // 1.
    b.mode = job.proba ? 2 : 1;
    b.utolsoBefizetes = job.egyenlegkozlo;
    b.csekkEgyenlegre = job.csekkEgyenlegre;
    b.nincsCsekk = !job.csekk;
    b.csekkFajta = mode == QStringLiteral("SargaCsekk") ? kSargaCsekk : kTakszovCsekk;
    b.novel = false;  // counted below, once the document has been printed
    return b;
}

// Counts the printed invoices on their lines and headers and raises the run's
// counter, all or nothing.
bool szamolas(const QStringList &numbers, long long runId, const QString &counter)
{
    // All invoices' line and header marks and the counter raise happen in one transaction. Any
    // failure returns before commit. For three printed invoices the counter rises by 3, e.g.
    // count_prn_posta+3.
    Transaction t;
    if (!t.started())
        return false;
    for (const QString &number : numbers)
        if (!NYOMTATVA(number) || !fejlecNyomtatva(number))
            return false;
    const std::string column = counter.toStdString();
    if (SQL("UPDATE cities_for_invoices SET " + column + "=" + column + "+" + std::to_string(numbers.size()) +
            " WHERE id=" + std::to_string(runId))
            .NETERR())
        return false;
    return t.commit() == CommitOutcome::Done;
}

// One document for a run: every invoice of `numbers` as its own page group.
void dokumentum(const QString &jobName, const QStringList &numbers, const SzlaNyomBeallitas &b, long long runId,
                const QString &counter, const CsopNyomtatas &job, CsopNyomtatasEredmeny &result)
{
    // Invoices without lines are reported and skipped. A number counts as printed only when
    // drawing it returned more than 0. With nothing drawn, no document is sent and no error is
    // added. A failed marking is only reported: the invoices are already printed and stay counted
    // in result.invoices.
    print::Document doc(jobName);
    QStringList printed;
    for (const QString &number : numbers) {
        const int version = nyomtatasiVerzio(number);
        std::vector<SzlaSor> sorok = szlaSorokVerzioSzerint(number, version);
        if (sorok.empty()) {
            result.errors << QStringLiteral("A(z) %1 számlának nincs tétele, nem nyomtatható.").arg(number);
            continue;
        }
        if (b.mode == 1)
            ++sorok.front().nyomtatva;  // the copy it will be once counted
        if (szlaNyomVerzioSzerint(doc, version, sorok, b) > 0)
            printed << number;
    }
    if (printed.isEmpty())
        return;
    // With no printer chosen the system default printer is used.
    const QString printer = job.printer.isEmpty() ? print::defaultPrinterName() : job.printer;
    const print::PrintResult out = print::printDocument(doc, printer, job.proba);
    if (!out.ok) {
        result.errors << out.error;
        return;
    }
    if (!out.pdfPath.isEmpty())
        result.files << out.pdfPath;
    result.invoices += int(printed.size());
    if (!job.proba && !szamolas(printed, runId, counter))
        result.errors << QStringLiteral("A nyomtatás számlálói nem íródtak be: ") + jobName;
}

// Each bizszam is read as a number and written back as plain digits.
QStringList numbersOf(Result r)
{
    QStringList numbers;
    for (long i = 1; i <= r.LASTREC(); ++i)
        numbers << QString::number((long long)r.GETROW(i).num("bizszam"));
    return numbers;
}

// Group rows (credit or corrected group invoices) marked for printing get one document per
// selected mode, in G.KEZBESITES order. Email is never printed here. Each document holds the row's
// still-unprinted invoices of that mode, sorted by address, and the row's group counter is raised
// rather than a mode counter.
void csoportokNyomtatasa(const CsopNyomtatas &job, CsopNyomtatasEredmeny &result)
{
    QStringList modes;
    for (const QString &mode : G.KEZBESITES)
        if (job.modes.contains(mode) && mode != QStringLiteral("Email"))
            modes << mode;
    if (modes.isEmpty())
        return;
    Result runs = SQL("SELECT r.id, r.jovairtak, r.szamlak FROM cities_for_invoices r WHERE " +
                      periodWhere(job.year, job.month) +
                      " AND r.to_print=1 AND (IFNULL(r.jovairtak,'')<>'' OR IFNULL(r.szamlak,'')<>'') ORDER BY r.id");
    for (long i = 1; i <= runs.LASTREC(); ++i) {
        const Row run = runs.GETROW(i);
        const QStringList list = szamlaLista(run);
        if (list.isEmpty())
            continue;
        const long long runId = (long long)run.num("id");
        for (const QString &mode : modes) {
            // The IN list holds only the positive numbers szamlaLista kept.
            const QStringList numbers = numbersOf(SQL(
                "SELECT bizszam FROM invoiceheaders WHERE bizszam IN (" + list.join(u',').toStdString() +
                ") AND szla_kezbesites=" + sqlQuote(mode.toStdString()) +
                " AND nyomtatva=0 ORDER BY varos, irsz, kozterulet_neve, kozterulet_tipusa, hazszam, epulet,"
                " lepcsohaz, szint, ajto, hrsz, bizszam"));
            if (!numbers.isEmpty())
                dokumentum(QStringLiteral("CsopSzla_csoport_%1_%2").arg(runId).arg(mode), numbers,
                           beallitas(job, mode), runId, csoportSzamlalo(run), job, result);
        }
    }
}

}  // namespace

// For a mode of the fixed list the counter column is "count_prn_" plus its lower-case name:
// "Posta" gives "count_prn_posta". Any other mode gives empty.
QString nyomtatottSzamlalo(const QString &mode)
{
    const QString word = modSzo(mode);
    return word.isEmpty() ? QString() : QStringLiteral("count_prn_") + word;
}

// The first row holds the captions, and background has one colour row per grid row. Columns are
// nine fixed ones, then a made and a printed pair for each mode, then the two group counters and
// Ciklus. made and printed feed nyomtatasAllapot and meg_nyomtatando.
NyomtatandoRacs GRID_FILL_PRN_SRC(int year, int month)
{
    NyomtatandoRacs grid;
    std::vector<QString> heading = {QStringLiteral("id"), QStringLiteral("city_id"), QStringLiteral("Ny."),
                                    QStringLiteral("Település"), QStringLiteral("Irsz."), QStringLiteral("Számlák"),
                                    QStringLiteral("Ny.-va"), QStringLiteral("SzlaFej"), QStringLiteral("Hibás")};
    for (const QString &m : kModFejlec) {
        heading.push_back(m);
        heading.push_back(QStringLiteral("Ny."));
    }
    for (const char *h : {"J.írt.Ny.", "Cs.szl.lNy.", "Ciklus"})
        heading.push_back(QString::fromUtf8(h));
    grid.rows.push_back(heading);
    grid.background.emplace_back(heading.size());

    Result r = SQL("SELECT r.*, IFNULL(c.name,'') AS nev, IFNULL(c.irsz,'') AS irsz FROM cities_for_invoices r"
                   " LEFT JOIN cities c ON c.id=r.city_id WHERE " +
                   periodWhere(year, month) + " ORDER BY c.name, c.irsz, r.id");
    std::vector<long long> sums(heading.size(), 0);
    const auto cell = [&](std::vector<QString> &row, long long value) {
        // The sum is taken at row.size() before the push, which is the index of the new cell, so
        // sums line up with columns.
        sums[row.size()] += value;
        row.push_back(QString::number(value));
    };
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row run = r.GETROW(i);
        const auto n = [&](const QString &column) { return (long long)run.num(column.toStdString()); };
        std::vector<QString> row;
        std::vector<QColor> colours(heading.size());
        row.push_back(QString::number(n(QStringLiteral("id"))));
        row.push_back(QString::number(n(QStringLiteral("city_id"))));
        const bool marked = n(QStringLiteral("to_print")) == 1;
        // Index 2 is the Ny. column, the mark cell itself.
        if (marked)
            colours[row.size()] = kJelolt;
        row.push_back(marked ? QStringLiteral("X") : QString());
        // Group rows show their kind instead of a settlement name, since they are not tied to one
        // settlement.
        row.push_back(!run.text("jovairtak").empty() ? QStringLiteral("JÓVÁÍRTAK")
                      : !run.text("szamlak").empty() ? QStringLiteral("CSOP.SZLA.JAV.")
                                                     : QString::fromStdString(run.text("nev")));
        row.push_back(QString::fromStdString(run.text("irsz")));
        // The "Ny.-va" total adds both group counters and every mode's counter.
        long long printedAll = n(QStringLiteral("count_prn_jovairtak")) + n(QStringLiteral("count_prn_csopszlazva"));
        for (const QString &mode : G.KEZBESITES)
            printedAll += n(nyomtatottSzamlalo(mode));
        cell(row, n(QStringLiteral("count_invoices")));
        cell(row, printedAll);
        cell(row, n(QStringLiteral("invoiceheader_count")));
        cell(row, n(QStringLiteral("count_invoice_errors")));
        for (const QString &mode : G.KEZBESITES) {
            const long long made = n(QStringLiteral("count_inv_") + modSzo(mode));
            const long long printed = n(nyomtatottSzamlalo(mode));
            cell(row, made);
            // Only the made cell of a mode with invoices is coloured: pink while printed is below
            // made, green once it reaches it.
            if (made > 0)
                colours[row.size()] = printed < made ? kHatralek : kKesz;
            cell(row, printed);
        }
        cell(row, n(QStringLiteral("count_prn_jovairtak")));
        cell(row, n(QStringLiteral("count_prn_csopszlazva")));
        row.push_back(QString::fromStdString(run.text("billing_cycle")));
        grid.made += n(QStringLiteral("count_invoices"));
        grid.printed += printedAll;
        grid.runIds.push_back(n(QStringLiteral("id")));
        grid.rows.push_back(row);
        grid.background.push_back(colours);
    }
    std::vector<QString> separator(heading.size(), QString());
    separator[3] = QStringLiteral("=====");
    std::vector<QString> total(heading.size(), QString());
    total[3] = QStringLiteral("Össz.:");
    // Totals run from Számlák (column 5) up to the column before Ciklus. With the 30 captions
    // built above, that is columns 5 to 28.
    for (size_t c = 5; c + 1 < heading.size(); ++c)
        total[c] = QString::number(sums[c]);
    grid.rows.push_back(separator);
    grid.rows.push_back(total);
    return grid;
}

long long meg_nyomtatando(const NyomtatandoRacs &grid)
{
    // Never negative, even when the printed counters exceed the made count.
    return std::max(0LL, grid.made - grid.printed);
}

NyomtatasAllapot nyomtatasAllapot(const NyomtatandoRacs &grid)
{
    // Dark red with the outstanding count while invoices are unprinted, green otherwise.
    if (grid.made > grid.printed)
        return {QStringLiteral("Nyomtatandó számlák: %1 darab").arg(grid.made - grid.printed), QColor(0x8B, 0, 0)};
    return {QStringLiteral("Az eddig elkészült számlák ki lettek nyomtatva. "), QColor(0, 0x80, 0)};
}

bool toggleToPrint(long long runId)
{
    // Flips 1 to 0 and any other value to 1. Only a database error returns false; an id with no
    // row still gives true.
    return !SQL("UPDATE cities_for_invoices SET to_print=IF(to_print=1,0,1) WHERE id=" + std::to_string(runId)).NETERR();
}

bool setAllToPrint(int year, int month, bool marked)
{
    // Sets or clears the mark on every finished run row of the period at once.
    return !SQL("UPDATE cities_for_invoices r SET r.to_print=" + std::string(marked ? "1" : "0") + " WHERE " +
                periodWhere(year, month))
                .NETERR();
}

// Email and modes outside the fixed list are skipped. The runs are finished, marked rows with at
// least one batch-made SZAMLA of this mode, ordered by their first address. A run whose invoices
// of the mode are all printed gives an empty list and no document. Each other run gives one
// document, e.g. "CsopSzla_Posta_17".
void PRINTINVOICES(const QString &mode, const CsopNyomtatas &job, CsopNyomtatasEredmeny &result)
{
    const QString counter = nyomtatottSzamlalo(mode);
    if (counter.isEmpty() || mode == QStringLiteral("Email"))
        return;
    const std::string m = sqlQuote(mode.toStdString());
    Result runs = SQL(
        "SELECT r.id FROM cities_for_invoices r JOIN invoiceheaders h ON h.cities_for_invoices_id=r.id AND "
        "h.szla_kezbesites=" + m + " AND h.keszites_mod='csoportos' AND h.tipus='SZAMLA' WHERE " +
        periodWhere(job.year, job.month) +
        " AND r.to_print=1 GROUP BY r.id ORDER BY MIN(h.varos), MIN(h.irsz), MIN(h.kozterulet_neve),"
        " MIN(h.hazszam), r.id");
    const SzlaNyomBeallitas b = beallitas(job, mode);
    for (long i = 1; i <= runs.LASTREC(); ++i) {
        const long long runId = (long long)runs.GETROW(i).num("id");
        const QStringList numbers = numbersOf(SQL(
            "SELECT bizszam FROM invoiceheaders WHERE keszites_mod=" + sqlQuote(kCsoportosKeszites.toStdString()) +
            " AND tipus='SZAMLA' AND cities_for_invoices_id=" + std::to_string(runId) + " AND szla_kezbesites=" + m +
            " AND nyomtatva=0 ORDER BY szla_kezbesites, varos, irsz, kozterulet_neve, kozterulet_tipusa, hazszam,"
            " epulet, lepcsohaz, szint, ajto, hrsz, bizszam"));
        if (!numbers.isEmpty())
            dokumentum(QStringLiteral("CsopSzla_%1_%2").arg(mode).arg(runId), numbers, b, runId, counter, job, result);
    }
}

CsopNyomtatasEredmeny PRINTBYDELIVERYMODES(const CsopNyomtatas &job)
{
    // The per-mode runs go first, in G.KEZBESITES order, and the group rows after them; all
    // results gather in one object.
    CsopNyomtatasEredmeny result;
    for (const QString &mode : G.KEZBESITES)
        if (job.modes.contains(mode))
            PRINTINVOICES(mode, job, result);
    csoportokNyomtatasa(job, result);
    return result;
}

QString nyomtatasZaroSzoveg(int invoices)
{
    // The count is right-aligned in 10 characters: 42 gives "        42 db számla került
    // nyomtatásra".
    return QStringLiteral("%1").arg(invoices, 10) + QStringLiteral(" db számla került nyomtatásra");
}

// On failure the result is an empty path, with the message in `error` when given. A new file name
// is taken each time, the grid's colours go into the sheet, and the file is opened after writing.
QString exportPrnGrid(const NyomtatandoRacs &grid, QString *error)
{
    const QString folder = homePath("Export");
    if (!ensureFolder(folder)) {
        if (error)
            *error = QStringLiteral("A mappa nem hozható létre: ") + folder;
        return {};
    }
    const QString path = print::uniqueFilePath(folder, QStringLiteral("CsopSzla_nyomtatas"), QStringLiteral(".xlsx"));
    office::XlsxOptions options;
    options.background = grid.background;
    options.title = QStringLiteral("Nyomtatásra váró számlák");
    if (!office::writeXlsx(path, grid.rows, options, error))
        return {};
    office::openDocument(path);
    return path;
}

void addBatchPrintOptions(QCommandLineParser &parser)
{
    for (const char *o : {"modes", "pdf-folder"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(o), QString::fromLatin1(o), QStringLiteral("value")));
    for (const char *flag : {"no-slip", "no-last-payment", "invoice-total-slip", "trial"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(flag)));
}

// Exit 2 for bad usage, an unknown mode or a folder that cannot be made. Exit 1 when any document
// failed or was not counted, 0 otherwise. Output always goes to the PDF pseudo-printer into the
// given folder.
int batchPrintCommand(const QCommandLineParser &p)
{
    CsopNyomtatas job;
    bool yearOk = false, monthOk = false;
    job.year = p.value(QStringLiteral("year")).trimmed().toInt(&yearOk);
    job.month = p.value(QStringLiteral("month")).trimmed().toInt(&monthOk);
    const QString folder = p.value(QStringLiteral("pdf-folder")).trimmed();
    // Each mode must match the fixed list exactly after trimming, e.g. "Posta,Email". Email passes
    // this check, but PRINTINVOICES prints nothing for it.
    for (const QString &mode : p.value(QStringLiteral("modes")).split(u',', Qt::SkipEmptyParts)) {
        const QString name = mode.trimmed();
        if (!G.KEZBESITES.contains(name)) {
            std::fprintf(stderr, "Ismeretlen kézbesítési mód: %s\n", qUtf8Printable(name));
            return 2;
        }
        job.modes << name;
    }
    if (!yearOk || !monthOk || job.month < 1 || job.month > 12 || job.modes.isEmpty() || folder.isEmpty()) {
        std::fprintf(stderr, "Használat: batch print --year Y --month M --modes MODE[,MODE]... [--no-slip] "
                             "[--no-last-payment] [--invoice-total-slip] [--trial] --pdf-folder DIR\n");
        return 2;
    }
    if (!ensureFolder(folder)) {
        std::fprintf(stderr, "A mappa nem hozható létre: %s\n", qUtf8Printable(folder));
        return 2;
    }
    // The flags are negations, so a slip, the last payment and the balance-based slip are on by
    // default.
    job.csekk = !p.isSet(QStringLiteral("no-slip"));
    job.egyenlegkozlo = !p.isSet(QStringLiteral("no-last-payment"));
    job.csekkEgyenlegre = !p.isSet(QStringLiteral("invoice-total-slip"));
    job.proba = p.isSet(QStringLiteral("trial"));
    job.printer = print::kPdfPrinter;
    print::setPdfFolder(folder);
    const CsopNyomtatasEredmeny result = PRINTBYDELIVERYMODES(job);
    for (const QString &file : result.files)
        std::fprintf(stderr, "PDF: %s\n", qUtf8Printable(file));
    for (const QString &error : result.errors)
        std::fprintf(stderr, "Hiba: %s\n", qUtf8Printable(error));
    // The closing count goes to stdout, while file paths and errors go to stderr.
    std::printf("%s\n", qUtf8Printable(nyomtatasZaroSzoveg(result.invoices)));
    return result.errors.isEmpty() ? 0 : 1;
}

}  // namespace kelvos
