// Reading an invoice's print lines, its layout version and raising its
// print counters.
#include "invoicing/szlaforg.h"

#include "data/sqlfunc.h"

#include <string>

namespace kelvos {

namespace {

// The order matters: the live ledger is tried before the archive.
const char *const kTables[] = {"invoices", "invoices_archive"};

// The columns of both readers; the 2020 reader adds the header's two tax
// numbers through the header join.
std::string sorSelect(const std::string &table, const QString &number, bool withHeader)
{
    // The aliases are the names sorOf reads back, so a column renamed here must be renamed there
    // too.
    std::string s =
        "SELECT " + table + ".sub_id as Pkod, " + table + ".provlocation_id as Helykod, cities.name as Varos, "
        "streets.name as Utca, provlocations.hsz as Hsz, " + table + ".biz as Biz, " + table + ".datum as Datum, " +
        table + ".cikk as Cikk, " + table + ".db as Db, " + table + ".ft as Ft, " + table + ".afa as Afa, " + table +
        ".megj as Megj, " + table + ".storno as Storno, " + table + ".sztelj as Sztelj, " + table +
        ".szhido as Szhido, " + table + ".nyomtatva as Nyomtatva, " + table + ".nev as Nev, " + table +
        ".nev1 as Nev1, " + table + ".irsz as Irsz, " + table + ".varos as VevoVaros, " + table +
        ".utca as VevoUtca, " + table + ".hsz as VevoHsz, " + table + ".fizmod as Fizmod, " + table + ".me as Me, " +
        table + ".itj as Itj, " + table + ".adoszam as Adoszam, provlocations.oszlop as Oszlop, " + table +
        ".comment as Comment, " + table + ".NavLineNatureIndicator as Nature, " + table +
        ".NavLineNumber as Sorszam";
    if (withHeader)
        s += ", ih.groupMemberTaxNumber as CsoportAdoszam, ih.communityVatNumber as KozossegiAdoszam";
    s += " FROM " + table + " LEFT JOIN provlocations ON provlocations.id = " + table +
         ".provlocation_id LEFT JOIN cities ON cities.id = provlocations.city_id"
         " LEFT JOIN streets ON streets.id = provlocations.street_id";
    // The join matches the header whose bizszam equals the line's biz, so every line carries its
    // own invoice's tax numbers.
    if (withHeader)
        s += " LEFT JOIN invoiceheaders ih ON ih.bizszam = " + table + ".biz";
    // Only lines marked jel "S" of the invoice are read, in NavLineNumber order.
    s += " WHERE " + table + ".jel=\"S\" AND " + table + ".biz=" + sqlQuote(number.toStdString()) +
         " ORDER BY NavLineNumber ";
    return s;
}

QString txt(const Row &row, const char *column)
{
    return QString::fromStdString(row.text(column));
}

QString dateText(const Row &row, const char *column)
{
    const QDate d = row.FIELDGET(column).date();
    // A null or invalid date gives empty text; a valid one is written as yyyy.MM.dd.
    return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

SzlaSor sorOf(const Row &row, bool withHeader)
{
    SzlaSor s;
    s.helykod = txt(row, "Helykod");
    s.helyVaros = txt(row, "Varos");
    s.helyUtca = txt(row, "Utca");
    s.helyHsz = txt(row, "Hsz");
    // The parts are joined with single spaces even when empty, so city "", street "X" and number
    // "3" give " X 3".
    s.helyCim = s.helyVaros + u' ' + s.helyUtca + u' ' + s.helyHsz;
    s.biz = txt(row, "Biz");
    s.datum = dateText(row, "Datum");
    s.cikk = txt(row, "Cikk");
    s.db = row.num("Db");
    s.ft = row.num("Ft");
    s.afa = row.num("Afa");
    s.megj = txt(row, "Megj");
    s.storno = txt(row, "Storno");
    s.teljesites = dateText(row, "Sztelj");
    s.hatarido = dateText(row, "Szhido");
    s.nyomtatva = int(row.num("Nyomtatva"));
    s.nev = txt(row, "Nev");
    s.nev1 = txt(row, "Nev1");
    s.irsz = txt(row, "Irsz");
    s.varos = txt(row, "VevoVaros");
    s.utca = txt(row, "VevoUtca");
    s.hsz = txt(row, "VevoHsz");
    s.fizmod = txt(row, "Fizmod");
    s.me = txt(row, "Me");
    // An empty unit defaults to "Perc", and an empty itj defaults to "64.20" below.
    if (s.me.isEmpty())
        s.me = QStringLiteral("Perc");
    s.itj = txt(row, "Itj");
    if (s.itj.isEmpty())
        s.itj = QStringLiteral("64.20");
    s.subId = QString::number(qlonglong(row.num("Pkod")));
    s.adoszam = txt(row, "Adoszam");
    s.oszlop = txt(row, "Oszlop");
    s.comment = txt(row, "Comment");
    s.nature = txt(row, "Nature");
    s.sorszam = int(row.num("Sorszam"));
    // Only the 2020 reader selects these columns; lines from the older reader leave them empty.
    if (withHeader) {
        s.csoportAdoszam = txt(row, "CsoportAdoszam");
        s.kozossegiAdoszam = txt(row, "KozossegiAdoszam");
    }
    return s;
}

std::vector<SzlaSor> olvas(const QString &number, bool withHeader)
{
    // The first table with any line wins, and lines are never merged across tables. When neither
    // table has a line, the result is empty.
    for (const char *table : kTables) {
        Result r = SQL(sorSelect(table, number, withHeader));
        if (r.LASTREC() == 0)
            continue;
        std::vector<SzlaSor> sorok;
        // Rows are numbered from 1 through LASTREC.
        for (long i = 1; i <= r.LASTREC(); ++i)
            sorok.push_back(sorOf(r.GETROW(i), withHeader));
        return sorok;
    }
    return {};
}

}  // namespace

std::vector<SzlaSor> SZLAFORG2020(const QString &number)
{
    return olvas(number, true);
}

std::vector<SzlaSor> SZLAFORG(const QString &number)
{
    return olvas(number, false);
}

int PrintVersion(const QString &number)
{
    // The version is taken from the first matching line, ledger before archive. It is 0 when
    // neither table has a line.
    for (const char *table : kTables) {
        Result r = SQL(std::string("SELECT PrintVersion FROM ") + table + " WHERE jel=\"S\" AND biz=" +
                       sqlQuote(number.toStdString()) + " LIMIT 1");
        if (r.LASTREC() > 0)
            return int(r.GETROW(1).num("PrintVersion"));
    }
    return 0;
}

std::vector<SzlaSor> szlaSorokVerzioSzerint(const QString &number, int version)
{
    // Only version 1 selects the older reader. Any other value, 0 included, uses the 2020 reader.
    return version == 1 ? SZLAFORG(number) : SZLAFORG2020(number);
}

bool NYOMTATVA(const QString &number)
{
    const std::string biz = sqlQuote(number.toStdString());
    // The ledger is used when it has a line of the invoice, otherwise the archive. Every matching
    // line's counter goes up by one.
    const bool inLedger = SQL("SELECT 1 FROM invoices WHERE biz=" + biz + " AND jel='S' LIMIT 1").LASTREC() > 0;
    const std::string table = inLedger ? "invoices" : "invoices_archive";
    return !SQL("Update " + table + " Set nyomtatva=nyomtatva+1 where biz=" + biz + " AND jel='S'").NETERR();
}

bool fejlecNyomtatva(const QString &number)
{
    bool numeric = false;
    // " 0042 " is sent as 42. Text that does not parse returns false without touching the
    // database.
    const qlonglong bizszam = number.trimmed().toLongLong(&numeric);
    if (!numeric)
        return false;
    return !SQL("UPDATE invoiceheaders SET nyomtatva=nyomtatva+1 WHERE bizszam=" + std::to_string(bizszam)).NETERR();
}

}  // namespace kelvos
