// Look-ups of a subscriber's address and locations, of products and devices.
// Every id is read as a number before it goes into a statement.
#include "data/bproci.h"

#include "data/sqlfunc.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <cmath>

namespace kelvos {

namespace {

// HELYFELGYUJT calls this after a network error; setLogoutHook replaces it, and passing null
// restores SQL_LOGOUT.
void (*g_logout)() = &SQL_LOGOUT;

// A subscriber id written as digits, as statement text ("" when it is not one).
std::string idLiteral(std::string_view id)
{
    // Anything that is blank or that NUMERIKUS rejects gives "", which every caller takes as a
    // reason to run no statement at all.
    const std::string t = trim(id);
    if (t.empty() || !NUMERIKUS(t))
        return {};
    // Leading zeros are dropped, so "0042" becomes "42"; an id of only zeros such as "000" has no
    // other digit and becomes "0".
    const size_t first = t.find_first_not_of('0');
    return first == std::string::npos ? "0" : t.substr(first);
}

// LEFT JOIN keeps a subscriber whose city or street is not set; those columns then read as empty
// text.
const char *const kAddressJoins = " LEFT JOIN cities ON cities.id=subs.city_id"
                                  " LEFT JOIN streets ON streets.id=subs.street_id";

std::string text(const Row &row, const char *column)
{
    return row.FIELDGET(column).trimmed();
}

std::string number(const Row &row, const char *column)
{
    // The id is read as a number and written back with NUMTEXT, so it comes out in the program's
    // number format rather than as the raw column text.
    return NUMTEXT(row.FIELDGET(column).num());
}

}  // namespace

std::vector<std::string> UGYFELADAT(std::string_view subId)
{
    // Fourteen empty strings are returned when the id is not numeric or no row matches, so callers
    // can read every slot without checking the size.
    std::vector<std::string> data(14);
    const std::string id = idLiteral(subId);
    if (id.empty())
        return data;
    Result r = SQL("SELECT subs.id, subs.name, subs.name2, cities.irsz, cities.name AS city, streets.name AS street, "
                   "subs.hsz, subs.tipus, subs.fizmod, subs.tel, subs.bankszla, subs.adoszam FROM subs"
                   + std::string(kAddressJoins) + " WHERE subs.id=" + id);
    if (r.LASTREC() == 0)
        return data;
    const Row row = r.GETROW(1);
    // Slot 0 is postal code and city, slot 1 street and house number (each pair joined by a space
    // even if one part is empty), slot 2 the id, and slots 3 to 13 the single columns in this
    // order.
    data = {text(row, "irsz") + " " + text(row, "city"),
            text(row, "street") + " " + text(row, "hsz"),
            number(row, "id"),
            text(row, "name"),
            text(row, "name2"),
            text(row, "irsz"),
            text(row, "city"),
            text(row, "street"),
            text(row, "hsz"),
            text(row, "tipus"),
            text(row, "fizmod"),
            text(row, "tel"),
            text(row, "bankszla"),
            text(row, "adoszam")};
    return data;
}

std::vector<std::string> ELOFIZETOCIM(std::string_view subId)
{
    // The order of this list fixes slots 1 to 14 of the result; slot 0 holds the id, which gives
    // 15 slots.
    static const char *const columns[] = {"name",     "name2",  "irsz",      "kerulet", "city",
                                          "kozterulet_neve", "kozterulet_tipusa", "hsz", "hazszam",
                                          "epulet",   "lepcsohaz", "szint",  "ajto",    "hrsz"};
    std::vector<std::string> data(15);
    const std::string id = idLiteral(subId);
    if (id.empty())
        return data;
    Result r = SQL("SELECT subs.id, subs.name, subs.name2, cities.irsz, subs.kerulet, cities.name AS city, "
                   "streets.kozterulet_neve, streets.kozterulet_tipusa, subs.hsz, subs.hazszam, subs.epulet, "
                   "subs.lepcsohaz, subs.szint, subs.ajto, subs.hrsz FROM subs"
                   + std::string(kAddressJoins) + " WHERE subs.id=" + id);
    if (r.LASTREC() == 0)
        return data;
    const Row row = r.GETROW(1);
    data[0] = number(row, "id");
    for (size_t i = 0; i < std::size(columns); ++i)
        data[i + 1] = text(row, columns[i]);
    return data;
}

std::string GETSUBRECORD(std::string_view subId)
{
    std::string id = idLiteral(subId);
    // Unlike the other look-ups, a non-numeric id is not skipped but queried as subs.id=0.
    if (id.empty())
        id = "0";
    Result r = SQL("SELECT subs.name, cities.name AS city, streets.name AS street, subs.hsz FROM subs"
                   + std::string(kAddressJoins) + " WHERE subs.id=" + id);
    const Row row = r.GETROW(1);
    // Gives "name • city, street hsz" from the first row.
    return text(row, "name") + " • " + text(row, "city") + ", " + text(row, "street") + " " + text(row, "hsz");
}

void setLogoutHook(void (*logout)())
{
    // Null restores SQL_LOGOUT, so g_logout always holds a function to call.
    g_logout = logout ? logout : &SQL_LOGOUT;
}

Locations HELYFELGYUJT(std::string_view subId)
{
    Locations locations;
    const std::string id = idLiteral(subId);
    if (id.empty())
        return locations;
    Result r = SQL("SELECT provlocations.id, cities.name AS city, streets.name AS street, provlocations.hsz "
                   "FROM provlocations LEFT JOIN cities ON cities.id=provlocations.city_id "
                   "LEFT JOIN streets ON streets.id=provlocations.street_id WHERE provlocations.sub_id="
                   + id + " ORDER BY provlocations.id");
    // On a network error the user sees the server's text, the logout hook runs and the empty
    // result is returned.
    if (r.NETERR()) {
        ui::MSGBOX(QString::fromStdString("DijFel Szolg hely SQL hiba: " + r.errorText()));
        g_logout();
        return locations;
    }
    // Rows are numbered from 1 to LASTREC(); ids and addresses grow together, so entry i of one
    // belongs to entry i of the other, in ascending id order.
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        locations.ids.push_back(number(row, "id"));
        locations.addresses.push_back(text(row, "city") + ", " + text(row, "street") + " " + text(row, "hsz"));
    }
    return locations;
}

