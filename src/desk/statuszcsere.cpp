// The status change of the current subscriber. Nothing is written while a
// check fails: a company needs a tax number, the tax authority must know it,
// and an active debt-recovery record keeps a subscriber from becoming active.
#include "desk/statuszcsere.h"

#include "data/eventlog.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/befiz_accountpage.h"
#include "desk/pult.h"
#include "desk/pult_controls.h"
#include "platform/ui.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navlog.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace kelvos {

// The entries give the radio buttons their order; each code is compared with subs.aktiv.
const SubscriberStatus SUBSCRIBER_STATUSES[5] = {
    {"A", "Aktív"}, {"S", "Szüneteltet"}, {"M", "Megszűnt"}, {"L", "Letiltva"}, {"U", "Új (még nem aktív)"},
};

namespace {

// The filter whose Status column holds a ticket date instead of a status.
constexpr int kQualityComplaintFilter = 11;

// A recuperations row with any of these statuses blocks activation; other statuses do not.
const char *const kRecoveryStatuses[] = {"felhivni", "felhivva", "atadni", "atadva", "levelben_ertesitve",
                                         "levelet_atvette", "levelet_nem_vette_at", "uj"};

std::string idDigits(const std::string &subId)
{
    bool number = false;
    // " 0042 " gives "42"; zero, negative or non-numeric ids give "", so only digits are spliced
    // into the statements below.
    const long long id = QString::fromStdString(subId).trimmed().toLongLong(&number);
    return number && id > 0 ? std::to_string(id) : std::string();
}

QString radioName(const char *code)
{
    // "A" gives "Radio_A".
    return QStringLiteral("Radio_") + QLatin1String(code);
}

// The taxpayer query of a tax number; false (after the messages and events)
// when the authority does not confirm it.
bool taxNumberConfirmed(const std::string &subId, const QString &taxNumber)
{
    QStringList a;
    try {
        // Only the first 8 characters of the tax number are sent. An exception is logged and gives
        // false without a box of its own; the caller shows its message.
        a = NAVRESTAPIV3(QStringLiteral("QueryTaxpayerRequest"), taxNumber.left(8));
    } catch (const std::exception &e) {
        NAVERRORLOGV3(QStringLiteral("pult.prg -> StatusCsere() ") + QString::fromUtf8(e.what()));
        return false;
    }
    // Padding keeps the indexed reads below in range when the answer is short or empty.
    while (a.size() < TaxpayerFieldCount)
        a << QString();
    // No function code at all: the query itself failed (no answer, or the number was not sent).
    if (a[TaxpayerFuncCode].isEmpty())
        NAVERRORLOGV3(QStringLiteral("pult.prg -> StatusCsere() QueryTaxpayerRequest(") + taxNumber.left(8)
                      + QStringLiteral("): nincs válasz"));
    // Built once and shared by both warning events below.
    const QString detail = QStringLiteral("Ügyfél mentésekor a NAV-os adószám ellenorzés hibát adott. A hiba "
                                          "elofordulhat a NAV rendszerében is! Hiba: ")
                           + a[TaxpayerFuncCode] + "; " + a[TaxpayerErrorCode] + "; " + a[TaxpayerMessage];
    // Both checks always run, so one bad answer can log two events and show two boxes before false
    // is returned.
    bool confirmed = true;
    // Nothing is saved here, so the boxes do not say that anything was.
    if (a[TaxpayerFuncCode] != QStringLiteral("OK")) {
        ESEMENYNAPLO("PartMent", ("Warning #1 - " + detail).toStdString(), subId, "warning");
        ui::MSGBOX(a[TaxpayerFuncCode] + "\n" + a[TaxpayerErrorCode] + "\n" + a[TaxpayerMessage],
                   QStringLiteral("Hibaüzenet:"));
        confirmed = false;
    }
    // An answer with function code OK but an empty name still fails.
    if (a[TaxpayerName].trimmed().isEmpty()) {
        ESEMENYNAPLO("PartMent", ("Warning #2 - " + detail).toStdString(), subId, "warning");
        ui::MSGBOX(QStringLiteral("A NAV adószám lekérdezés nem adott eredményt a NÉV mezoben.\n"
                                  "Az adószám vagy nem létezik vagy hibás!"),
                   QStringLiteral("Hibaüzenet:"));
        confirmed = false;
    }
    return confirmed;
}

QDialog *buildWindow(const std::string &subId, const QString &name, const QString &current)
{
    // Child of the desk window; the caller executes it and deletes it.
    auto *w = new QDialog(PULTABLAK());
    w->setObjectName("StatusCsere");
    w->setWindowTitle(QStringLiteral("Ügyfél státusz csere"));
    // STATUSCSEREL reads the subscriber from this property, so it needs only the dialog.
    w->setProperty("subId", QString::fromStdString(subId));
    auto *layout = new QVBoxLayout(w);
    auto *frame = new QGroupBox(name, w);
    frame->setObjectName("Frame_Statusz");
    auto *options = new QVBoxLayout(frame);
    for (const SubscriberStatus &s : SUBSCRIBER_STATUSES) {
        auto *option = new QRadioButton(QString::fromUtf8(s.caption), frame);
        option->setObjectName(radioName(s.code));
        option->setProperty("code", QString::fromLatin1(s.code));
        // When the stored status matches no code, no option starts checked, and "Változtat" does
        // nothing until one is chosen.
        option->setChecked(current == QLatin1String(s.code));
        options->addWidget(option);
    }
    layout->addWidget(frame);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Mégsem"), w);
    cancel->setObjectName("Bt_Megsem");
    QObject::connect(cancel, &QPushButton::clicked, w, &QDialog::reject);
    auto *change = new QPushButton(QStringLiteral("Változtat"), w);
    change->setObjectName("Bt_Valtoztat");
    // The button does not close the window; STATUSCSEREL accepts it only after a successful save,
    // so a refusal leaves it open.
    QObject::connect(change, &QPushButton::clicked, w, [w] { STATUSCSEREL(*w); });
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(change);
    layout->addLayout(buttons);
    return w;
}

QString chosenCode(QDialog &window)
{
    // Options in one group box are auto-exclusive, so at most one is checked.
    for (const QRadioButton *option : window.findChildren<QRadioButton *>())
        if (option->isChecked())
            return option->property("code").toString();
    return {};
}

// Other subscribers with the same bank account number are reported; the change goes ahead.
void warnSharedAccount(const std::string &subId)
{
    Result own = SQL("SELECT bankszla FROM subs WHERE id=" + subId);
    const std::string account = own.LASTREC() > 0 ? own.GETROW(1).text("bankszla") : std::string();
    // Account numbers of 8 characters or fewer, including an empty or missing one, are never
    // compared.
    if (QString::fromStdString(account).size() <= 8)
        return;
    Result r = SQL("SELECT id, name, bankszla " "FROM subs " "WHERE id!=" + subId + " AND BANKSZLA=" + sqlQuote(account));
    // A failed query skips the warning silently.
    if (r.NETERR() || r.LASTREC() == 0)
        return;
    QStringList ids;
    // Result rows are numbered from 1 to LASTREC.
    for (long i = 1; i <= r.LASTREC(); ++i)
        ids << QString::fromStdString(NUMTEXT(r.GETROW(i).num("id")));
    const QString text = QStringLiteral("Ellenőrzés: Státusz A-ra váltáskor. Az előfizető bankszámlaszámával "
                                        "megegyező számlaszámok a következő ügyfeleknél fordulnak elő: ")
                         + ids.join(QStringLiteral(", ")) + QStringLiteral(". Kérem ellenőrizze, hogy így helyes-e.");
    // Logged and shown only; nothing is returned, so the status change still goes ahead.
    ESEMENYNAPLO("StatusCserel(fg)", text.toStdString(), subId, "warning");
    ui::MSGBOX(text);
}

// The Status cell of the desk's selected row, where that column shows statuses.
void updateStatusCell(const std::string &subId, const QString &code)
{
    PultControls *d = pultControls();
    const int row = PULTSELECTEDROW();
    // The cell is left alone without desk controls or a selected row, or when the 11th filter
    // (combo index 10) is chosen, because its column 0 then holds a ticket date.
    if (!d || row < 0 || d->combo_szur->currentIndex() + 1 == kQualityComplaintFilter)
        return;
    const QTableWidgetItem *id = d->GridPart->item(row, 1);
    // Column 1 holds the id and column 0 the status; the cell changes only if the selected row
    // still normalises to the same subscriber.
    if (QTableWidgetItem *status = d->GridPart->item(row, 0); status && id && idDigits(id->text().toStdString()) == subId)
        status->setText(code);
}

void setRecoveryLook(bool recovery)
{
    // A recovery hides these widgets and shows the two below; false reverses both.
    for (const char *name : {"Frame_Egyenleg", "L_Nyito", "L_Szamla", "L_Befiz", "L_Egyenleg", "L_Ir", "Bt_UjBefizetes"})
        if (QWidget *w = accountWidget(QString::fromLatin1(name)))
            w->setVisible(!recovery);
    for (const char *name : {"Bt_Hatralekos", "Label_Behajtas"})
        if (QWidget *w = accountWidget(QString::fromLatin1(name)))
            w->setVisible(recovery);
}

}  // namespace

