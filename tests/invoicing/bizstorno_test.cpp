// "Rontott / Élő" on the desk and kelvos-admin void-payment: a payment is
// voided and restored any number of times with the bank deposit it came
// from, both in one transaction; the refusals; the debt recovery guard with
// its event and its ticket on the ticketing stand-in.
#include "invoicing/bizstorno.h"
#include "tests/invoicing/jovair_fixture.h"

#include <QTableWidget>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// The event text logged when the guard question is answered no. The name at its start is the desk
// user here; the admin test shows the same text with its --as name.
const std::string kGuardNo = "pultos befizetést (Biz:800001) próbált meg lerontani. Az ügyfélnek van/volt aktuális "
                             "behajtás rekordja. FOLYAMAT LEÁLLÍTVA!";
// The event text logged when the guard question is answered yes and the void goes ahead.
const std::string kGuardYes = "pultos befizetést (Biz:800001) rontott le. Az ügyfélnek van/volt behajtási ügye. Kérem "
                              "ellenőrizze a behajtás állapotát! Pl. a [TÖRZSEK menü/Adósság kezelés] pontban.";

class BizStorno : public CreditDesk {
protected:
    // Each test starts with payment 800001, a manual bank deposit linked to it by invoice_id and
    // biz, and page 3 of the desk open.
    void SetUp() override
    {
        CreditDesk::SetUp();
        payment("800001", "Banki átutalás");
        // The deposit copies sub_id and biz from the payment row, so both point at the same
        // subscriber and document.
        insert("INSERT INTO bank_deposits (sub_id, amount, status, invoice_id, biz) SELECT sub_id, 5000, 'manual', id, "
               "biz FROM invoices WHERE biz='800001'");
        page(3);
    }
    void payment(const std::string &biz, const std::string &megj, const std::string &datum = "CURDATE()")
    {
        // `datum` is inserted unquoted, so it must be an SQL expression such as "CURDATE() -
        // INTERVAL 1 YEAR". Every payment is 5000 Ft for kovacs.
        insert("INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, megj) VALUES (" + std::to_string(kovacs)
               + ", 'B', " + sqlQuote(biz) + ", " + datum + ", 1, 5000, " + sqlQuote(megj) + ")");
    }
    // The payment's mark, its deposit's status and the deposit's comment.
    static std::string state()
    {
        // IFNULL keeps a NULL comment as the text 'NULL', because CONCAT_WS would drop a NULL and
        // shift the fields. "F|storno|manual" reads as voided, deposit set to storno, and its
        // former status kept in the comment.
        return text("SELECT CONCAT_WS('|', i.storno, d.status, IFNULL(d.comment, 'NULL')) FROM invoices i JOIN "
                    "bank_deposits d ON d.invoice_id=i.id WHERE i.biz='800001'");
    }
    // The server refuses to mark a payment voided.
    void refuseVoiding()
    {
        // Signals SQLSTATE 45000 on any update that sets storno to 'F', so the server rejects the
        // void itself.
        trigger("CREATE TRIGGER no_void BEFORE UPDATE ON invoices FOR EACH ROW IF NEW.storno='F' THEN SIGNAL "
                "SQLSTATE '45000' SET MESSAGE_TEXT='nem rontható'; END IF");
    }
    void voidOrRestore(const QString &biz, std::deque<bool> answers)
    {
        // Reloads the account through FOLYOSZLA, selects the payment row by its biz column, then
        // presses the button. `answers` are given to the questions in the order they are asked.
        FOLYOSZLA();
        accountSelectRow(QStringLiteral("Grid_Befiz"), BefizBiz, biz);
        press("Bt_RontottElo", std::move(answers));
    }
};

}  // namespace

