// Deleting the fee item selected on the desk tree (DIJTOROL): a digital
// package is withdrawn at the conditional-access service first, a telephone
// package warns about the numbers left without one.
#include "desk/dij.h"

#include "data/eventlog.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/devices.h"
#include "desk/dij_common.h"
#include "desk/pult.h"
#include "desk/treeline.h"
#include "platform/ui.h"

namespace kelvos {

namespace {

// Withdraws a digital package from the location's node; the state row
// changes only when the service accepted.
void deauthorize(const Row &row)
{
    // With no node at the location, the left join leaves the node hash empty.
    const std::string hash = row.text("nodehash"), acid = row.text("acid");
    // The node hash goes first and the package code third; the serial argument is left empty.
    const QString answer = SOAPFUNC(QStringLiteral("deauthorizeNode"), QString::fromStdString(hash), QString(),
                                    QString::fromStdString(acid));
    // Failure is recognised only by the "HFC-ERROR:" prefix of the answer.
    const bool failed = answer.startsWith(QStringLiteral("HFC-ERROR:"));
    if (!failed)
        writeStatement("UPDATE digit_states SET state='0' WHERE provlocation_id="
                       + std::to_string(row.FIELDGET("helykod").integer())
                       + " AND product_id=" + std::to_string(row.FIELDGET("cikkod").integer()));
    // Logged in either case: level "error" on failure, "hidden" on success.
    ESEMENYNAPLO("SoapFunc", "deauthorizeNode - nodehash: " + hash + "; acid: " + acid + " SoapFuncRet: "
                                 + answer.toStdString(),
                 G.AKTPARTID, failed ? "error" : "hidden");
}

void warnNumbersWithoutPackage(long long location)
{
    const long active = activePhoneCount(location);
    // No warning when no active numbers remain.
    if (active == 0)
        return;
    ui::MSGBOX(QStringLiteral("Aktív telefonok száma: %1\nÖn egy telefonos díjcsomagot törölt! Kérem ügyeljen arra, "
                              "hogy az aktív telefonszámokhoz tartozzon aktív, érvényes telefon díjcsomag!\n"
                              "-----------\nHa a törlés a cél, akkor kérem, hogy DEAKTIVÁLJA a telefonszámo(ka)t!")
                   .arg(active),
               QStringLiteral("Figyelem!"), ui::Icon::Warning);
}

}  // namespace

// Only a tree line of kind 'C' with a positive id is taken.
void DIJTOROL()
{
    const TreeLine line = selectedTreeLine();
    if (line.kind != QLatin1Char('C') || line.id <= 0) {
        ui::MSGBOX(QStringLiteral("Válassszon díjcsomagot!"));
        return;
    }
    if (!ui::QUESTION(QStringLiteral("Biztosan törli a [") + line.text + QStringLiteral("] díjtételt ?")))
        return;
    const std::string id = std::to_string(line.id);
    // The left join gives one row per digit node of the location, so two nodes mean two withdrawal
    // calls; a location without a node still gives one row. With the inner join, an item whose
    // product row is missing gives no rows.
    Result r = SQL("Select rates.provlocation_id as helykod, digit_nodes.nodehash, products.id as cikkod, "
                   "products.csoport as csopkod, products.ext_package as acid, products.itj AS itj from rates "
                   "left join digit_nodes on digit_nodes.provlocation_id = rates.provlocation_id "
                   "inner join products on products.id = rates.product_id where rates.id=" + id);
    ESEMENYNAPLO("DijTorol(fg)", id + " díjkód törlése", G.AKTPARTID, "hidden");
    if (r.LASTREC() == 0)
        ESEMENYNAPLO("DijTorol(fg)", "Sikertelen díjkód törlése. Az SQL 0 sor eredményt hozott... Szólj a programozónak!",
                     G.AKTPARTID, "hidden");
    // Group 9 marks a digital package; every other row only gets a log entry.
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        if (row.num("csopkod") == 9)
            deauthorize(row);
        else
            ESEMENYNAPLO("SoapFunc", "deauthorizeNode - nodehash - NEM FUTOTT LE!!", G.AKTPARTID, "hidden");
    }
    // One warning for the item, however many nodes its location has.
    if (r.LASTREC() > 0 && r.GETROW(1).text("itj") == "64.20.16")
        warnNumbersWithoutPackage(r.GETROW(1).FIELDGET("helykod").integer());
    // The row is deleted whatever the withdrawal answered; the tree is reloaded only when the
    // delete succeeds.
    if (writeStatement("DELETE FROM rates WHERE id=" + id))
        TREETOLT();
}

}  // namespace kelvos
