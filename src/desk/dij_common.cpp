/*
 * Small helpers shared by the location and fee item forms. writeStatement runs one changing
 * statement and reports its failure, and deskToday reads the desk clock. The other two helpers
 * query a location's telephone package codes in force and its active numbers.
 */
#include "desk/dij_common.h"

#include "data/sqlfunc.h"
#include "desk/pult.h"
#include "platform/ui.h"

namespace kelvos {

// The message carries the server's error text; the caller decides what to do after false.
bool writeStatement(const std::string &statement)
{
    Result r = SQL(statement);
    if (!r.NETERR())
        return true;
    ui::MSGBOX(QString::fromStdString("Mentési hiba, a tétel nem került mentésre: " + r.errorText()),
               QStringLiteral("Hiba"), ui::Icon::Error);
    return false;
}

QDate deskToday()
{
    return pultNow().date();
}

std::vector<std::string> telephonePackagesInForce(long long locationId)
{
    // "In force" is judged by the desk's today, not the server's, so that
    // every date rule of the forms reads one clock.
    const std::string today = sqlDate(deskToday());
    // GROUP BY gives one entry per distinct code, so two items with the same code give one entry
    // and two different codes give two. Both ends of the date range are inclusive, and only codes
    // longer than two characters count.
    Result r = SQL("Select provlocations.id as Helykod, rates.id as Szolgkod, products.id as Cikkszam, "
                   "products.nev as Cikknev, products.csoport as Csoport, products.ext_package as Csomag, "
                   "products.itj AS itj from provlocations "
                   "left join rates on rates.provlocation_id = provlocations.id "
                   "left join products on products.id = rates.product_id "
                   "WHERE products.itj='64.20.16' AND length(products.ext_package) > 2 AND provlocations.id="
                   + sqlQuote(std::to_string(locationId)) + " AND rates.kezdete <= " + today
                   + " AND rates.lej >= " + today + " GROUP BY Csomag ");
    std::vector<std::string> codes;
    for (long i = 1; i <= r.LASTREC(); ++i)
        codes.push_back(r.GETROW(i).text("Csomag"));
    return codes;
}

// Counts only phones with status 1.
long activePhoneCount(long long locationId)
{
    Result r = SQL("SELECT count(*) AS db FROM phones WHERE provlocation_id=" + std::to_string(locationId)
                   + " AND status=1");
    return long(r.GETROW(1).num("db"));
}

}  // namespace kelvos
