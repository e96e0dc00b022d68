// Saving the subscriber editor (PARTMENT): every check of the form first,
// then the taxpayer query of each tax number (it only warns), the row, the
// warnings in the event log, and the desk brought to the saved subscriber.
#include "desk/elofizeto.h"

#include "data/eventlog.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "data/sqllog.h"
#include "desk/elofizeto_form.h"
#include "desk/hely.h"
#include "desk/pult.h"
#include "desk/register_form.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "taxauthority/navapi.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>

#include <exception>
#include <vector>

namespace kelvos {

namespace {

// How the messages of one tax number field name it.
struct TaxNumberWords {
    // The TaxNumberField value that taxNumberBox uses to find the box.
    int field;
    const char *tooShort;    // length message
    const char *badFormat;   // first line of the format message
    const char *navName;     // "NAV-os adószám" in the warnings
    const char *noNameBox;   // first line of the box about an empty name
    int firstWarning;        // "Warning #1", "#3", "#5"; the name warning is the next number
};

// The order of these entries is the order in which the numbers are checked, queried and warned
// about.
const TaxNumberWords kTaxNumbers[] = {
    {FieldAdoszam, "Az adószám nem 13 karakter hosszú. Kérem javítsa.",
     "Hibás az adószám formátuma és/vagy tartalma!", "NAV-os adószám",
     "A NAV adószám lekérdezés nem adott eredményt a NÉV mezőben.", 1},
    {FieldGroupMember, "A csoport adószám nem 13 karakter hosszú. Kérem javítsa.",
     "Hibás a csoport adószám formátuma és/vagy tartalma!", "NAV-os csoport adószám",
     "A NAV csoport adószám lekérdezés nem adott eredményt a NÉV mezőben.", 3},
    {FieldCommunityVat, "Az közösségi adószám nem 13 karakter hosszú. Kérem javítsa.",
     "Hibás a közösségi adószám formátuma és/vagy tartalma!", "NAV-os közösségi adószám",
     "A NAV közösségi adószám lekérdezés nem adott eredményt a NÉV mezőben.", 5},
};

QString trimmed(const QLineEdit *box)
{
    return box->text().trimmed();
}

// Returns false so that a check can give its refusal and stop in one statement.
bool fail(const QString &message, QWidget *field)
{
    refuse(message, field);
    return false;
}

// The format and required-field refusals are error boxes titled "!".
bool failWithError(const QString &message, QWidget *field)
{
    ui::MSGBOX(message, QStringLiteral("!"), ui::Icon::Error);
    if (field)
        field->setFocus();
    return false;
}

// Only these two exact types may be saved without a tax number.
bool privatePerson(const QString &tipus)
{
    return tipus == QStringLiteral("MAGÁNSZEMÉLY") || tipus == QStringLiteral("NYARALÓ");
}

// Everything the form can tell without asking anybody; false after the message.
bool localChecksPass(ElofizetoForm &f)
{
    // The checks run in this order and stop at the first failure, so the clerk sees one message
    // and focus goes to that field where one is given.
    if (!privatePerson(trimmed(f.T_Tipus)) && trimmed(f.T_Adosz).isEmpty())
        return fail(QStringLiteral("CÉG vagy INTÉZTMÉNY esetén kötelező adószámot megadni!"), f.T_Adosz);
    for (const TaxNumberWords &t : kTaxNumbers) {
        QLineEdit *box = taxNumberBox(t.field);
        const QString number = trimmed(box);
        if (number.isEmpty())
            continue;
        // A number in the form 12345678-1-12 is exactly 13 characters. Length is tested before
        // format, so a short number gets the length message.
        if (number.size() != 13)
            return fail(QString::fromUtf8(t.tooShort), box);
        if (!ISVALIDTAXNUMBERFORMAT(number))
            return failWithError(QString::fromUtf8(t.badFormat)
                                     + QStringLiteral("\nFormátum példa: 12345678-1-12\n"
                                                      "Használjon mínusz jelet a szeparáláshoz!\n\n"
                                                      "NE FELEJTSE EL ELLENŐRIZNI AZ ADÓSZÁMOT A NAV GOMBBAL!!!!!!!!!"),
                                 box);
    }
    if (trimmed(f.T_Nev).isEmpty())
        return failWithError(QStringLiteral("Töltsd ki a nevet!"), f.T_Nev);
    if (pickedId(f.T_Varos) <= 0)
        return failWithError(QStringLiteral("Válassz települést!"), nullptr);
    if (pickedId(f.T_Utca) <= 0)
        return failWithError(QStringLiteral("Válassz utcát!"), nullptr);
    if (trimmed(f.T_Hazszam).isEmpty())
        return failWithError(QStringLiteral("Töltsd ki a házszámot!"), f.T_Hazszam);
    if (trimmed(f.T_kezbesites).isEmpty())
        return failWithError(QStringLiteral("Töltsd ki a kézbesítés módját!"), nullptr);
    if (trimmed(f.T_Korlevel).isEmpty())
        return failWithError(QStringLiteral("Válassz körlevél módot!"), nullptr);
    const QString account = trimmed(f.T_Bankszla);
    // The payment mode is compared untrimmed. With "BANK", both a picked bank and an account
    // number are required.
    if (f.T_Fizmod->text() == QStringLiteral("BANK") && (pickedId(f.T_Bank) <= 0 || account.isEmpty()))
        return fail(QStringLiteral("Nem adtál meg bankot vagy bankszámla számot!"), f.T_Bankszla);
    // Any account number that is given must be 16 or 24 characters long, whatever the payment
    // mode.
    if (!account.isEmpty() && account.size() != 16 && account.size() != 24)
        return fail(QStringLiteral("A bankszámlaszám 16 vagy 24 számból állhat! Nem történt mentés!"), f.T_Bankszla);
    return true;
}

// The taxpayer query of each given number. Its problems are shown now and
// returned for the event log, which gets them once the subscriber has an id.
std::vector<std::string> queryTaxpayers(ElofizetoForm &f, const QString &mode)
{
    std::vector<std::string> warnings;
    for (const TaxNumberWords &t : kTaxNumbers) {
        const QString number = trimmed(taxNumberBox(t.field));
        if (number.isEmpty())
            continue;
        QStringList a;
        try {
            // Only the first eight characters of the number are sent; for 12345678-1-12 that is
            // "12345678".
            a = NAVRESTAPIV3(QStringLiteral("QueryTaxpayerRequest"), number.left(8));
        } catch (const std::exception &e) {
            SQLLOG("QueryTaxpayerRequest " + number.toStdString() + " Elofizeto.prg -> ParMent(" + mode.toStdString()
                       + ") " + e.what(),
                   "error.log");
            // The failed query is written to error.log only. No warning is returned for it.
            continue;  // saving goes on
        }
        // Padding the answer to TaxpayerFieldCount entries keeps the index reads below in range
        // when the answer is short.
        while (a.size() < TaxpayerFieldCount)
            a << QString();
        const QString detail = QStringLiteral("Ügyfél mentésekor a ") + QString::fromUtf8(t.navName)
                               + QStringLiteral(" ellenorzés hibát adott. A hiba elofordulhat a NAV rendszerében is! Hiba: ")
                               + a[TaxpayerFuncCode] + "; " + a[TaxpayerErrorCode] + "; " + a[TaxpayerMessage];
        // The two tests are independent. One number can add both its odd-numbered and its next
        // even-numbered warning, e.g. #1 and #2 for the tax number.
        if (a[TaxpayerFuncCode] != QStringLiteral("OK")) {
            warnings.push_back(QStringLiteral("Warning #%1 - ").arg(t.firstWarning).toStdString() + detail.toStdString());
            ui::MSGBOX(a[TaxpayerFuncCode] + "\n" + a[TaxpayerErrorCode] + "\n" + a[TaxpayerMessage]
                           + QStringLiteral("\n\nÜgyfél mentése megtörténik!"),
                       QStringLiteral("Figyelmeztetés:"));
        }
        if (a[TaxpayerName].trimmed().isEmpty()) {
            warnings.push_back(QStringLiteral("Warning #%1 - ").arg(t.firstWarning + 1).toStdString()
                               + detail.toStdString());
            ui::MSGBOX(QString::fromUtf8(t.noNameBox)
                           + QStringLiteral("\nAz adószám vagy nem létezik vagy hibás!\nÜgyféladatok mentése megtörtént!"),
                       QStringLiteral("Hibaüzenet:"));
        }
    }
    return warnings;
}

ColumnValues fieldList(ElofizetoForm &f)
{
    // Text columns are written trimmed. Picker columns carry the stored id, 0 when none is picked.
    auto text = [](const QLineEdit *box) { return Value(trimmedText(box)); };
    const QString tipus = trimmed(f.T_Tipus);
    ColumnValues pairs = {
        {"name", text(f.T_Nev)},
        {"name2", text(f.T_Nev1)},
        {"city_id", Value(pickedId(f.T_Varos))},
        {"kerulet", text(f.T_Kerulet)},
        {"street_id", Value(pickedId(f.T_Utca))},
        {"hazszam", text(f.T_Hazszam)},
        {"epulet", text(f.T_Ep)},
        {"lepcsohaz", text(f.T_Lh)},
        {"szint", text(f.T_Sz)},
        {"ajto", text(f.T_Ajto)},
        {"hrsz", text(f.T_Hrsz)},
        {"tipus", Value(tipus)},
    };
    // Only these three types get a tipus2 pair. Any other type, such as NYARALÓ, writes no tipus2
    // column.
    if (tipus == QStringLiteral("MAGÁNSZEMÉLY"))
        pairs.push_back({"tipus2", Value("lakossági")});
    else if (tipus == QStringLiteral("CÉG") || tipus == QStringLiteral("INTÉZMÉNY"))
        pairs.push_back({"tipus2", Value("nem lakossági")});
    const ColumnValues rest = {
        {"fizmod", text(f.T_Fizmod)},
        {"anyanev", text(f.T_Aneve)},
        {"szulhely", text(f.T_Szulhely)},
        {"szulido", Value(dateOf(f.T_Szido))},
        {"szigszam", text(f.T_Szig)},
        {"adoszam", text(f.T_Adosz)},
        {"groupMemberTaxNumber", text(f.T_GroupMemberTaxNumber)},
        {"communityVatNumber", text(f.T_CommunityVatNumber)},
        {"cegszam", text(f.T_Cegj)},
        {"email", text(f.T_Email)},
        {"bankszla", text(f.T_Bankszla)},
        {"bank_id", Value(pickedId(f.T_Bank))},
        {"nyitoft", Value(typedNumber(f.T_Nyito->text()))},
        {"szerzdat", Value(dateOf(f.T_Szd))},
        {"szla_kezbesites", text(f.T_kezbesites)},
        {"circular_letter", text(f.T_Korlevel)},
        {"fiz_status", text(f.T_FizStatus)},
        {"billing_cycle", Value(f.Combo_BillingCycle->currentText().trimmed())},
    };
    pairs.insert(pairs.end(), rest.begin(), rest.end());
    // The "aktiv" column is written only when the subscriber is created, never on an update.
    if (f.isNew)
        pairs.push_back({"aktiv", Value("U")});
    // The composed house number is built from the same parts written separately above.
    pairs.push_back({"hsz", Value(ELOFIZETOHSZ(f.T_Hazszam->text(), f.T_Ep->text(), f.T_Lh->text(), f.T_Sz->text(),
                                               f.T_Ajto->text(), f.T_Hrsz->text()))});
    return pairs;
}

// Writes the row; the saved subscriber's id, "" when the statement failed.
std::string saveSubscriber(ElofizetoForm &f)
{
    const ColumnValues pairs = fieldList(f);
    // A new row reports its id through the out parameter. A failed insert gives "".
    if (f.isNew) {
        std::string id;
        return saveRow("subs", pairs, {}, &id) ? id : std::string();
    }
    if (!saveRow("subs", pairs, "id= " + f.subId.toStdString()))
        return {};
    // The warning is shown only after a successful update, when the trimmed name differs from the
    // one loaded.
    if (trimmed(f.T_Nev) != f.loadedName)
        ui::MSGBOX(QStringLiteral("Név változás esetén, kérem ellenőrizze a szolgáltatási helyhez tartozó előfizetői "
                                  "neve(ke)t!"),
                   QStringLiteral("Figyelmeztetés!"));
    return f.subId.toStdString();
}

// The subscriber's document folder \Subs\000123\ (an existing one is kept).
void makeDocumentFolder(const std::string &id)
{
    // The id is left-padded with zeros to six digits, "123" becoming "000123". A longer id is kept
    // whole.
    ensureFolder(drivePath("Subs") + "/" + QString::fromStdString(id).rightJustified(6, QLatin1Char('0')));
}

// Other subscribers with the same bank account are reported; the save stands.
void warnSharedAccount(const std::string &id, const QString &account)
{
    // Account texts of eight characters or fewer are not compared.
    if (account.size() <= 8)
        return;
    // The saved subscriber itself is excluded, so only other subscribers are listed.
    Result r = SQL("SELECT id, name, bankszla FROM subs WHERE id!=" + id + " AND BANKSZLA="
                   + sqlQuote(account.toStdString()));
    if (r.NETERR() || r.LASTREC() == 0)
        return;
    QStringList ids;
    for (long i = 1; i <= r.LASTREC(); ++i)
        ids << QString::fromStdString(NUMTEXT(r.GETROW(i).num("id")));
    // The event keeps its text as the event log has always held it; the screen spells it out.
    const QString list = ids.join(QStringLiteral(", "));
    const QString event = QStringLiteral("Ellenorzés: Ügyfél mentéskor. Az elofizeto bankszámlaszámával megegyezo "
                                         "számlaszámok a következo ügyfeleknél fordulnak elo: ")
                          + list + QStringLiteral(". Kérem ellenorizze, hogy így helyes-e.");
    ESEMENYNAPLO("ElofizetoMent(fg)", event.toStdString(), id, "warning");
    ui::MSGBOX(QStringLiteral("Ellenőrzés: Ügyfél mentéskor. Az előfizető bankszámlaszámával megegyező "
                              "számlaszámok a következő ügyfeleknél fordulnak elő: ")
               + list + QStringLiteral(". Kérem ellenőrizze, hogy így helyes-e."));
}

// The new subscriber's first service location, in the location form
// prefilled with its name and address; saving goes on once the clerk has
// saved or cancelled that form.
void openFirstLocation(ElofizetoForm &f)
{
    // The settlement row supplies the postcode and name, so the location form shows "irsz name".
    const long long cityId = pickedId(f.T_Varos);
    const Row city = SQL("SELECT * FROM cities WHERE id=" + std::to_string(cityId)).GETROW(1);
    QStringList rest;  // building, staircase, floor, door and lot number
    for (const QLineEdit *box : {f.T_Ep, f.T_Lh, f.T_Sz, f.T_Ajto, f.T_Hrsz})
        if (!trimmed(box).isEmpty())
            rest << trimmed(box);
    HELYFEL(QStringLiteral("UJ"),
            {(trimmed(f.T_Nev) + " " + trimmed(f.T_Nev1)).trimmed(), QString::number(cityId),
             QString::fromStdString(city.text("irsz") + " " + city.text("name")), QString::number(pickedId(f.T_Utca)),
             trimmed(f.T_Utca), trimmed(f.T_Hazszam), rest.join(QLatin1Char(' '))});
}

}  // namespace

// Each empty part is skipped together with its separator. With only house number "12" and door "7"
// the result is "12/7".
std::string ELOFIZETOHSZ(const QString &hazszam, const QString &epulet, const QString &lepcsohaz,
                         const QString &szint, const QString &ajto, const QString &hrsz)
{
    QString hsz = hazszam.trimmed();
    const auto add = [&hsz](const char *separator, const QString &part) {
        if (!part.trimmed().isEmpty())
            hsz += QString::fromUtf8(separator) + part.trimmed();
    };
    add(" ", epulet);
    add("/", lepcsohaz);
    add(" ", szint);
    add("/", ajto);
    add(" ", hrsz);
    return hsz.toStdString();
}

void PARTMENT(const QString &mode)
{
    ElofizetoForm *f = elofizetoForm();
    if (!f)
        return;
    // A blank account number is no account number.
    if (f->T_Bankszla->text().trimmed().isEmpty())
        f->T_Bankszla->clear();
    if (!localChecksPass(*f))
        return;
    // The taxpayer queries run before the save, because their messages must be seen first. They
    // are logged only after the save, once the id is known.
    const std::vector<std::string> warnings = queryTaxpayers(*f, mode);

    const std::string id = saveSubscriber(*f);
    for (const std::string &warning : warnings)
        ESEMENYNAPLO("PartMent", warning, id, "warning");
    // A failed save leaves the editor open and the desk unchanged.
    if (id.empty())
        return;
    // The saved subscriber becomes the desk's current one before the location form opens.
    G.AKTPARTID = id;
    if (f->isNew) {
        makeDocumentFolder(id);
        openFirstLocation(*f);
    }
    // The telephone numbers follow a type change through TELCEGES once the
    // telephone service exists.
    ONACTION_CLEARTHESEARCHFIELDS();
    warnSharedAccount(id, trimmed(f->T_Bankszla));
    // The editor closes only after the location form and the shared-account warning have returned.
    f->window->accept();
    PULTGOTOSUB(QString::fromStdString(id));
}

}  // namespace kelvos
