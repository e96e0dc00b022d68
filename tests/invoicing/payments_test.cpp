// Payments and balances on the real server: the balance and F_Egyenleg, saving
// a payment (numbers, rounding, types, refusals), the receipt and the balance
// letter read back from their PDFs, and the kelvos-admin commands.
#include "tests/support/admin_process.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "invoicing/befizment.h"
#include "invoicing/befiznyom.h"
#include "invoicing/egyenleg.h"
#include "invoicing/ekozlo.h"
#include "platform/paths.h"
#include "platform/print_pdf.h"
#include "tests/desk/register_helpers.h"
#include "tests/invoicing/print_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// The current year is read once at start. Every dated row is built from it, so the tests keep
// working in any year. The closing entry is named after the year before it.
const int kYear = QDate::currentDate().year();

// Puts the current year in front of a "MM.DD" text, giving the "yyyy.MM.dd" form the rows store;
// "01.10" becomes "<year>.01.10".
std::string thisYear(const char *monthDay)
{
    return std::to_string(kYear) + "." + monthDay;
}

// Same as thisYear but with the previous year, for the archive rows that must fall outside this
// year's balance.
std::string lastYear(const char *monthDay)
{
    return std::to_string(kYear - 1) + "." + monthDay;
}

// The print tests' database and working folder, with the payments' own subscribers.
class Payments : public PrintFixture {
protected:
    void SetUp() override
    {
        // The company block is set after the base fixture so it wins. The receipt test expects
        // these six texts in this order: name at row 5, then address, tax number, bank account,
        // e-mail and the customer-service number.
        PrintFixture::SetUp();
        G.CEGTOMB = {"Kábel Kft.", "7700 Mohács, Fő tér 1.", "12345678-2-02", "11111111-22222222", "iroda@kabel.hu",
                     "69/123-456"};
    }

    // Each call inserts a new city and street, so every subscriber has its own rows; the receipt
    // expects them as "7700 Mohács" and "Kossuth utca 12". The opening balance goes into nyitoft.
    // The value returned is what exec gives for the subs insert, used as the subscriber id.
    static long long subscriber(const std::string &name, double opening = 0)
    {
        const long long city = exec("INSERT INTO cities (name, irsz) VALUES ('Mohács', '7700')");
        const long long street = exec("INSERT INTO streets (name) VALUES ('Kossuth utca')");
        return exec("INSERT INTO subs (name, city_id, street_id, hsz, aktiv, nyitoft) VALUES (" + sqlQuote(name) + ", "
                    + std::to_string(city) + ", " + std::to_string(street) + ", '12', 'A', " + NUMTEXT(opening) + ")");
    }
    // One ledger row: jel "S" invoice line, "B" payment, "Z" year-end closing entry.
    static void row(long long sub, const char *jel, const std::string &biz, const std::string &datum, double db,
                    double ft, const char *storno = " ", const char *table = "invoices")
    {
        exec(std::string("INSERT INTO ") + table + " (sub_id, jel, biz, datum, db, ft, storno) VALUES ("
             + std::to_string(sub) + ", '" + jel + "', " + sqlQuote(biz) + ", " + sqlQuote(datum) + ", "
             + NUMTEXT(db) + ", " + NUMTEXT(ft) + ", '" + storno + "')");
    }
    // The subscriber of the balance cases: opening -5000, invoices 12000, payments 10000,
    // beside voided documents, a closing entry, the archive and another subscriber.
    static long long debtor()
    {
        // Trace of the expected balance: invoices 2×3000 + 1000 + 5000 = 12000, with the voided
        // 777 left out. Payments 4000 + 6000 = 10000, with the voided 555 left out. Balance =
        // -5000 − 12000 + 10000 = -7000.
        const long long sub = subscriber("Adós Ádám", -5000);
        row(sub, "S", "500001", thisYear("01.10"), 2, 3000);
        row(sub, "S", "500001", thisYear("01.10"), 1, 1000);
        row(sub, "S", "500002", thisYear("02.10"), 1, 5000);
        row(sub, "S", "500003", thisYear("02.11"), 1, 777, "F");
        row(sub, "B", "800001", thisYear("01.20"), 1, 4000);
        row(sub, "B", "800002", thisYear("02.20"), 1, 6000);
        row(sub, "B", "800003", thisYear("02.21"), 1, 555, "F");
        // The closing entry carries the same -5000 as the opening balance. It does not count in
        // befiz, but the balance letter lists it among the payments and adds it into their total.
        row(sub, "Z", "Z" + std::to_string(kYear - 1), thisYear("01.01"), 1, -5000);
        row(sub, "S", "400001", lastYear("05.10"), 1, 9999, " ", "invoices_archive");
        row(sub, "B", "700001", lastYear("06.10"), 1, 3333, " ", "invoices_archive");
        const long long other = subscriber("Más Mária");
        row(other, "B", "800004", thisYear("01.20"), 1, 100000);
        return sub;
    }
    static std::string payments(long long sub)
    {
        // Joins every "B" row of the subscriber, in id order, as
        // biz|datum|ft|megj|tipus|kerekites|storno, with ';' between rows. Adding 0e0 turns ft
        // into a double, so a stored 1002 prints as "1002" and a fraction as "1002.5".
        return SQL("SELECT GROUP_CONCAT(CONCAT_WS('|', biz, datum, ft + 0e0, megj, tipus, kerekites, storno) ORDER BY id "
                   "SEPARATOR ';') FROM invoices WHERE jel='B' AND sub_id=" + std::to_string(sub))
            .GETROW(1)
            .FIELDGET(1)
            .trimmed();
    }
    QString pdf(const print::Document &doc, const QString &name)
    {
        // The path is returned even when writing fails, so the test carries on and reports every
        // mismatch.
        const QString path = QDir(home.path()).filePath(name);
        EXPECT_TRUE(print::writePdf(doc, path));
        return path;
    }
};