std::vector<std::string> HELYKOD(std::string_view subId)
{
    std::vector<std::string> ids;
    const std::string id = idLiteral(subId);
    if (id.empty())
        return ids;
    // Ordered by id like HELYFELGYUJT, so both return the same ids in the same order.
    Result r = SQL("SELECT id FROM provlocations WHERE sub_id=" + id + " ORDER BY id");
    for (long i = 1; i <= r.LASTREC(); ++i)
        ids.push_back(number(r.GETROW(i), "id"));
    return ids;
}

bool HADIGICSOMAG(double productId)
{
    // The id is rounded before it is written, so 12.6 queries Id=13.
    Result r = SQL("SELECT Csoport, ext_package FROM products WHERE Id=" + NUMTEXT(std::round(productId)));
    const Row row = r.GETROW(1);
    // True only when a product row exists, its Csoport is 9 and its ext_package is not blank after
    // trimming.
    return r.LASTREC() > 0 && row.FIELDGET("Csoport").num() == 9 && !text(row, "ext_package").empty();
}

double DIGIT_CSOPORT(std::string_view serial)
{
    // The serial is quoted with sqlQuote; the result is the numeric value of the first column of
    // the first match.
    Result r = SQL("SELECT digit_type_id FROM digits WHERE serial=" + sqlQuote(serial) + " LIMIT 1");
    return r.GETROW(1).FIELDGET(1).num();
}

std::vector<std::string> TABLETOARRAY(std::string_view table, std::string_view column)
{
    // Names may hold only ASCII letters, digits and underscores, so they can sit between
    // backticks; any other name returns an empty vector without a query.
    const auto identifier = [](std::string_view name) {
        return !name.empty() && name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_")
                                    == std::string_view::npos;
    };
    std::vector<std::string> values;
    if (!identifier(table) || !identifier(column))
        return values;
    Result r = SQL("SELECT `" + std::string(column) + "` FROM `" + std::string(table) + "`");
    for (long i = 1; i <= r.LASTREC(); ++i)
        values.push_back(HU_WIN(r.GETROW(i).FIELDGET(1)));
    return values;
}

}  // namespace kelvos