TEST_F(BizStorno, VoidRestoreAndVoidAgainCarryTheBankDeposit)
{
    // The single true answers "Biztosan javít?". The deposit's status moves into its comment and
    // becomes storno.
    voidOrRestore("800001", {true});
    EXPECT_EQ(state(), "F|storno|manual");
    EXPECT_TRUE(scripted().log.contains("ask:Biztosan javít?")) << scripted().log.join('\n').toStdString();
    EXPECT_TRUE(accountSelectedTicked(QStringLiteral("Grid_Befiz"), BefizRontott));  // the grid was refreshed

    voidOrRestore("800001", {true});
    // Restoring clears the mark, puts the deposit's status back from the comment and sets the
    // comment to NULL.
    EXPECT_EQ(state(), "|manual|NULL");
    voidOrRestore("800001", {true});
    EXPECT_EQ(state(), "F|storno|manual");
    voidOrRestore("800001", {false});  // "no" to "Biztosan javít?"
    EXPECT_EQ(state(), "F|storno|manual");
    EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join('\n').toStdString();
}

TEST_F(BizStorno, RefusalsAskNothingAndWriteNothing)
{
    // The "Frozen:" comment makes restoring 800002 refuse, with the message pointing at that
    // comment.
    payment("800002", "Frozen: 4711");
    const struct {
        const char *biz;
        QDate clock;
        QString message;
    } cases[] = {
        {"", QDate::currentDate(), "Válassz bizonylatot!"},
        {"800001", QDate::currentDate().addYears(1), "Az ARCHIVBAN nem javíthat!"},
        {"800002", QDate::currentDate(),
         "A sztornózott befizetés már másnak lett kiosztva (vagy talán ugyanennek az előfizetőnek) s így nem állítható "
         "vissza! A banki befizetés rekord id-je a megjegyzésben a 'Frozen:' után olvasható!"},
    };
    for (const auto &c : cases) {
        // Moving the clock a year ahead makes today's payment count as archived.
        today(c.clock);
        scripted().clear();
        FOLYOSZLA();
        // An empty biz clears the selection, giving the "choose a document" refusal.
        if (*c.biz)
            accountSelectRow(QStringLiteral("Grid_Befiz"), BefizBiz, c.biz);
        else
            accountControl<QTableWidget>(QStringLiteral("Grid_Befiz"))->setCurrentCell(-1, -1);
        // No answers are supplied, and each case must end with exactly its one refusal message.
        press("Bt_RontottElo", {});
        EXPECT_EQ(scripted().messages, QStringList{c.message}) << c.biz;
    }
    // After all three refusals, the payment and its deposit are unchanged.
    EXPECT_EQ(state(), "|manual|NULL");
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoices WHERE storno='F'"), 0);
}

TEST_F(BizStorno, DebtRecoveryGuardLogsRefusalOrWarnsAndOpensATicket)
{
    // A recuperations row for the subscriber is what makes the guard ask its question.
    insert("INSERT INTO recuperations (sub_id, name) VALUES (" + std::to_string(kovacs) + ", 'Kovács Anna')");
    // A second location added after hely; the ticket must still name the first one.
    const long long laterLocation = location(kovacs, "14");

    // Yes to "Biztosan javít?" and no to the guard: nothing changes, a hidden event is logged and
    // no ticket opens.
    voidOrRestore("800001", {true, false});
    EXPECT_EQ(state(), "|manual|NULL");
    EXPECT_EQ(events("BizStorno(fg)", "hidden"), std::vector<std::string>{kGuardNo});
    EXPECT_TRUE(site.ticketing().tickets().empty());

    // Yes to both: the payment is voided, a warning event is logged and one ticket is opened.
    voidOrRestore("800001", {true, true});
    EXPECT_EQ(state(), "F|storno|manual");
    EXPECT_EQ(events("BizStorno(fg)", "warning"), std::vector<std::string>{kGuardYes});
    const auto tickets = site.ticketing().tickets();
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0].field("queue_id"), "10");
    EXPECT_EQ(tickets[0].field("customer_id"), std::to_string(kovacs));
    EXPECT_EQ(tickets[0].field("provlocation_id"), std::to_string(hely));  // the first location, not the later one
    EXPECT_NE(std::to_string(laterLocation), std::to_string(hely));
    EXPECT_EQ(tickets[0].field("story"),
              "<p>pultos befizetést (Biz: 800001) rontott le.<br>Az ügyfélnek van/volt behajtási ügye.<br><font "
              "size='+1'><span style='color: red;'> Kérem ellenőrizze a behajtás állapotát!</span></font><br><i>Pl. a "
              "[TÖRZSEK menü/Adósság kezelés] pontban.</i><br><i>(A szolgáltatási hely csak technikai okok miatt van "
              "feltüntetve. A befizetés az ügyfélhez tartozik.)</i></p>");

    // Restoring asks no guard question and opens no ticket.
    voidOrRestore("800001", {true});
    EXPECT_EQ(state(), "|manual|NULL");
    EXPECT_EQ(site.ticketing().tickets().size(), 1u);
}