// Chooses which edge of a word is compared with the expected column. Any ignores the column and
// checks only the text, page and row.
enum class Edge { Left, Right, Any };

// Expects a word on `page` whose top is at `row` (the line's top, within the
// font's leading) and whose left or right edge is at `col`, in millimetres.
void expectWordAt(const std::vector<Word> &words, const QString &text, double row, double col = 0,
                  Edge edge = Edge::Left, int page = 1)
{
    // The first match ends the search. The row window runs from 0.5 mm above to 2.5 mm below the
    // expected top, because a word's top lies a little under the line's top. With row 30, a word
    // whose top is at 31.8 passes.
    for (const Word &w : words) {
        const double x = edge == Edge::Right ? w.right : w.left;
        if (w.text == text && w.page == page && (edge == Edge::Any || std::fabs(x - col) < 0.5)
            && w.top > row - 0.5 && w.top < row + 2.5)
            return;
    }
    // A non-fatal failure, so the remaining expectations of the test still run.
    ADD_FAILURE() << "no \"" << text.toStdString() << "\" at " << row << "/" << col << " on page " << page;
}

bool hasWord(const std::vector<Word> &words, const QString &text)
{
    // As used here, findWord reports a miss as a word on page 0.
    return findWord(words, text).page != 0;
}

}  // namespace

TEST_F(Payments, BalanceCountsLiveDocumentsOfTheYearAndAgreesWithTheServer)
{
    const long long sub = debtor();
    // egyenleg = nyito − szamla + befiz; for debtor that is -5000 − 12000 + 10000 = -7000.
    const Egyenleg e = EGYENLEG(std::to_string(sub));
    EXPECT_DOUBLE_EQ(e.nyito, -5000);
    EXPECT_DOUBLE_EQ(e.szamla, 12000);
    EXPECT_DOUBLE_EQ(e.befiz, 10000);
    EXPECT_DOUBLE_EQ(e.egyenleg, -7000);
    // The server-side function has to give the same figure as the client-side sum.
    EXPECT_DOUBLE_EQ(number("SELECT F_Egyenleg(" + std::to_string(sub) + ")"), e.egyenleg);
    EXPECT_EQ(egyenlegFelirat(e.egyenleg), "Hátralék:");

    // Up to a day: the later invoice and payment stay out.
    const Egyenleg january = EGYENLEG(std::to_string(sub), false, QDate(kYear, 1, 31));
    EXPECT_DOUBLE_EQ(january.szamla, 7000);
    EXPECT_DOUBLE_EQ(january.befiz, 4000);
    EXPECT_DOUBLE_EQ(january.egyenleg, -8000);

    // No payment yet, an unknown subscriber and a text that is no id.
    const long long fresh = subscriber("Új Ubul", 250);
    // With no payment at all, the missing payment sum counts as zero on both sides: 250 − 1000 =
    // -750.
    row(fresh, "S", "500010", thisYear("03.01"), 1, 1000);
    EXPECT_DOUBLE_EQ(EGYENLEG(std::to_string(fresh)).egyenleg, -750);
    EXPECT_DOUBLE_EQ(number("SELECT F_Egyenleg(" + std::to_string(fresh) + ")"), -750);
    // An unknown id gives zero. A text that is not a number matches no subscriber rather than all
    // of them.
    EXPECT_DOUBLE_EQ(EGYENLEG("999999").egyenleg, 0);
    EXPECT_DOUBLE_EQ(EGYENLEG("1 or 1=1").szamla, 0);
}

