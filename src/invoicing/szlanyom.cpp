// The invoice layouts: lines with page breaks, totals and the VAT summary,
// the last payment and the balance, the footer texts, the telephone summary
// and the slip. The three layout versions share this code; what sets them
// apart is the Elrendezes they pass.
#include "invoicing/szlanyom.h"

#include "data/bproci.h"
#include "data/sqlfunc.h"
#include "invoicing/csekk.h"
#include "invoicing/egyenleg.h"
#include "invoicing/nyomtat_kepek.h"
#include "invoicing/szlanyom_resz.h"
#include "platform/text.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace kelvos {

namespace szlanyom {

namespace {

using print::Align;
using print::font;

// Telephone traffic codes the intermediate layout sums per calling number.
const QSet<QString> kTelefonKodok = {QStringLiteral("64.20.11"),   QStringLiteral("64.20.11.0"),
                                     QStringLiteral("64.20.12.1"), QStringLiteral("64.20.12.2"),
                                     QStringLiteral("64.20.2"),    QStringLiteral("64.20.28")};

// One entry per distinct VAT rate, in the order the rates first appear among the lines; sums are
// kept unrounded until osszesen.
struct AfaOsszeg {
    double afa = 0;
    double netto = 0;
    double brutto = 0;
};

// One printed row of the line table.
struct Tetel {
    // kod is the classification code with any "SZJ " prefix removed.
    QString kod, nev, comment, me;
    double afa = 0, db = 0, egysegNetto = 0, netto = 0, afaErtek = 0, brutto = 0;
};

// Prints one invoice on the document: holds its inputs by reference, so it lives only inside
// nyomtat, and row_ is the vertical position every step advances.
class Nyomas {
public:
    Nyomas(print::Document &doc, std::vector<SzlaSor> &sorok, const SzlaNyomBeallitas &b, const Elrendezes &e)
        : doc_(doc), sorok_(sorok), b_(b), e_(e), pdf_(b.pdf && e.pdfHelyek)
    {
    }

    // Runs the steps in order and returns the number of pages started.
    int futtat();

private:
    const SzlaSor &fej() const { return sorok_.front(); }
    void ujOldal();
    void oldalTores();
    void sorok();
    void tetel(const Tetel &t);
    void osszesen();
    void befizetesEsEgyenleg();
    void lablec();
    void telefon(const std::vector<TelefonSor> &telefonSorok);
    void csekk();
    double egyenleg() const;

