// Booking the processing grid's deposits: the statuses each row ends with,
// the payment documents, the double-payment check, refused direct debits,
// the guards against a second save and a failed write, and kelvos-admin
// match-deposits.

#include "banking/csopbefiz_mentes.h"
#include "tests/banking/csopbefiz_feldolgozas_fixture.h"

#include <QThread>

namespace kelvos::test {

using DepositSave = DepositFixture;

TEST_F(DepositSave, EachRowEndsAsItsStatusTellsAndPayableRowsGetAPaymentDocument)
{
    const long long stm123 = deposit("bolyi.stm", 2, 2), outgoing = deposit("bolyi.stm", 2, 3),
                    interest = deposit("bolyi.stm", 2, 4), stm4567 = deposit("bolyi.stm", 2, 5),
                    unknown = deposit("bolyi.stm", 2, 8), collected = deposit("valasz.FIN", 13, 2),
                    refused = deposit("valasz.FIN", 13, 3), noAnswer = deposit("valasz.FIN", 11, 4),
                    cheque = deposit("csekk.CHQ", 14, 2);
    std::vector<DepositSor> rows = loaded();
    // Both counters below are read from this one save of all nine loaded rows. Four are booked:
    // stm123, stm4567, collected and cheque. Two are refused: refused and noAnswer. outgoing,
    // interest and unknown are left as they are and fall into none of the counters.
    const MentesEredmeny r = mentesBankiBefizetesek(rows, kPicker);

    EXPECT_FALSE(r.busy);
    EXPECT_EQ(r.booked, 4);
    EXPECT_EQ(r.refused, 2);
    // A zero sum shows that none of the nine rows was taken as already paid, lacking a subscriber,
    // or changed since loading.
    EXPECT_EQ(r.alreadyPaid + r.withoutSubscriber + r.skipped, 0);
    // payments() counts the payment documents, so it matches booked: one document per booked row
    // and none for the refused ones.
    EXPECT_EQ(payments(), 4);

    // The payment document and the deposit pointing at it.
    const std::string payment = depositField(stm123, "invoice_id");
    // CONCAT_WS packs every checked field into one string. storno=' ' and ROUND(db) each come out
    // as 1 for a live, single-count payment. The biz of the document must equal the biz stored on
    // the deposit.
    EXPECT_EQ(value("SELECT CONCAT_WS('|', sub_id, datum, ROUND(ft), megj, tipus, storno=' ', biz, ROUND(db)) FROM invoices "
                    "WHERE id=" + payment),
              "123|2026-12-01|12345|BÓLYI TKSZ|BÓLYI |1|" + depositField(stm123, "biz") + "|1");
    // invoice_insert_date=CURDATE() gives 1, so the deposit records that it was booked on the day
    // of the save.
    EXPECT_EQ(value("SELECT CONCAT_WS('|', status, creator, deposit_date, sub_id, ROUND(amount), invoice_insert_date="
                    "CURDATE()) FROM bank_deposits WHERE id=" + std::to_string(stm123)),
              "identified|auto|2026-12-01|123|12345|1");
    EXPECT_EQ(value("SELECT tipus FROM invoices WHERE id=" + depositField(collected, "invoice_id")), "UGROTP");
    EXPECT_EQ(value("SELECT tipus FROM invoices WHERE id=" + depositField(cheque, "invoice_id")), "SCSEKK");
    // Four booked rows give four distinct biz values, so no two payments share a document number.
    EXPECT_EQ(value("SELECT COUNT(DISTINCT biz) FROM invoices WHERE jel='B'"), "4") << "one number each";
    // The counter moves from 500 to 504 here. The failure test below shows it starting at 500, and
    // each of the four booked rows draws one number.
    EXPECT_EQ(value("SELECT Ertek FROM rendszer WHERE Csoport=1 AND Azonositonev='BizSzam'"), "504");
    EXPECT_EQ(depositField(stm4567, "status"), "identified");

    // Rows that are no payment keep their status, without a document.
    EXPECT_EQ(depositField(outgoing, "CONCAT(status, invoice_id IS NULL)"), "payment1");
    // "etcteszt1" is status etc, creator teszt, and no document.
    EXPECT_EQ(depositField(interest, "CONCAT(status, creator, invoice_id IS NULL)"), "etcteszt1");
    EXPECT_EQ(depositField(unknown, "status"), "new") << "waits for the clerk";

    // Refused direct debits: the code in the status and the comment, no document, an event for the subscriber.
    EXPECT_EQ(depositField(refused, "CONCAT_WS('|', status, IFNULL(invoice_id, 'NULL'), IFNULL(biz, 'NULL'), sub_id, deposit_date)"),
              "ugerror-50|NULL|NULL|4567|2026-12-10");
    EXPECT_TRUE(QString::fromStdString(depositField(refused, "comment")).endsWith("[HIBA: 50 Fedezethiány][50]"));
    // value() reads a single row, so this also expects exactly one system event: the one written
    // for the refused direct debit. It is logged under the user teszt.
    EXPECT_EQ(value("SELECT CONCAT_WS('|', modul, msg, `user`, sub_id, DATE(`date`)) FROM system_events"),
              "CsopBefizNew|UGIRO HIBA: 50 Fedezethiány|teszt|4567|2026-12-10");
    // With no refusal code the status takes "NO", and deposit_date is set to today's date.
    EXPECT_EQ(depositField(noAnswer, "CONCAT_WS('|', status, deposit_date=CURDATE())"), "ugerror-NO|1")
        << "no answer from the bank: the processing day";

    // The @csoportos session variable is expected to be empty once the save has returned.
    EXPECT_EQ(value("SELECT CONCAT('[', @csoportos, ']')"), "[]") << "reset at the end";
    // Of the rows left waiting, a reload returns only the unidentified one.
    EXPECT_TRUE(loadDepositRows({}).size() == 1) << "only the unidentified row comes back";
}

// A payment blocks a deposit only when it is live, has the same subscriber, date and amount, and
// is found in invoices or invoices_archive. Card rows skip this check.
TEST_F(DepositSave, ALivePaymentOfTheSameDayAndAmountIsNotWrittenTwice)
{
    exec("INSERT INTO invoices (sub_id, datum, ft, jel, storno, biz) VALUES (123, '2026-12-01', 12345, 'B', ' ', '9')");
    exec("INSERT INTO invoices_archive (sub_id, datum, ft, jel, storno, biz) VALUES "
         "(4567, '2026-12-03', 2000, 'B', ' ', '8')");
    const long long inInvoices = deposit("bolyi.stm", 2, 2), inArchive = deposit("bolyi.stm", 2, 5),
                    card = deposit("export-20261201.csv", 15, 2), collected = deposit("valasz.FIN", 13, 2);
    // The payment is reversed before loading and saving, so the check sees it as reversed and must
    // ignore it.
    exec("UPDATE invoices SET storno='F' WHERE biz='9'");
    // This live payment has the same subscriber and amount but another day, so it must not block
    // inInvoices.
    exec("INSERT INTO invoices (sub_id, datum, ft, jel, storno, biz) VALUES (123, '2026-12-10', 12345, 'B', ' ', '7')");

    std::vector<DepositSor> rows = loaded();
    const MentesEredmeny r = mentesBankiBefizetesek(rows, kPicker);

    EXPECT_EQ(depositField(inInvoices, "status"), "identified") << "a reversed payment does not count";
    EXPECT_EQ(depositField(inArchive, "CONCAT(status, invoice_id IS NULL)"), "already_payed1");
    EXPECT_EQ(depositField(collected, "CONCAT(status, invoice_id IS NULL)"), "already_payed1");
    EXPECT_NE(depositField(card, "invoice_id"), "NULL") << "card rows are booked without the check";
    // booked 2 is inInvoices plus card. alreadyPaid 2 is inArchive plus collected.
    EXPECT_EQ(r.booked, 2);
    EXPECT_EQ(r.alreadyPaid, 2);
}

// Five deposits start as already_payed. One is paid anyway (payIn) and three get a do-not-pay
// decision: two by button, cardNo through choice 13. untouched gets no decision. Only payIn is
// booked; the other four count as alreadyPaid.
TEST_F(DepositSave, AlreadyPaidRowsAreBookedOnlyWhenTheClerkSaysSo)
{
    const long long payIn = deposit("bolyi.stm", 2, 2, "already_payed"),
                    chequeNo = deposit("csekk.CHQ", 14, 2, "already_payed"),
                    cardNo = deposit("export-20261201.csv", 15, 2, "already_payed"),
                    untouched = deposit("export-20261201.csv", 15, 4, "already_payed"),
                    ugiroNo = deposit("valasz.FIN", 11, 2, "already_payed");
    std::vector<DepositSor> rows = loaded();
    ASSERT_TRUE(markPayAnyway(rowOf(rows, payIn)));
    EXPECT_EQ(depositField(payIn, "status"), "already_payed") << "the green button stores at once";
    ASSERT_TRUE(markDoNotPay(rowOf(rows, chequeNo)));
    EXPECT_EQ(depositField(chequeNo, "status"), "already_payed_but_no") << "the blue button stores at once";
    // Choice 13 is given to the card row directly. Below, it is expected to end as
    // already_payed_but_no like the button-marked rows.
    ASSERT_TRUE(applyStatusChoice(rowOf(rows, cardNo).row, 13));
    ASSERT_TRUE(markDoNotPay(rowOf(rows, ugiroNo)));
    // The direct-debit row holds its own variant in memory. After the save it is stored as
    // already_payed_but_no, as the loop further down expects.
    EXPECT_EQ(rowOf(rows, ugiroNo).row.status, "ugiro_payed_but_no");

    const MentesEredmeny r = mentesBankiBefizetesek(rows, kPicker);

    EXPECT_EQ(r.booked, 1);
    EXPECT_EQ(r.alreadyPaid, 4);
    EXPECT_EQ(payments(), 1);
    // A row paid anyway is stored as already_payed_but_payin and gets a payment document.
    EXPECT_EQ(depositField(payIn, "CONCAT(status, invoice_id IS NOT NULL)"), "already_payed_but_payin1");
    for (long long id : {chequeNo, cardNo, ugiroNo})
        EXPECT_EQ(depositField(id, "CONCAT(status, invoice_id IS NULL)"), "already_payed_but_no1") << id;
    EXPECT_EQ(depositField(untouched, "CONCAT(status, invoice_id IS NULL)"), "already_payed1");
}

// The old payments made here are reversed ones (storno 'F') for subscriber 123. Assigning the
// deposit to 4567 freezes the old payment by rewriting its megj. A "new" row does this at
// assignment, after asking; the storno row does it only when saved.
TEST_F(DepositSave, ReversedDepositAssignedAgainFreezesItsOldPayment)
{
    const long long stornoRow = deposit("bolyi.stm", 2, 8, "storno"), newRow = deposit("valasz.FIN", 13, 5);
    // The helper adds a reversed 9999 payment and links the given deposit to it through
    // invoice_id. It returns the new payment's id as text for the megj checks.
    const auto oldPayment = [&](long long deposit) {
        const long long id = exec("INSERT INTO invoices (sub_id, datum, ft, jel, storno, biz, megj) VALUES "
                                  "(123, '2026-11-01', 9999, 'B', 'F', '3', 'BÓLYI TKSZ')");
        exec("UPDATE bank_deposits SET invoice_id=" + std::to_string(id) + " WHERE id=" + std::to_string(deposit));
        return std::to_string(id);
    };
    const std::string stornoPayment = oldPayment(stornoRow), newPayment = oldPayment(newRow);
    std::vector<DepositSor> rows = loaded();

    // A "new" row that has a payment asks first and freezes that payment on yes.
    scripted().answers = {false};
    EXPECT_FALSE(assignSubscriber(rowOf(rows, newRow), 4567, subscriberText(4567)));
    EXPECT_EQ(value("SELECT megj FROM invoices WHERE id=" + newPayment), "BÓLYI TKSZ");
    // Two "yes" answers are needed: one for the first question and one for the question quoted in
    // the comment.
    scripted().answers = {true, true};  // ... and "A befizetés rekord már azonosított..."
    ASSERT_TRUE(assignSubscriber(rowOf(rows, newRow), 4567, subscriberText(4567)));
    // The freeze made at assignment writes "Frozen: #" and the deposit id.
    EXPECT_EQ(value("SELECT megj FROM invoices WHERE id=" + newPayment), "Frozen: #" + std::to_string(newRow));

    // The reversed row is assigned without a question; saving freezes its old payment.
    ASSERT_TRUE(assignSubscriber(rowOf(rows, stornoRow), 4567, subscriberText(4567)));
    const MentesEredmeny r = mentesBankiBefizetesek(rows, kPicker);
    // Only the storno row is booked. newRow brings no amount and so gives no second booking.
    EXPECT_EQ(r.booked, 1) << "the trailer row has no amount";
    // The freeze made by the save writes "Frozen: " and the id, without the #.
    EXPECT_EQ(value("SELECT megj FROM invoices WHERE id=" + stornoPayment), "Frozen: " + std::to_string(stornoRow));
    EXPECT_EQ(depositField(stornoRow, "CONCAT_WS('|', status, sub_id, creator)"), "manual|4567|teszt");
    // The new booking is for 4567 at 9999. The frozen payment belongs to 123, so it does not count
    // here.
    EXPECT_EQ(payments("sub_id=4567 AND ft=9999"), 1);
}

// The grid rows are loaded first and two deposits are then changed in the database. The save
// compares each row with its stored state and skips the two that differ, whatever the change.
TEST_F(DepositSave, ADepositChangedSinceLoadingIsSkipped)
{
    const long long bookedElsewhere = deposit("bolyi.stm", 2, 2), parkedElsewhere = deposit("bolyi.stm", 2, 5),
                    fine = deposit("csekk.CHQ", 14, 2);
    std::vector<DepositSor> rows = loaded();
    // A status that still looks bookable is not enough: the invoice_id set elsewhere marks the row
    // as changed too.
    exec("UPDATE bank_deposits SET invoice_id=77, status='identified' WHERE id=" + std::to_string(bookedElsewhere));
    exec("UPDATE bank_deposits SET status='pause' WHERE id=" + std::to_string(parkedElsewhere));

    const MentesEredmeny r = mentesBankiBefizetesek(rows, kPicker);

    EXPECT_EQ(r.booked, 1);
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(payments(), 1);
    EXPECT_NE(depositField(fine, "invoice_id"), "NULL");
    // The skipped row keeps the status written elsewhere; the save does not overwrite it.
    EXPECT_EQ(depositField(parkedElsewhere, "status"), "pause");
}

// A write that fails midway must undo the whole booking of that row. That covers the payment
// document, the link on the deposit and the drawn document number. The row then counts as skipped.
TEST_F(DepositSave, AFailureAfterThePaymentRowLeavesNothingBooked)
{
    const long long id = deposit("bolyi.stm", 2, 2);
    // Recording the payment on the deposit fails (status cannot be NULL).
    exec("CREATE TRIGGER refuse_booking BEFORE UPDATE ON bank_deposits FOR EACH ROW "
         "SET NEW.status = IF(NEW.invoice_id IS NULL, NEW.status, NULL)");
    std::vector<DepositSor> rows = loaded();

    const MentesEredmeny r = mentesBankiBefizetesek(rows, kPicker);

    EXPECT_EQ(r.booked, 0);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(payments(), 0);
    EXPECT_EQ(depositField(id, "CONCAT_WS('|', status, IFNULL(invoice_id, 'NULL'), IFNULL(biz, 'NULL'))"), "new|NULL|NULL");
    // The counter is back at 500, as before the save, so the number drawn for the failed row was
    // not used up.
    EXPECT_EQ(value("SELECT Ertek FROM rendszer WHERE Csoport=1 AND Azonositonev='BizSzam'"), "500")
        << "the number drawn is given back";
    exec("DROP TRIGGER refuse_booking");
    // The old rows vector is reused. The deposit is unchanged since loading, so the next save
    // books it instead of skipping it.
    EXPECT_EQ(mentesBankiBefizetesek(rows, kPicker).booked, 1) << "the next save books it";
}

// The fixture row carries a payer identifier that matches no subscriber. The row is counted and
// written to the error log, and its status and creator stay as loaded.
TEST_F(DepositSave, PayableRowWithoutSubscriberIsLoggedAndLeftAlone)
{
    const long long id = deposit("csekk.CHQ", 14, 3);  // an invalid payer identifier
    std::vector<DepositSor> rows = loaded();
    const MentesEredmeny r = mentesBankiBefizetesek(rows, kPicker);
    EXPECT_EQ(r.withoutSubscriber, 1);
    EXPECT_EQ(depositField(id, "CONCAT_WS('|', status, creator)"), "new|");
    // The log folder depends on G.LDEV, and the file name carries the user teszt.
    const QString log = homePath(G.LDEV ? "LOG-TESZT" : "LOG") + "/teszt_CsopBefiz_ERROR.log";
    EXPECT_TRUE(fileBytes(log).contains("Hiányzó sub_id. Deposit id: #" + QByteArray::number(id))) << qPrintable(log);
}

// A separate mariadb client takes the server lock the save uses. It then sleeps 30 seconds so that
// its session, and with it the lock, stays alive while the test saves.
TEST_F(DepositSave, ASecondSaveWhileTheLockIsHeldSavesNothing)
{
    const long long id = deposit("bolyi.stm", 2, 2);
    QProcess holder;
    // GET_LOCK with timeout 0 takes the lock at once or not at all.
    holder.start("mariadb", {"--socket", QString::fromStdString(serverSocket()), "--user", "root", "-D",
                             QString::fromStdString(db.name()), "-e",
                             QString::fromStdString("SELECT GET_LOCK(" + serverLockName("kelvos-deposit-save")
                                                    + ", 0); SELECT SLEEP(30);")});
    // Polls up to 100 times at 50 ms, about 5 seconds, until the server reports the lock as used.
    // Otherwise the save could get in before the other client.
    for (int i = 0; i < 100 && value("SELECT IS_USED_LOCK(" + serverLockName("kelvos-deposit-save") + ") IS NOT NULL") != "1";
         ++i)
        QThread::msleep(50);
    std::vector<DepositSor> rows = loaded();
    // A "yes" is scripted so that any confirmation before the save does not stop it. The refusal
    // must then come from the held lock.
    scripted().answers = {true};
    EXPECT_FALSE(SAVENEWBANKDEPOSITS(rows, kPicker));
    EXPECT_TRUE(scripted().messages.contains(mentesFoglaltUzenet()));
    EXPECT_EQ(depositField(id, "status"), "new");
    EXPECT_EQ(payments(), 0);
    // Killing the client ends its session, and the server then frees the lock.
    holder.kill();
    holder.waitForFinished();
}

// Walks through kelvos-admin match-deposits: listing without writing, saving as a named user,
// assigning a subscriber, the subscriber mode with a status choice, and rejected arguments.
TEST_F(DepositSave, MatchDepositsPrintsTheRowsAppliesChoicesAndBooks)
{
    const long long stm = deposit("bolyi.stm", 2, 2), unknown = deposit("bolyi.stm", 2, 8),
                    refused = deposit("valasz.FIN", 13, 3), parked = deposit("bolyi.stm", 2, 5, "pause");
    const QString date = kPicker.toString("yyyy.MM.dd");
    // Dates the parked deposit inside the range the subscriber mode asks for below.
    exec("UPDATE bank_deposits SET deposit_date='2026-12-03' WHERE id=" + std::to_string(parked));

    AdminOutcome list = admin({"match-deposits", "--date", date});
    EXPECT_EQ(list.exitCode, 0) << qPrintable(list.err);
    // A listed row is tab-separated: id, status, a placeholder for the subscriber, amount, date,
    // and the note asking for identification.
    EXPECT_TRUE(list.out.contains(QStringLiteral("%1\tunknown\t????\t9999\t2026.12.01.\t* * * AZONOSÍTÁS SZÜKSÉGES!! * * *\n")
                                      .arg(unknown)))
        << qPrintable(list.out);
    EXPECT_EQ(payments(), 0) << "listing writes nothing";

    const AdminOutcome unbooked = admin({"match-deposits", "--save", "--as", "pult1"});
    // Exit code 0 even though the unknown row stays unbooked, because it is not payable.
    EXPECT_EQ(unbooked.exitCode, 0) << "the unknown row is not payable: " << qPrintable(unbooked.err);
    EXPECT_TRUE(unbooked.out.contains("Befizetve: 1\n")) << qPrintable(unbooked.out);
    EXPECT_TRUE(unbooked.out.contains("Visszautasított csoportos beszedés: 1\n"));
    EXPECT_EQ(depositField(refused, "status"), "ugerror-50");
    // The --as name is what the save writes as the event's user.
    EXPECT_EQ(value("SELECT `user` FROM system_events"), "pult1");

    const AdminOutcome assigned =
        admin({"match-deposits", "--assign", QStringLiteral("%1=123").arg(unknown), "--save", "--as", "pult1"});
    EXPECT_EQ(assigned.exitCode, 0) << qPrintable(assigned.err);
    EXPECT_EQ(depositField(unknown, "CONCAT_WS('|', status, sub_id, creator)"), "manual|123|pult1");
    // Two payments for 123: stm from the earlier save plus the unknown row now assigned to 123.
    EXPECT_EQ(payments("sub_id=123"), 2);
    // Saving again does not rewrite the creator of a row booked earlier.
    EXPECT_EQ(depositField(stm, "creator"), "auto");

    // The subscriber mode lists the parked deposit of the range; "Későbbre" keeps it parked.
    const AdminOutcome mode = admin({"match-deposits", "--sub", "4567", "--from", "2026.12.01", "--to", "2026.12.31",
                                     "--set", QStringLiteral("%1=pause").arg(parked)});
    EXPECT_EQ(mode.exitCode, 0) << qPrintable(mode.err);
    EXPECT_TRUE(mode.out.startsWith(QStringLiteral("%1\tpause\t----").arg(parked))) << qPrintable(mode.out);
    // A single output line: only the parked deposit of 4567 falls in the range.
    EXPECT_EQ(mode.out.count('\n'), 1);

    struct Bad {
        QStringList args;
        int exitCode;
    };
    // Exit code 2 marks a rejected argument: a mode without its range, an impossible date, a
    // malformed or unknown choice. Exit code 1 marks a well-formed assignment to a deposit id that
    // does not exist.
    for (const Bad &b : std::vector<Bad>{{{"--sub", "4567"}, 2},
                                         {{"--date", "2026.13.01"}, 2},
                                         {{"--assign", "x=1"}, 2},
                                         {{"--set", QStringLiteral("%1=nonsense").arg(parked)}, 2},
                                         {{"--assign", "999999=123"}, 1}}) {
        const AdminOutcome o = admin(QStringList{"match-deposits"} + b.args);
        EXPECT_EQ(o.exitCode, b.exitCode) << qPrintable(b.args.join(' ')) << qPrintable(o.err);
    }
}

// Two kelvos-admin processes save the same four deposits at once. Four payments in all, and four
// distinct invoice_id values on the deposits, mean each deposit was booked once.
TEST_F(DepositSave, TwoProcessesSavingTheSameDepositsBookEachOnce)
{
    std::vector<long long> ids;
    for (int line : {2, 5})
        ids.push_back(deposit("bolyi.stm", 2, line));
    ids.push_back(deposit("csekk.CHQ", 14, 2));
    ids.push_back(deposit("export-20261201.csv", 15, 2));
    // kelvos-admin is looked up one folder above the test binary's folder.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../kelvos-admin");
    const QStringList args{"match-deposits", "--save", "--socket", QString::fromStdString(serverSocket()),
                           "--user", "root", "--database", QString::fromStdString(db.name())};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // KELVOS_HOME points both processes at the test's home folder.
    env.insert("KELVOS_HOME", home.path());
    QProcess first, second;
    for (QProcess *p : {&first, &second}) {
        p->setProcessEnvironment(env);
        p->start(program, args);
    }
    for (QProcess *p : {&first, &second})
        ASSERT_TRUE(p->waitForFinished(120000));

    EXPECT_EQ(payments(), 4) << qPrintable(first.readAllStandardOutput()) << qPrintable(second.readAllStandardOutput());
    EXPECT_EQ(value("SELECT COUNT(DISTINCT invoice_id) FROM bank_deposits WHERE invoice_id IS NOT NULL"), "4");
}

}  // namespace kelvos::test