TEST_F(Payments, FractionsStayInTheFiguresAndAreRoundedWhereComparedOrShown)
{
    // Paid the printed 1000 of an invoice of 1000.35: the ledger keeps the fraction.
    const long long sub = subscriber("Kerek Kata");
    // The invoice of 1000.35 paid with 1000 leaves -0.35. The label is chosen on the rounded
    // figure, which is 0, so it reads "Túlfizetés:" and not "Hátralék:".
    row(sub, "S", "500001", thisYear("01.10"), 1, 1000.35);
    row(sub, "B", "800001", thisYear("01.20"), 1, 1000);
    const Egyenleg e = EGYENLEG(std::to_string(sub));
    EXPECT_NEAR(e.egyenleg, -0.35, 1e-9);
    EXPECT_NEAR(number("SELECT F_Egyenleg(" + std::to_string(sub) + ")"), -0.35, 1e-9);
    EXPECT_EQ(egyenlegFelirat(e.egyenleg), "Túlfizetés:");

    const struct {
        double balance, forint;
        const char *label;
    } cases[] = {{-0.35, 0, "Túlfizetés:"}, {-0.5, -1, "Hátralék:"}, {0.5, 1, "Túlfizetés:"},
                 {-7000.49, -7000, "Hátralék:"}, {2.5, 3, "Túlfizetés:"}};
    // Rounding is half away from zero: -0.5 gives -1 and 2.5 gives 3. "Hátralék:" appears only
    // when the rounded forint is below zero.
    for (const auto &c : cases) {
        EXPECT_EQ(egyenlegForint(c.balance), c.forint) << c.balance;
        EXPECT_EQ(egyenlegFelirat(c.balance), c.label) << c.balance;
    }
    const QDate day(kYear, 3, 4);
    const QString start = "Az ön egyenlege " + day.toString("yyyy.MM.dd") + "-n: ";
    // The date is written yyyy.MM.dd. A rounded 0 has no suffix. A debt shows its absolute value
    // with "TARTOZÁS!". An overpayment is rounded as well, so 1234.5 is shown as 1235.
    EXPECT_EQ(befizEgyenlegSzoveg(-0.35, day), start + "0 Ft");
    EXPECT_EQ(befizEgyenlegSzoveg(-7000, day), start + "7000 Ft TARTOZÁS!");
    EXPECT_EQ(befizEgyenlegSzoveg(1234.5, day), start + "1235 Ft túlfizetés!");
}

TEST_F(Payments, CashRoundingOfTheAmount)
{
    const struct {
        double amount, difference;
        const char *text;
    } cases[] = {{1002, -2, "Befizetve: 1000 Ft, kerekítés: -2 Ft"},
                 {1003, 2, "Befizetve: 1005 Ft, kerekítés: 2 Ft"},
                 {1002.5, 3, "Befizetve: 1005 Ft, kerekítés: 3 Ft"},
                 {1000, 0, ""},
                 {-1003, -2, "Befizetve: -1005 Ft, kerekítés: -2 Ft"}};
    // The amount is rounded to a multiple of 5 and the difference is rounded forint: 1002 goes to
    // 1000 (−2), 1003 to 1005 (+2), and 1002.5 to 1005, where the 2.5 rounds to 3. With no
    // difference the text is empty.
    for (const auto &c : cases) {
        EXPECT_EQ(BEFIZKEREKITES(c.amount), c.difference) << c.amount;
        EXPECT_EQ(befizKerekitesSzoveg(c.amount), c.text) << c.amount;
    }
}

