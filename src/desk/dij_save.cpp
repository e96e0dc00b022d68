// Saving a fee item (DIJMENT): the checks, the telephone package rule (one
// telephone provider package in force per location), the row, the new
// subscriber's activation, and the outside services kept in step.
#include "desk/dij.h"

#include "data/eventlog.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/devices.h"
#include "desk/dij_common.h"
#include "desk/dij_form.h"
#include "desk/elofizeto_form.h"
#include "desk/pult.h"
#include "desk/telefon.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace kelvos {

namespace {

// Itj values are compared exactly, so a "64.20.16" product is not a loyalty product.
const char *const kTelephonePackage = "64.20.16";  // Itj of the telephone provider's packages
const char *const kLoyaltyProduct = "64.20";       // Itj of the products with a loyalty period

// The pre-insert check and the post-insert checks share this message.
const QString kOtherPackageInForce = QStringLiteral(
    "Nem menthető!!! OKA: Eltérő érvényben lévő Netfone-os díjcsomag van beállítva. Kérem ellenőrizze a meglévő "
    "díjcsomagokat. (Díjcsomag váltáshoz járassa le a régi dátumát minimum a tegnapi nappal és akkor felvehet újat)!");

// Read from the products row; group 4 marks a telephone item when an item is edited.
struct Product {
    long long id = 0;
    std::string package;  // ext_package
    std::string itj;
    int group = 0;
};

// What the form says about the item.
struct Item {
    long long location = 0;
    Product product;
    // db is the quantity and is never 0 once read; eft is parsed as a whole number, so any text
    // that is not one, such as "12.5", gives 0.
    long long db = 0;
    double eft = 0;
    QDate kezdete, lej, husegLej;
    std::string comment;
};

Product readProduct(long long id)
{
    Row row = SQL("SELECT ext_package as Csomag, csoport AS csoport, products.itj AS itj FROM products WHERE id="
                  + std::to_string(id))
                  .GETROW(1);
    return {id, row.text("Csomag"), row.text("itj"), int(row.num("csoport"))};
}

// Shows the message, moves focus to the field and returns false, so a check can end with "return
// refuse(...)".
bool refuse(const char *message, QWidget *field)
{
    ui::MSGBOX(QString::fromUtf8(message), QStringLiteral("!"), ui::Icon::Error);
    field->setFocus();
    return false;
}

// The form's checks; false after the message.
bool readForm(DijForm &f, Item &item)
{
    // With no location chosen the index is -1, which gives 0 and is refused.
    item.location = f.T_Hely->currentIndex() >= 0 ? f.T_Hely->currentData().toLongLong() : 0;
    if (item.location <= 0)
        return refuse("Válassz szolgáltatási helyet!", f.T_Hely);
    const long long productId = pickedId(f.T_Dij);
    if (productId <= 0)
        return refuse("Válassz szolgáltatást!", f.productButtons.front());
    item.db = f.T_DijDb->text().trimmed().toLongLong();
    // Text that is not a number gives 0 and is refused; negative quantities pass.
    if (item.db == 0)
        return refuse("A mennyiség nem lehet 0!", f.T_DijDb);
    item.product = readProduct(productId);
    item.eft = f.T_DijFt->text().trimmed().toLongLong();
    item.kezdete = dateOf(f.T_DijKezd);
    item.lej = dateOf(f.T_DijLejar);
    item.husegLej = dateOf(f.T_DijHuseg);
    item.comment = f.T_DijMegjegyzes->text().trimmed().toStdString();
    return true;
}

// Numbers go into the statement as quoted NUMTEXT strings.
std::string quotedNumber(double n)
{
    return sqlQuote(NUMTEXT(n));
}

std::string commentValue(const Item &item)
{
    // An empty comment is stored as SQL NULL, not as an empty string.
    return item.comment.empty() ? std::string("NULL") : sqlQuote(item.comment);
}

bool isLoyaltyProduct(const Product &p)
{
    return p.itj == kLoyaltyProduct;
}

std::string subscriberRef()
{
    // Used only in log texts: a subscriber id "123" gives "ID00123".
    return "ID00" + G.AKTPARTID;
}

// The packages a new item is refused for: another code already in force.
bool packageFitsLocation(const Item &item)
{
    const std::vector<std::string> codes = telephonePackagesInForce(item.location);
    const bool several = codes.size() > 1;
    // Accepts when no code is in force or the single one equals the new item's. Example: {"A"}
    // with new "A" passes, {"B"} gives "#1b", {"A","B"} gives "#1".
    if (!several && (codes.empty() || codes.front() == item.product.package))
        return true;
    ui::MSGBOX(kOtherPackageInForce, several ? QStringLiteral("Hibakód: #1") : QStringLiteral("Hibakód: #1b"),
               ui::Icon::Error);
    return false;
}

// After the insert: one package in force, or the duplicate is reported and logged.
bool singlePackageInForce(const Item &item, const QString &title, const std::string &event)
{
    // Runs after the insert, so the new item counts too; more than one code means a duplicate.
    if (telephonePackagesInForce(item.location).size() <= 1)
        return true;
    ui::MSGBOX(kOtherPackageInForce, title, ui::Icon::Error);
    ESEMENYNAPLO("DijMent", event, G.AKTPARTID, "error");
    return false;
}

// The location's active numbers get their package from the telephone provider again.
void resendActiveNumbers(long long location, const std::string &package)
{
    Result r = SQL("SELECT id, telszam, ftlimit FROM phones WHERE provlocation_id=" + std::to_string(location)
                   + " AND status=1 ");
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        const QString number = QString::fromStdString(row.text("telszam"));
        // G.LDEV marks the test environment, where each number is only shown.
        if (G.LDEV) {
            // The test environment sends nothing to the provider.
            ui::MSGBOX(QStringLiteral("UPD: ") + number);
            continue;
        }
        ui::WAITON(QStringLiteral("NETFONE Frissítés\nUPD: ") + number);
        // The update is sent with the phone's limit and id; a success is logged after the wait
        // message closes.
        const bool written = SERKOD(QStringLiteral("UPD"), row.num("ftlimit"), row.FIELDGET("id").integer());
        ui::WAITOFF();
        if (written)
            ESEMENYNAPLO("DijCsomag", "NETFONE díjcsomag frissítve! Tel: " + number.toStdString()
                                          + " -> ExtPackage: " + package,
                         G.AKTPARTID, "default");
    }
}