bool VANERECUPREKORD(const std::string &subId)
{
    const std::string id = idDigits(subId);
    // An invalid id gives false without a query.
    if (id.empty())
        return false;
    QStringList statuses;
    for (const char *s : kRecoveryStatuses)
        statuses << QStringLiteral("recup.status=") + QString::fromStdString(sqlQuote(s));
    // Each status is quoted and joined with OR, so a row in any one of them counts.
    Result r = SQL("SELECT id,sub_id FROM `recuperations` AS `recup` WHERE recup.sub_id=" + id + " AND ("
                   + statuses.join(QStringLiteral(" OR ")).toStdString() + ")");
    // A failed query is logged and counts as no record.
    if (r.NETERR()) {
        pultLogError(QStringLiteral("Pult.VaneRecupRekord()"), QString::fromStdString(r.errorText()));
        return false;
    }
    return r.LASTREC() > 0;
}

bool VANERECUPREKORD()
{
    // G.AKTPARTID is normalised by the overload above.
    const bool recovery = VANERECUPREKORD(G.AKTPARTID);
    setRecoveryLook(recovery);
    return recovery;
}

void STATUSZCSERE()
{
    if (!PULTHASSUBSCRIBER())
        return;
    const std::string id = idDigits(G.AKTPARTID);
    Result r = SQL("SELECT id, name, tipus, adoszam, aktiv FROM subs WHERE id=" + sqlQuote(id));
    if (r.NETERR() || r.LASTREC() == 0) {
        ui::MSGBOX(QStringLiteral("Nem taláom az ügyfél rekordot!"), QStringLiteral("Hiba!"));
        return;
    }
    const Row row = r.GETROW(1);
    const QString tipus = QString::fromStdString(row.text("tipus"));
    const QString taxNumber = QString::fromStdString(row.text("adoszam"));
    // Only the types CÉG and INTÉZMÉNY need a tax number, and this check runs before the authority
    // is asked.
    if ((tipus == QStringLiteral("CÉG") || tipus == QStringLiteral("INTÉZMÉNY")) && taxNumber.isEmpty()) {
        ui::MSGBOX(QStringLiteral("CÉG vagy INTÉZMÉNY csak akkor állítható, ha van adószáma. Előbb, kérem pótolni "
                                  "az adószámot!"),
                   QStringLiteral("Hiba!"));
        return;
    }
    // Any non-empty tax number is checked, whatever the type; taxNumberConfirmed shows its own
    // boxes before this one.
    if (!taxNumber.isEmpty() && !taxNumberConfirmed(id, taxNumber)) {
        ui::MSGBOX(QStringLiteral("Hibás adószám. Nem lehet státuszt cserélni ameddig nem kerül javításra!"));
        return;
    }
    // The current status is passed so that its option starts checked.
    QDialog *w = buildWindow(id, QString::fromStdString(row.text("name")), QString::fromStdString(row.text("aktiv")));
    ui::EXEC(*w);
    // Deleting the dialog also deletes its child widgets.
    delete w;
}