TEST_F(Payments, SavingWritesThePaymentDocument)
{
    const long long sub = subscriber("O'Brien Anna");
    const QDate today(kYear, 6, 15);
    auto pay = [&](double amount, const QString &type, const QString &remark, const QString &biz = {}) {
        // An empty biz asks for a new document number. A given biz rewrites that document. The
        // last argument is the day counted as today.
        return befizetesMentese({QString::number(sub), today, amount, remark, type, biz}, today);
    };

    // The fixture's counter starts at 800000, so the first payment gets 800001. The remark is
    // trimmed before saving, and PTAR applies the cash rounding of 1002 to -2.
    const BefizMentes cash = pay(1002, "PTAR", "  PÉNZTÁRI BEFIZETÉS ");
    ASSERT_TRUE(cash.saved);
    EXPECT_EQ(cash.biz, "800001");
    EXPECT_EQ(cash.kerekites, -2);
    // Six characters, not bytes; a quote in the remark is stored as typed; no rounding but for the cash desk.
    ASSERT_TRUE(pay(5000, "DÍJBESZEDO", "it's \\ paid").saved);
    ASSERT_TRUE(pay(1002.5, "BÓLYI TKSZ", "bank").saved);
    const std::string date = today.toString("yyyy-MM-dd").toStdString();
    // Types are cut to six characters, so "BÓLYI TKSZ" keeps its trailing blank as "BÓLYI ". The
    // 1002.5 bank payment is stored unrounded, with kerekites 0.
    EXPECT_EQ(payments(sub), "800001|" + date + "|1002|PÉNZTÁRI BEFIZETÉS|PTAR|-2|;"
                             "800002|" + date + "|5000|it's \\ paid|DÍJBES|0|;"
                             "800003|" + date + "|1002.5|bank|BÓLYI |0|");
    EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join('\n').toStdString();

    // A correction to a bank type loses the cash rounding, and is voided no more.
    SQL("UPDATE invoices SET storno='F' WHERE biz='800001'");
    const BefizMentes corrected = pay(1003, "KÉSZPÉNZ BANKBA", "javítva", "800001");
    ASSERT_TRUE(corrected.saved);
    EXPECT_EQ(corrected.biz, "800001");
    EXPECT_EQ(text("SELECT CONCAT_WS('|', ft + 0e0, tipus, kerekites, storno) FROM invoices WHERE biz='800001'"),
              "1003|KÉSZPÉ|0|");
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoices WHERE jel='B'"), 3);
}

TEST_F(Payments, SavingRefusesAndWarns)
{
    const long long sub = subscriber("Próba Péter");
    const QDate today(kYear, 6, 15);
    auto pay = [&](const QDate &date, double amount, const QString &type) {
        // The scripted messages are cleared before each call, so the log holds only that call's
        // messages.
        scripted().clear();
        return befizetesMentese({QString::number(sub), date, amount, "megj", type, {}}, today).saved;
    };
    // A zero amount is refused with an error. A blank type is refused with a warning. Neither
    // writes a row or draws a number: BizSzam stays at 800000.
    EXPECT_FALSE(pay(today, 0, "PTAR"));
    EXPECT_EQ(scripted().log, QStringList{"msg:Hiba:Nem adott meg összeget..."});
    EXPECT_FALSE(pay(today, 100, " "));
    EXPECT_EQ(scripted().log, QStringList{"msg:Figyelmeztetés:Kérem válasszon befizetés típust!"});
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoices"), 0);
    EXPECT_EQ(text("SELECT Ertek FROM rendszer WHERE Azonositonev='BizSzam'"), "800000") << "no number drawn";

    // Last year's payment without a type: saved after the warning.
    EXPECT_TRUE(pay(QDate(kYear - 1, 12, 30), 100, ""));
    EXPECT_EQ(scripted().log, QStringList{"msg:Talán hiba:Nem ezévi dátumot adta meg, ha nem ezt szeretné, javítsa a "
                                          "bizonylatot!"});
    EXPECT_EQ(payments(sub), "800001|" + std::to_string(kYear - 1) + "-12-30|100|megj||0|");

    // No number could be drawn: nothing is written.
    SQL("DELETE FROM rendszer WHERE Azonositonev='BizSzam'");
    EXPECT_FALSE(pay(today, 100, "PTAR"));
    ASSERT_EQ(scripted().messages.size(), 1);
    EXPECT_TRUE(scripted().messages[0].contains("bizonylatszám")) << scripted().messages[0].toStdString();
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoices"), 1);
}