// The deposit is changed first: a payment update the server refuses must take it back too,
// and a void that did not happen opens no ticket.
TEST_F(BizStorno, RefusedPaymentUpdateLeavesTheDepositAsItWas)
{
    insert("INSERT INTO recuperations (sub_id, name) VALUES (" + std::to_string(kovacs) + ", 'Kovács Anna')");
    refuseVoiding();
    // Both answers are yes, so only the server's refusal stops the void, and the deposit changed
    // before it must be back to manual.
    voidOrRestore("800001", {true, true});
    EXPECT_EQ(state(), "|manual|NULL");
    EXPECT_EQ(scripted().messages,
              QStringList{"A befizetés módosítása nem sikerült, semmi sem változott. Bizonylatszám: 800001"});
    EXPECT_TRUE(site.ticketing().tickets().empty());
    EXPECT_TRUE(events("BizStorno(fg)", "warning").empty());
}

TEST_F(BizStorno, AdminCommandVoidsAndRestoresWithItsExitCodes)
{
    insert("INSERT INTO recuperations (sub_id, name) VALUES (" + std::to_string(kovacs) + ", 'Kovács Anna')");
    payment("700001", "Tavalyi", "CURDATE() - INTERVAL 1 YEAR");

    // Without --recovery-confirmed, the guard refuses with exit code 1 and logs the --as name in
    // the event.
    const AdminOutcome no = admin({"void-payment", "800001", "--as", "ügyintéző"});
    EXPECT_EQ(no.exitCode, 1) << no.err.toStdString();
    EXPECT_EQ(state(), "|manual|NULL");
    EXPECT_EQ(events("BizStorno(fg)", "hidden"),
              std::vector<std::string>{"ügyintéző befizetést (Biz:800001) próbált meg lerontani. Az ügyfélnek van/volt "
                                       "aktuális behajtás rekordja. FOLYAMAT LEÁLLÍTVA!"});

    const AdminOutcome voided = admin({"void-payment", "800001", "--recovery-confirmed"});
    ASSERT_EQ(voided.exitCode, 0) << voided.err.toStdString();
    EXPECT_EQ(voided.out, "Befizetés 800001: storno=\"F\" (rontott)\n");
    EXPECT_EQ(state(), "F|storno|manual");
    ASSERT_EQ(site.ticketing().tickets().size(), 1u);
    EXPECT_EQ(site.ticketing().tickets()[0].field("story").rfind("<p>kelvos-admin befizetést (Biz: 800001)", 0), 0u);

    // The same command on a voided payment restores it, printing the blank mark and "(élő)".
    const AdminOutcome restored = admin({"void-payment", "800001"});
    ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(restored.out, "Befizetés 800001: storno=\" \" (élő)\n");
    EXPECT_EQ(state(), "|manual|NULL");

    // A payment dated a year back is archived, so the command exits 1 with the archive message on
    // stderr.
    const AdminOutcome archive = admin({"void-payment", "700001"});
    EXPECT_EQ(archive.exitCode, 1);
    EXPECT_TRUE(archive.err.contains("Az ARCHIVBAN nem javíthat!")) << archive.err.toStdString();
    // An unknown biz and a missing biz both exit with code 2.
    EXPECT_EQ(admin({"void-payment", "899999"}).exitCode, 2);
    EXPECT_EQ(admin({"void-payment"}).exitCode, 2);

    refuseVoiding();
    // When the server refuses the update, the command exits 4 and the deposit stays manual.
    EXPECT_EQ(admin({"void-payment", "800001", "--recovery-confirmed"}).exitCode, 4);
    EXPECT_EQ(state(), "|manual|NULL");
}