// The first fee item of a new subscriber offers to make it active.
void offerActivation()
{
    const std::string sub = sqlQuote(G.AKTPARTID);
    // "U" is the new-subscriber status; any other status is left as it is.
    if (SQL("SELECT AKTIV FROM subs WHERE id=" + sub).GETROW(1).text("AKTIV") != "U")
        return;
    if (ui::QUESTION(QStringLiteral("Az előfizető most UJ státuszban van!\n"
                                    "Szeretné most átállítani a státuszát Újról -> AKTÍV-ra?"),
                     QStringLiteral("Kérdés")))
        writeStatement("UPDATE subs SET AKTIV='A' WHERE id=" + sub);
}

void closeSaved(DijForm &f)
{
    // The form closes first, then the desk tree is reloaded.
    f.window->accept();
    TREETOLT();
}

// Order: the package check runs before the insert; after it come the activation offer, the
// duplicate checks, the resend and the digital authorisation. When a later check fails, the row is
// already stored and the form stays open in edit mode.
void saveNew(DijForm &f, const Item &item)
{
    const bool telephone = item.product.itj == kTelephonePackage;
    if (telephone && !packageFitsLocation(item))
        return;
    // The loyalty end is stored only for a loyalty product, otherwise NULL.
    const std::string huseg = isLoyaltyProduct(item.product) ? sqlDate(item.husegLej) : std::string("NULL");
    Result r = SQL("INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, huseg_lej, lej, comment ) "
                   "VALUES ( " + quotedNumber(item.location) + ", " + quotedNumber(item.product.id) + ", "
                   + sqlQuote(G.AKTPARTID) + ", " + quotedNumber(item.db) + ", " + quotedNumber(item.eft) + ", "
                   + sqlDate(item.kezdete) + ", " + huseg + ", " + sqlDate(item.lej) + ", " + commentValue(item) + ")");
    if (r.NETERR()) {
        ui::MSGBOX(QString::fromStdString("Mentési hiba, a tétel nem került mentésre: " + r.errorText()),
                   QStringLiteral("Hiba"), ui::Icon::Error);
        return;
    }
    // The item is stored: a second "Mentés" changes it rather than storing it twice.
    editStoredItem(f, static_cast<long long>(r.insertId()), item.lej);
    offerActivation();
    if (telephone) {
        if (!singlePackageInForce(item, QStringLiteral("Hibakód: #2"),
                                  "(duplicated netfone package) Nem történt frissítés a netfone felé! Oka: Netfone-os "
                                  "díjcsomag duplikáció! Kérem nézze át a telefon díjtételeket a(z) " + subscriberRef()
                                      + " ügyfélnél! Díjcsomag váltáskor kérem futtassa a Deaktiválás/Aktiválás "
                                        "funkciót a szolgáltatási hely összes telefonjához egyesével!"))
            return;
        if (!singlePackageInForce(item, QStringLiteral("Hibakód: #3"),
                                  "(last check) Telefon díjcsomag duplikáció! Különböző Netfone-os csomagok! Kérem "
                                  "nézze át a telefon díjtételeket a(z) " + subscriberRef() + " ügyfélnél!"))
            return;
        // A new item that has already expired does not re-send the numbers.
        if (item.lej >= deskToday())
            resendActiveNumbers(item.location, item.product.package);
    }
    // An empty serial asks for every device at the location.
    if (HADIGICSOMAG(item.product.id))
        ACJOGOSIT(item.location, QString(), QStringLiteral("force"), QStringLiteral("Activate"));
    closeSaved(f);
}