TEST_F(Payments, ReceiptPrintsThePaymentRoundingAndBalance)
{
    const long long sub = debtor();
    // name2 is printed after the name ("Adós Ádám Anna"), and the tax number goes on the "Ügyfél:"
    // line.
    exec("UPDATE subs SET adoszam='12345676-2-02', name2='Anna' WHERE id=" + std::to_string(sub));
    // Inserted directly with db_time, which gives the "09:08:07" in the amount line and in the
    // footer.
    exec("INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, megj, tipus, kerekites, db_time) VALUES ("
         + std::to_string(sub) + ", 'B', '800010', " + sqlQuote(thisYear("03.05"))
         + ", 1, 1002, 'PÉNZTÁRI BEFIZETÉS', 'PTAR', -2, " + sqlQuote(thisYear("03.05") + " 09:08:07") + ")");
    const QDateTime now(QDate(kYear, 3, 6), QTime(10, 11, 12));
    // The printed balance is debtor's -7000 plus this 1002, so -5998, shown as "5998 Ft
    // TARTOZÁS!". The date in it is the print day taken from now, not the payment day.
    const std::optional<print::Document> doc = befizNyomDocument("800010", now);
    ASSERT_TRUE(doc);
    const auto files = renderBoth(*doc);
    const QString created = QDate(kYear, 3, 5).toString("yyyy.MM.dd") + ".";
    const QString today = now.date().toString("yyyy.MM.dd");
    // The subscriber id padded to six digits: id 42 gives "ID000042".
    const QString id = "ID" + QString::number(sub).rightJustified(6, '0');
    expectLayoutBoth(files, {
        {"Befizetés", 8, 200, true},
        {"Bizonylat száma: 800010", 15, 200, true},
        {"Kábel Kft.", 5, 45},
        {"7700 Mohács, Fő tér 1.", 10, 45},
        {"Adószám: 12345678-2-02", 15, 45},
        {"Bankszámla: 11111111-22222222", 19, 45},
        {"E-mail: iroda@kabel.hu", 23, 45},
        {"Ügyfélszolgálat: 69/123-456", 35, 10},
        {"Ügyfél:", 45, 110},
        {id, 45, 125},
        {"Adós Ádám Anna", 49, 110},
        {"7700 Mohács", 53, 110},
        {"Kossuth utca 12", 57, 110},
        {created + " 09:08:07 PÉNZTÁRI BEFIZETÉS 1 002 Ft", 75, 200, true},
        {"Azaz, egyezer-kettő Ft", 82, 200, true},
        {"Az ön egyenlege " + today + "-n: 5998 Ft TARTOZÁS!", 85, 10},
        {"Befizetve: 1000 Ft, kerekítés: -2 Ft", 90, 200, true},
        {"KÖSZÖNJÜK A BEFIZETÉST !", 95, 200, true},
        {"Aláírás", 122, 175},
        {"Befizetve: " + created + " 09:08:07, Nyomtatva: " + today + " 10:11:12", 280, 10},
        {G.PROGNEV, 280, 170},
    });
    // The subscriber's tax number follows "Ügyfél:" after 27 blanks, beyond the id.
    const std::vector<Word> words = pdfWords(files.first);
    const Word taxNumber = findWord(words, "12345676-2-02");
    // The tax number shares the "Ügyfél:" row and starts right of the id.
    EXPECT_NEAR(taxNumber.top, 45, 0.5);
    EXPECT_GT(taxNumber.left, findWord(words, id).right);

    // Our own picture is written once, and the operator's own is kept whatever its case.
    const QImage picture(homePath("befizetes.jpg"));
    EXPECT_EQ(picture.size(), QSize(900, 600));
    QDir(home.path()).remove("befizetes.jpg");
    QImage own(30, 20, QImage::Format_RGB32);
    own.fill(Qt::blue);
    ASSERT_TRUE(own.save(QDir(home.path()).filePath("BEFIZETES.JPG")));
    ASSERT_TRUE(befizNyomDocument("800010", now));
    EXPECT_EQ(QImage(befizetesPicturePath()).size(), QSize(30, 20));
    // Without QDir::CaseSensitive the name filter ignores case. The single entry shows that the
    // second receipt used the operator's file and wrote no lower-case copy beside it.
    EXPECT_EQ(QDir(home.path()).entryList({"befizetes.jpg"}, QDir::Files),
              QStringList{"BEFIZETES.JPG"});

    EXPECT_FALSE(befizNyomDocument("899999", now)) << "no such payment";
}