void STATUSCSEREL(QDialog &window)
{
    // Normalised again, so an empty or bad property stops here before any query.
    const std::string id = idDigits(window.property("subId").toString().toStdString());
    const QString code = chosenCode(window);
    if (id.empty() || code.isEmpty())
        return;
    // Only a switch to "A" runs the recovery check and the shared-account warning; every other
    // code is saved directly.
    if (code == QStringLiteral("A")) {
        if (VANERECUPREKORD(id)) {
            ui::MSGBOX(QStringLiteral("Figyelem! Az ügyfélhez tartoik aktív behajtás bejegyzés! Ameddig az nincs "
                                      "lerendezve (pl.: behajtva sátuszra állítva), addig az ügyfél rekord nem "
                                      "állítható Aktív státuszra!"),
                       QStringLiteral("* * * Nem történt módosítás! * * *"));
            return;
        }
        warnSharedAccount(id);
    }
    // On failure the error is logged, and both the window and the desk grid stay unchanged.
    Result r = SQLBE("UPD", "subs", {{"Aktiv", Value(code)}}, "subs.id = " + id);
    if (r.NETERR()) {
        pultLogError(QStringLiteral("Pult.StatusCserel()"), QString::fromStdString(r.errorText()));
        return;
    }
    // The desk grid changes only after the statement succeeded.
    updateStatusCell(id, code);
    window.accept();
}

}  // namespace kelvos