// An extended or renewed telephone item must agree with the package in force.
// Nothing in force: the numbers are re-sent once the item is saved.
bool extensionAllowed(const Item &item, bool &resend)
{
    // Example: an empty list sets resend; a single matching code passes without a resend.
    const std::vector<std::string> codes = telephonePackagesInForce(item.location);
    if (codes.size() > 1) {
        ui::MSGBOX(QStringLiteral("NEM MENTHETŐ! Oka: a meglévő telefonos díjcsomagok között több, eltérő NETFONE-s "
                                  "díjcsomag is szerepel. Mentés előtt kérem, hogy javítsa őket. Javítás után "
                                  "DEAKTIVÁLJA majd AKTIVÁLJA a telefonszámokat!!!"),
                   QStringLiteral("#3"), ui::Icon::Error);
        return false;
    }
    if (codes.size() == 1 && codes.front() != item.product.package) {
        ui::MSGBOX(QStringLiteral("NEM MENTHETŐ! Oka: a visszadátumozni kívánt telefonos díjtétel NETFONE-s id-je nem "
                                  "egyezik meg a már meglévő díjtétel(ek) NETFONE-s id-jével! (ext_package)"),
                   QStringLiteral("#4"), ui::Icon::Error);
        return false;
    }
    resend = codes.empty();
    return true;
}