TEST_F(Payments, BalanceLetterListsLiveDocumentsAndTheBalance)
{
    const long long sub = debtor();
    // Invoices are grouped by number, so 500001's two lines total 7 000. The closing entry leads
    // the payments, and the payments total is -5000 + 4000 + 6000 = 5 000.
    const auto files = renderBoth(ekozloDocument(std::to_string(sub), false));
    const QString z = "Z" + QString::number(kYear - 1);
    // Invoices by number with their totals at the left, payments and the closing entry at the right.
    expectLayoutBoth(files, {
        {"Egyenleg közlo", 8, 200, true},
        {"Számlák:", 75, 10},
        {"Befizetések:", 75, 70},
        {"Év eleji nyitó:", 75, 135},
        {"Hátralék:", 85, 135},
        {QString::fromStdString(thisYear("01.10")), 80, 10},
        {"500001", 80, 25},
        {"7 000 Ft", 80, 50, true},
        {QString::fromStdString(thisYear("01.01")), 80, 70},
        {z, 80, 90},
        {"-5 000 Ft", 80, 115, true},
        {"500002", 84, 25},
        {"5 000 Ft", 84, 50, true},
        {"800001", 84, 90},
        {"800002", 88, 90},
        {"6 000 Ft", 88, 115, true},
        {"Számlák összesen:12 000", 92, 10},
        {"Befizetések összesen:5 000", 92, 70},
        {"Befizetések bizonylatszámainál a \"Z\" jelű tételek az év végi záráskori egyenleget mutatják.", 288, 200,
         true},
    });
    // The debt is shown without its sign: -7000 becomes "Hátralék: 7 000".
    const QString flat = pdfText(files.first).simplified();
    EXPECT_TRUE(flat.contains("Év eleji nyitó: -5 000")) << flat.toStdString();
    EXPECT_TRUE(flat.contains("Hátralék: 7 000")) << flat.toStdString();
    const std::vector<Word> words = pdfWords(files.first);
    // Voided documents, the other subscriber's payment and the archive rows stay out, and so does
    // the previous-years heading.
    for (const QString &left : {"500003", "800003", "800004", "400001", "700001", "Elozo"})
        EXPECT_FALSE(hasWord(words, left)) << left.toStdString();

    // With the archive, the previous years' lists follow.
    expectLayout(pdf(ekozloDocument(std::to_string(sub), true), "archiv.pdf"),
                 {{"Elozo évek számlái:", 102, 10},
                  {"Elozo évek befizetései:", 102, 70},
                  {"400001", 107, 25},
                  {"9 999 Ft", 107, 50, true},
                  {"700001", 107, 90},
                  {"3 333 Ft", 107, 115, true}});
}

TEST_F(Payments, BalanceLetterContinuesOnNewPages)
{
    const long long sub = subscriber("Sok Számla");
    // Sixty invoices of 100 each, one per day from the second day of the year.
    for (int i = 1; i <= 60; ++i)
        row(sub, "S", std::to_string(500000 + i), QDate(kYear, 1, 1).addDays(i).toString("yyyy.MM.dd").toStdString(), 1,
            100);
    const QString path = pdf(ekozloDocument(std::to_string(sub), false), "hosszu.pdf");
    // Page 2 restarts at row 34: 500049 is at 34 and 500060 at 34 + 11×4 = 78. The total, 60×100 =
    // 6 000, comes on the next line at 82.
    EXPECT_EQ(pdfPages(path), 2);
    // From row 80 every 4 mm: 48 lines reach row 268, the 49th starts the next page.
    expectLayout(path, {{"500048", 268, 25},
                        {"500049", 34, 25, false, 2},
                        {"500060", 78, 25, false, 2},
                        {"Számlák összesen:6 000", 82, 10, false, 2}});
    // The continuation mark sits above the first row of page 2; Edge::Any skips the column check.
    expectWordAt(pdfWords(path), "folytatás...", 30, 0, Edge::Any, 2);
}