    print::Document &doc_;
    std::vector<SzlaSor> &sorok_;
    const SzlaNyomBeallitas &b_;
    const Elrendezes &e_;
    // PDF positions apply only when both the settings ask for PDF and the layout allows them; the
    // 2014 layout never does.
    const bool pdf_;
    // The top of the line table on every page; oldalTores resets to this same value.
    double row_ = 70;
    int oldal_ = 1;
    // oldal_ is the page number shown in the break note; oldalak_ counts pages actually started
    // and is what futtat returns.
    int oldalak_ = 0;
    // Gross total of all lines, telephone lines included.
    double osszeg_ = 0;
    std::vector<AfaOsszeg> afak_;
    // Filled by sorok only when telefonOsszevon is set; futtat prints it instead of reading the
    // summary from the database.
    std::vector<TelefonSor> telefonOsszesen_;  // the intermediate layout's sums
};

int Nyomas::futtat()
{
    // No lines: nothing is printed, no counter is raised, and the page count is 0.
    if (sorok_.empty())
        return 0;
    // The counter is raised in the database and mirrored on the first line in memory before the
    // header is drawn, so SZLAFEJLEC receives the raised count.
    if ((b_.mode == 1 || b_.pdf) && b_.novel) {
        NYOMTATVA(fej().biz);
        ++sorok_.front().nyomtatva;
    }
    ujOldal();
    sorok();
    osszesen();
    if (b_.utolsoBefizetes)
        befizetesEsEgyenleg();
    lablec();
    if (e_.telefonOsszesito)
        telefon(e_.telefonOsszevon ? telefonOsszesen_ : TELFELGYUJTNYOMTATNI2020(fej().biz));
    csekk();
    return oldalak_;
}

void Nyomas::ujOldal()
{
    doc_.newPage();
    ++oldalak_;
    SZLAFEJLEC(doc_, sorok_, b_.mode, pdf_);
}

// Closes the page with its "oldal vége" note and goes on on a new one.
void Nyomas::oldalTores()
{
    // The note goes 10 below the current row, right-aligned at 200, before the new page starts.
    doc_.text(row_ + 10, 200, QString::number(oldal_) + QStringLiteral(". oldal vége, folytatás a következo lapon"),
              font(7), Align::Right);
    ujOldal();
    row_ = 70;
    ++oldal_;
    doc_.text(70, 8, fej().biz + QStringLiteral(" sz. számla folytatása"), font(7));
    // Leaves room under the continuation label: row 70 becomes 73 for the yellow slip, 74
    // otherwise.
    row_ += b_.csekkFajta == kSargaCsekk ? 3 : 4;
}

void Nyomas::sorok()
{
    QString elozoHely;
    bool elso = true;
    std::map<QString, Tetel> telefonok;  // intermediate layout: per calling number
    std::vector<QString> telefonSorrend;
    for (const SzlaSor &s : sorok_) {
        Tetel t;
        // "SZJ 64.20" becomes "64.20"; other codes are kept as they are.
        t.kod = s.itj.startsWith(QLatin1String("SZJ ")) ? s.itj.mid(4) : s.itj;
        t.nev = s.cikk;
        t.comment = e_.megjegyzes ? s.comment : QString();
        t.me = s.me;
        t.afa = s.afa;
        t.db = s.db;
        t.brutto = s.db * s.ft;
        // Net unit price from the gross one: 1270 at 27% gives 1270 / 127 * 100 = 1000.
        t.egysegNetto = s.ft / (100 + s.afa) * 100;
        if (e_.kerekit2)
            t.egysegNetto = ROUND(t.egysegNetto, 2);
        t.netto = s.db * t.egysegNetto;
        if (e_.kerekit2)
            t.netto = ROUND(t.netto, 2);
        // VAT is the difference, so net plus VAT always equals gross: 2 pieces at 1270 give 2540
        // gross, 2000 net and 540 VAT.
        t.afaErtek = t.brutto - t.netto;

        osszeg_ += t.brutto;
        // Rates are matched by exact equality and added in first-seen order.
        auto it = std::find_if(afak_.begin(), afak_.end(), [&](const AfaOsszeg &a) { return a.afa == s.afa; });
        if (it == afak_.end())
            it = afak_.insert(afak_.end(), AfaOsszeg{s.afa, 0, 0});
        it->netto += t.netto;
        it->brutto += t.brutto;

        // Telephone lines have already been added to the totals and the VAT sums above; here they
        // are only merged by the first 10 characters of the item name, keeping the first line's
        // comment, and not printed one by one.
        if (e_.telefonOsszevon && kTelefonKodok.contains(t.kod)) {
            const QString szam = s.cikk.left(10);
            auto [at, uj] = telefonok.try_emplace(szam);
            if (uj) {
                telefonSorrend.push_back(szam);
                at->second.comment = t.comment;
            }
            at->second.netto += t.netto;
            at->second.brutto += t.brutto;
            continue;
        }

        // The location caption is printed only when the location code differs from the last
        // printed line's, so consecutive lines of one location share one caption.
        if (elso || s.helykod != elozoHely) {
            QString hely = QStringLiteral("Szolgáltatás helye: ") + s.helyCim;
            if (e_.helyOszlop)
                hely += u' ' + s.oszlop;
            doc_.text(row_, 8, hely, font(7, false, true));
            row_ += 4;
        }
        elso = false;
        elozoHely = s.helykod;
        tetel(t);
    }
    // The merged rows come after all other lines, in the order their numbers first appeared; the
    // printed rate is always 27 while the VAT summary keeps the lines' own rates.
    for (const QString &szam : telefonSorrend) {
        Tetel t = telefonok[szam];
        t.kod = QStringLiteral("64.20");
        t.nev = QStringLiteral("Telefon forgalmi díj - ") + szam;
        t.afa = 27;
        t.db = 1;
        t.me = QStringLiteral("HÓ");
        t.egysegNetto = t.netto;
        t.afaErtek = t.brutto - t.netto;
        // The comment stands at its own column in these rows.
        const QString comment = t.comment;
        t.comment.clear();
        // tetel advances row_, so the row is saved to put the comment beside the row just printed,
        // at column 60.
        const double sor = row_;
        tetel(t);
        if (!comment.isEmpty())
            doc_.text(sor, 60, comment, font(6));
        // Quantity 1 and unit "HÓ" per number, the same as the printed row.
        telefonOsszesen_.push_back({szam, QStringLiteral("Telefon forgalmi díj"), 1, QStringLiteral("HÓ"), t.brutto});
    }
}

void Nyomas::tetel(const Tetel &t)
{
    doc_.text(row_, 8, t.kod, font(6));
    // Long when the utf8Length of name plus comment reaches nevHatar: with 50, a 40-long name and
    // a 12-long comment give 52, so the name stands alone and the comment goes on the next row, 3
    // lower.
    const bool hosszu = utf8Length(t.nev.toStdString()) + utf8Length(t.comment.toStdString()) >= size_t(e_.nevHatar);
    if (!hosszu)
        doc_.text(row_, e_.nevOszlop,
                  t.comment.isEmpty() ? t.nev : t.nev + QStringLiteral(" (") + t.comment + u')', font(6));
    doc_.text(row_, 90, szam(t.afa), font(7), Align::Right);
    doc_.text(row_, 105, szam(t.db), font(7), Align::Right);
    doc_.text(row_, 115, t.me, font(7));
    doc_.text(row_, 140, ft2(t.egysegNetto), font(7), Align::Right);
    doc_.text(row_, 160, ft2(t.netto), font(7), Align::Right);
    doc_.text(row_, 178, ft2(t.afaErtek), font(7), Align::Right);
    // Layouts with bruttoFtpic print the gross with ft instead of ft2.
    doc_.text(row_, 200, e_.bruttoFtpic ? ft(t.brutto) : ft2(t.brutto), font(7), Align::Right);
    if (hosszu) {
        doc_.text(row_, e_.nevOszlop, t.nev, font(6));
        if (!t.comment.isEmpty()) {
            row_ += 3;
            doc_.text(row_, e_.nevOszlop, u'(' + t.comment + u')', font(6));
        }
    }
    row_ += e_.sorLepes;
    // The break comes after printing, so the last row of a page may sit past oldalHatar by less
    // than one sorLepes.
    if (row_ > e_.oldalHatar)
        oldalTores();
}

void Nyomas::osszesen()
{
    // PDF output draws the rule 2 higher.
    doc_.rule(pdf_ ? row_ - 2 : row_, 8, 200, 0.2);
    doc_.text(row_ + 2, 135, "Számla összege:", font(10, true, true));
    doc_.text(row_ + 2, 200, ft(osszeg_) + QStringLiteral(" Ft"), font(11, true, true), Align::Right);
    // The amount in words uses the total rounded to whole forints.
    doc_.text(row_ + 8, 200, QStringLiteral("Azaz, ") + QString::fromStdString(FTKI(ROUND(osszeg_, 0))) +
                                 QStringLiteral(" Ft"),
              font(7, false, true), Align::Right);

    // Version 1 prints a larger label at column 150; the others print it at the left edge of the
    // summary.
    if (e_.verzio == 1)
        doc_.text(row_ + 2, 150, "Számlaösszesíto", font(11));
    else
        doc_.text(row_ + 2, 8, "Számlaösszesítő", font(7));
    doc_.text(row_ + 2, 40, "Nettó Ár", font(7), Align::Right);
    doc_.text(row_ + 2, 55, "ÁFA Érték", font(7), Align::Right);
    doc_.text(row_ + 2, 70, "Bruttó Ár", font(7), Align::Right);
    row_ += 5;
    doc_.rule(row_, 8, 70, 0.1);
    row_ += 2;
    double netto = 0, brutto = 0;
    for (const AfaOsszeg &a : afak_) {
        // Each rate is rounded on its own and VAT is taken as the difference, so the summary's
        // gross can differ from the total printed above: two rates of 100.4 each sum to 200 here
        // against 200.8 above.
        const double n = ROUND(a.netto, 0), g = ROUND(a.brutto, 0);
        // The rate right-aligned in ten characters, as a whole number.
        doc_.text(row_, 8, szam(a.afa).rightJustified(10) + QStringLiteral("%-os ÁFA:"), font(7));
        doc_.text(row_, 40, ft(n), font(7), Align::Right);
        doc_.text(row_, 55, ft(g - n), font(7), Align::Right);
        doc_.text(row_, 70, ft(g), font(7), Align::Right);
        row_ += 4;
        netto += n;
        brutto += g;
    }
    doc_.rule(row_, 8, 70, 0.1);
    row_ += 2;
    doc_.text(row_, 40, ft(netto), font(7, true), Align::Right);
    doc_.text(row_, 55, ft(brutto - netto), font(7, true), Align::Right);
    doc_.text(row_, 70, ft(brutto), font(7, true), Align::Right);
}

double Nyomas::egyenleg() const
{
    // The balance is taken as of the issue date, parsed from the stored "yyyy.MM.dd" text; a
    // positive result is an overpayment.
    const QDate kelt = QDate::fromString(fej().datum, QStringLiteral("yyyy.MM.dd"));
    return egyenlegForint(EGYENLEG(fej().subId.toStdString(), false, kelt).egyenleg);
}

void Nyomas::befizetesEsEgyenleg()
{
    // Going through toLongLong rewrites the id as a plain integer; text that is not a number
    // becomes "0".
    const std::string id = std::to_string(fej().subId.toLongLong());
    const std::string kelt = sqlQuote(fej().datum.toStdString());
    // Payments ("B") not marked storno "F", dated up to the issue date, summed per document.
    const std::string felt = " WHERE sub_id=" + id + " and jel=\"B\" and (storno !=\"F\") and datum <= " + kelt +
                             " group by biz";
    // The ledger and the archive together; the latest such payment wins.
    Result r = SQL("Select datum as Datum, sum(db * ft) as Bizft FROM invoices" + felt +
                   " union Select datum as Datum, sum(db * ft) as Bizft FROM invoices_archive" + felt +
                   " order by datum desc limit 1");
    QString datum, osszeg;
    // Without any payment the line is still printed, with empty date and amount.
    if (r.LASTREC() > 0) {
        const Row row = r.GETROW(1);
        datum = QString::fromStdString(HU_WIN(row.FIELDGET("Datum")));
        osszeg = ft(row.num("Bizft"));
    }
    row_ += 4;
    doc_.text(row_, 8,
              QStringLiteral("Utolsó befizetés dátuma:  ") + datum + QStringLiteral("  Összege: ") + osszeg +
                  QStringLiteral(" Ft  Köszönjük! "),
              font(8, true));
    // The 2014 layout always shows the balance; the others only when the invoice is dated today.
    if (e_.egyenlegMindig || maSzoveg() == fej().datum) {
        const double e = egyenleg();
        doc_.text(row_, 200,
                  QStringLiteral("Aktuális egyenleg, ") + (e > 0 ? QStringLiteral("túlfizetés:") : QStringLiteral("befizetendo:")) +
                      ft(std::fabs(e)) + QStringLiteral(" Ft"),
                  font(8, true), Align::Right);
    }
    row_ += 3;
}

void Nyomas::lablec()
{
    // Fills in any missing invoice texts before SZLADUMA reads them.
    szamlaSzovegekPotlasa();
    row_ += 4;
    for (const std::string &line : SZLADUMA()) {
        doc_.text(row_, 8, line, font(7));
        row_ += e_.labLepes;
    }
    const std::vector<std::string> masodik = SZLADUMA2();
    // The second block is optional; without it no extra spacing is added.
    if (masodik.empty())
        return;
    row_ += 1;
    for (const std::string &line : masodik) {
        doc_.text(row_, 8, line, font(e_.lab2Meret));
        row_ += e_.labLepes;
    }
    row_ += 3;
}

void Nyomas::telefon(const std::vector<TelefonSor> &sorok)
{
    if (sorok.empty())
        return;
    doc_.text(row_, 8, "Telefon részletező:", font(8, true));
    row_ += 3;
    const double elso = row_;
    print::Font szamFont = font(6, true);
    szamFont.underline = true;
    double oszlop = 8, row = elso;
    QString elozo;
    for (size_t i = 0; i < sorok.size(); ++i) {
        // Ten entries per column: 0 to 9 at 8, 10 to 19 at 67, from 20 on at 130; the number is
        // printed again at the top of each new column.
        if (i == 10 || i == 20) {
            oszlop = i == 10 ? 67 : 130;
            row = elso;
            elozo.clear();
        }
        const TelefonSor &t = sorok[i];
        if (t.szam != elozo) {
            doc_.text(row, oszlop, t.szam, szamFont);
            row += 3;
            elozo = t.szam;
        }
        doc_.text(row, oszlop, t.leiras, font(5));
        doc_.text(row, oszlop + 38, szam(t.mennyiseg), font(5), Align::Right);
        doc_.text(row, oszlop + 40, t.me, font(5));
        doc_.text(row, oszlop + 55, ft2(t.brutto), font(5), Align::Right);
        row += 3;
    }
    // Moves on by a fixed 30 from the first entry row, however many rows were used.
    row_ = elso + 30;
}

void Nyomas::csekk()
{
    // The break happens even when no slip follows.
    if (row_ >= 200)
        oldalTores();
    double osszeg = ROUND(osszeg_, 0);
    // A slip for the balance: an overpayment gives 0, a debt of 5000 (balance -5000) gives 5000.
    if (b_.csekkEgyenlegre) {
        const double e = egyenleg();
        osszeg = e > 0 ? 0 : -e;
    }
    if (b_.nincsCsekk)
        return;
    const SzlaSor &s = fej();
    const std::string id = s.subId.toStdString();
    // PDF output always uses CSEKKNYOMT with its PDF flag; on paper a slip kind other than these
    // two prints no slip.
    if (b_.pdf)
        CSEKKNYOMT(doc_, id, osszeg, s.megj, s.hatarido, true);
    else if (b_.csekkFajta == kSargaCsekk)
        POSTAICSEKKNYOMT(doc_, id, osszeg, s.megj, s.hatarido, s.biz, b_.mode);
    else if (b_.csekkFajta == kTakszovCsekk)
        CSEKKNYOMT(doc_, id, osszeg, s.megj, s.hatarido);
}

}  // namespace

// The printer is a temporary that holds the arguments by reference only for this call.
int nyomtat(print::Document &doc, std::vector<SzlaSor> &sorok, const SzlaNyomBeallitas &b, const Elrendezes &e)
{
    return Nyomas(doc, sorok, b, e).futtat();
}

}  // namespace szlanyom