// A digital package changed: a running one authorises the location, an
// ended one is withdrawn from every box of the location.
void updateDigitalPackage(long long itemId)
{
    // The joins give one row per node and device of type 5 or 15 at the location; with no such
    // device there are no rows and nothing is sent.
    const std::string id = std::to_string(itemId);
    ui::WAITON(QStringLiteral("Kommunikáció a HFC szerverével..."));
    Result r = SQL("SELECT rates.provlocation_id AS helykod, digit_nodes.nodehash AS nodehash, digits.serial AS serial, "
                   "products.id AS cikkod, products.csoport AS csoport, products.ext_package AS acid, "
                   "products.itj AS itj, rates.kezdete AS kezdete, rates.lej AS lej FROM rates "
                   "LEFT JOIN digit_nodes ON digit_nodes.provlocation_id = rates.provlocation_id "
                   "LEFT JOIN digits ON digits.provlocation_id = rates.provlocation_id "
                   "INNER JOIN products ON products.id = rates.product_id "
                   "WHERE digit_type_id IN (5,15) AND rates.id=" + id);
    ui::WAITOFF();
    const QDate today = deskToday();
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        const std::string dates = " | kezdete:" + AUTOCONVERT(row.FIELDGET("kezdete")) + ", lej:"
                                  + AUTOCONVERT(row.FIELDGET("lej"));
        const long long location = row.FIELDGET("helykod").integer();
        // All rows belong to the same item and share its expiry, so either the first row
        // authorises the location and returns, or every row is withdrawn. An expiry equal to today
        // counts as ended here.
        if (row.FIELDGET("lej").date() > today) {
            ACJOGOSIT(location, QString(), QStringLiteral("force"), QStringLiteral("Activate"));
            ESEMENYNAPLO("AcJogosit(Activate)", "Par:" + id + ", Serial: " + row.text("serial") + ", kezdete:"
                                                    + AUTOCONVERT(row.FIELDGET("kezdete")) + ", lej:"
                                                    + AUTOCONVERT(row.FIELDGET("lej")),
                         G.AKTPARTID, "hidden");
            return;  // one authorisation covers the location
        }
        const QString answer = SOAPFUNC(QStringLiteral("deauthorizeNode"), QString::fromStdString(row.text("nodehash")),
                                        QString::fromStdString(row.text("serial")),
                                        QString::fromStdString(row.text("acid")));
        if (answer.startsWith(QStringLiteral("HFC-ERROR:"))) {
            // Left authorised at the service: an error, so that it becomes an alert.
            ESEMENYNAPLO("DijMent(" + id + ")",
                         "deauthorizeNode - ERROR - Par:" + id + " SoapFunc Ret.:" + answer.toStdString() + dates,
                         G.AKTPARTID, "error");
            continue;
        }
        // The state row gets the item's expiry as its end date only after the service accepted.
        writeStatement("UPDATE digit_states SET state='0', end_date=" + sqlValue(row.FIELDGET("lej"))
                       + " WHERE provlocation_id=" + std::to_string(location)
                       + " AND product_id=" + std::to_string(row.FIELDGET("cikkod").integer()));
        ESEMENYNAPLO("SoapFunc", "deauthorizeNode - OK - Par:" + id + " nodehash: " + row.text("nodehash")
                                     + "; acid: " + row.text("acid") + " SoapFuncRet: " + answer.toStdString() + dates,
                     G.AKTPARTID, "hidden");
    }
}

// An item counts as a telephone item here by group 4, not by Itj.
void saveEdited(DijForm &f, const Item &item, long long id)
{
    const QDate today = deskToday();
    const bool telephone = item.product.group == 4;
    bool resend = false;
    // The package check runs only when the expiry moves later than stored and is not already past.
    if (telephone && item.lej > f.storedExpiry && item.lej >= today && !extensionAllowed(item, resend))
        return;
    std::string statement = "UPDATE rates SET provlocation_id = " + quotedNumber(item.location)
                            + ", product_id = " + quotedNumber(item.product.id) + ", sub_id = " + sqlQuote(G.AKTPARTID)
                            + ", db = " + quotedNumber(item.db) + ", eft = " + quotedNumber(item.eft)
                            + ", kezdete = " + sqlDate(item.kezdete) + ", lej = " + sqlDate(item.lej);
    // For other products the stored loyalty end is left untouched.
    if (isLoyaltyProduct(item.product))
        statement += ", huseg_lej = " + sqlDate(item.husegLej);
    statement += ", comment = " + commentValue(item) + " WHERE Id=" + std::to_string(id);
    if (!writeStatement(statement))
        return;
    // Sent after the update: the provider's command carries the package now in force.
    if (resend)
        resendActiveNumbers(item.location, item.product.package);
    // An expiry before today with active numbers left brings a warning; the save has already
    // happened.
    if (telephone && item.lej < today) {
        if (const long active = activePhoneCount(item.location); active > 0)
            ui::MSGBOX(QStringLiteral("Aktív telefonok száma: %1\nÖn egy telefonos díjcsomagot járatott le! Kérem "
                                      "ügyeljen arra, hogy az aktív telefonszámokhoz tartozzon aktív, érvényes "
                                      "telefon díjcsomag!")
                           .arg(active),
                       QStringLiteral("Figyelem!"), ui::Icon::Warning);
    }
    // Runs for a digital package whichever way its dates changed.
    if (HADIGICSOMAG(item.product.id))
        updateDigitalPackage(id);
    closeSaved(f);
}

}  // namespace

// Nothing happens when no form is open. Any mode other than "UJ" is read as the numeric id of the
// item to update.
void DIJMENT(const QString &mode)
{
    DijForm *f = dijForm();
    if (!f)
        return;
    Item item;
    if (!readForm(*f, item))
        return;
    if (mode == QStringLiteral("UJ"))
        saveNew(*f, item);
    else
        saveEdited(*f, item, mode.toLongLong());
}

}  // namespace kelvos