namespace {

using Outcome = test::AdminRun;

Outcome admin(const QStringList &args, const QString &home, const std::string &database)
{
    return test::runAdmin(args, {home, database});
}

}  // namespace

TEST_F(Payments, AdminCommandsPayPrintAndReport)
{
    const long long sub = debtor();
    // The counter is set to 800100, so the command's payment gets 800101.
    SQL("UPDATE rendszer SET Ertek='800100' WHERE Azonositonev='BizSzam'");
    const QString id = QString::number(sub);
    const QString receipt = QDir(home.path()).filePath("nyugta.pdf");
    auto run = [&](const QStringList &args) { return admin(args, home.path(), db.name()); };

    // By default the payment is dated today with the cash-desk type and remark. Its balance is
    // -7000 + 1002 = -5998, and the receipt reports one page.
    const Outcome paid = run({"pay", id, "1002", "--receipt", receipt});
    ASSERT_EQ(paid.exitCode, 0) << paid.err.toStdString();
    EXPECT_EQ(paid.out, "biz\tft\tkerekites\tegyenleg\n800101\t1002\t-2\t-5998\n" + receipt + "\t1 oldal\n");
    EXPECT_EQ(text("SELECT CONCAT_WS('|', megj, tipus, datum = CURDATE()) FROM invoices WHERE biz='800101'"),
              "PÉNZTÁRI BEFIZETÉS|PTAR|1");
    EXPECT_TRUE(pdfText(receipt).contains("kerekítés: -2 Ft"));

    // A refused payment exits 1 with the error on stderr. A warning from a saved payment also goes
    // to stderr, with exit 0.
    const Outcome refused = run({"pay", id, "0"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("Nem adott meg összeget...")) << refused.err.toStdString();
    const Outcome lastYear = run({"pay", id, "500", "--type", "", "--date", QString::number(kYear - 1) + ".12.31"});
    EXPECT_EQ(lastYear.exitCode, 0) << lastYear.err.toStdString();
    EXPECT_TRUE(lastYear.err.contains("Nem ezévi dátumot adta meg")) << lastYear.err.toStdString();
    // Each of these exits 2: a non-numeric amount, an unknown subscriber, an unknown type, a date
    // written with dashes, a missing amount, an unknown receipt, and a balance id that is not a
    // number.
    for (const QStringList &bad : {QStringList{"pay", id, "sok"}, QStringList{"pay", "999999", "100"},
                                   QStringList{"pay", id, "100", "--type", "KÁRTYA"},
                                   QStringList{"pay", id, "100", "--date", "2024-01-01"}, QStringList{"pay", id},
                                   QStringList{"receipt", "899999"}, QStringList{"balance", "x"}})
        EXPECT_EQ(run(bad).exitCode, 2) << bad.join(' ').toStdString();

    const Outcome balance = run({"balance", id});
    ASSERT_EQ(balance.exitCode, 0) << balance.err.toStdString();
    // befiz now holds 10000 + 1002 + the 500 dated last year = 11502, so the balance is -5000 −
    // 12000 + 11502 = -5498.
    EXPECT_EQ(balance.out, "nyito\tszamla\tbefiz\tegyenleg\tF_Egyenleg\n-5000\t12000\t11502\t-5498\t-5498\n");
    const Outcome january = run({"balance", id, "--upto", QString::number(kYear) + ".01.31"});
    // With the January cut-off, befiz is 4000 + 500 = 4500, giving -7500. The F_Egyenleg column
    // stays at -5498 because it ignores the cut-off.
    EXPECT_TRUE(january.out.endsWith("\n-5000\t7000\t4500\t-7500\t-5498\n")) << january.out.toStdString();

    const QString letter = QDir(home.path()).filePath("egyenleg.pdf");
    const Outcome statement = run({"statement", id, "--archive", "--out", letter});
    ASSERT_EQ(statement.exitCode, 0) << statement.err.toStdString();
    EXPECT_TRUE(pdfText(letter).contains("Elozo évek számlái:"));
    const Outcome again = run({"receipt", "800101"});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    // The first tab-separated field of the reprint's output is the path of a written file.
    EXPECT_TRUE(QFileInfo(again.out.section('\t', 0, 0)).isFile()) << again.out.toStdString();

    // An unknown database exits 2 like the other bad inputs.
    EXPECT_EQ(admin({"balance", id}, home.path(), "nincs_ilyen_adatbazis").exitCode, 2);
}