// Version 3: the default Elrendezes unchanged.
int SZLANYOM2020(print::Document &doc, std::vector<SzlaSor> &sorok, const SzlaNyomBeallitas &b)
{
    return szlanyom::nyomtat(doc, sorok, b, szlanyom::Elrendezes());
}

// Version 2 differs by its name column and limit, two-decimal rounding, whole-forint gross and
// merged telephone lines.
int SZLANYOM(print::Document &doc, std::vector<SzlaSor> &sorok, const SzlaNyomBeallitas &b)
{
    szlanyom::Elrendezes e;
    e.verzio = 2;
    e.nevOszlop = 25;
    e.nevHatar = 50;
    e.kerekit2 = true;
    e.bruttoFtpic = true;
    e.telefonOsszevon = true;
    return szlanyom::nyomtat(doc, sorok, b, e);
}

// Version 1: no location oszlop text, no line comments, wider row steps, a lower page limit, no
// telephone summary, the balance always shown and no PDF positions.
int SZLANYOM2014(print::Document &doc, std::vector<SzlaSor> &sorok, const SzlaNyomBeallitas &b)
{
    szlanyom::Elrendezes e;
    e.verzio = 1;
    e.nevOszlop = 25;
    e.helyOszlop = false;
    e.megjegyzes = false;
    e.sorLepes = 4;
    e.oldalHatar = 260;
    e.telefonOsszesito = false;
    e.egyenlegMindig = true;
    e.labLepes = 4;
    e.lab2Meret = 14;
    e.pdfHelyek = false;
    return szlanyom::nyomtat(doc, sorok, b, e);
}

// Any version other than 1 or 2, including 3 and 0, prints with the 2020 layout.
int szlaNyomVerzioSzerint(print::Document &doc, int version, std::vector<SzlaSor> &sorok, const SzlaNyomBeallitas &b)
{
    if (version == 1)
        return SZLANYOM2014(doc, sorok, b);
    if (version == 2)
        return SZLANYOM(doc, sorok, b);
    return SZLANYOM2020(doc, sorok, b);
}

}  // namespace kelvos
