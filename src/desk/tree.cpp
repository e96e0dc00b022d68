/*
 * Builds a subscriber's services tree as text nodes, without any window. readItems, readPhones and
 * readDevices (run once per device group) add lines into a map of Location keyed by location id.
 * locationOf creates each entry and builds its heading from the first row that reaches it.
 * buildDeskTree then emits the root, and for each location shown, in ascending id, its heading
 * followed by a caption and lines for each nonempty group. Only a failure in the fee item
 * statements becomes the tree's error and stops the build; phone and device failures just leave
 * their lines out. Each Location also records whether it has an active number and which telephone
 * packages are in force, and warningsOf sums these up.
 */
#include "desk/tree.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/text.h"

#include <cmath>
#include <map>
#include <set>

namespace kelvos {

namespace {

// The location columns every statement of the tree reads, so that a location
// reached only through a number or a device still gets its heading.
constexpr const char *kLocationColumns =
    "provlocations.id as Helykod, cities.name as Varos, streets.name as Utca, provlocations.hsz as Hsz, "
    "oszlop as OSZLOP, provlocations.provname AS ProvName";
// Left joins, so readItems keeps a location without a city or street. readPhones and readDevices
// use inner joins instead.
constexpr const char *kLocationJoins =
    " left join cities on cities.id=provlocations.city_id left join streets on streets.id=provlocations.street_id ";

QString cell(const Row &row, const char *column)
{
    // The field is converted to text and then trimmed.
    return QString::fromStdString(trim(AUTOCONVERT(row.FIELDGET(column))));
}

QString number(double value)
{
    return QString::fromStdString(NUMTEXT(value));
}

struct Location {
    QString heading;
    QStringList items, phones, tvDevices, placed, sold;
    bool activePhone = false;       // a number with status 1
    std::set<QString> packages;     // telephone provider packages in force
    // A location with nothing but a heading is skipped unless listAll is set.
    bool listed() const
    {
        return !items.isEmpty() || !phones.isEmpty() || !tvDevices.isEmpty() || !placed.isEmpty() || !sold.isEmpty();
    }
};

using Locations = std::map<long long, Location>;

Location &locationOf(Locations &all, const Row &row)
{
    // operator[] creates an empty Location the first time an id is seen; the heading is built only
    // once.
    Location &l = all[row.FIELDGET("Helykod").integer()];
    if (l.heading.isEmpty())
        l.heading = "H " + cell(row, "Helykod").leftJustified(10) + " Cím: " + cell(row, "ProvName") + "; "
                    + cell(row, "Varos") + ", " + cell(row, "Utca") + " " + cell(row, "Hsz") + " " + cell(row, "OSZLOP");
    return l;
}

QString itemLine(const Row &row)
{
    // Only itj exactly "64.20" shows the loyalty end date; any other value adds a single blank.
    const QString loyalty = cell(row, "itj") == "64.20" ? "  [Hűség: " + cell(row, "huseg_lej") + "]  " : " ";
    // The product name is cut to 30 characters, the count is right-aligned to 3 and the fee to 6:
    // a count of 2 and a fee of 1500 give "  2x   1500Ft".
    return "C " + cell(row, "Szolgkod").leftJustified(10) + " " + cell(row, "Cikknev").leftJustified(30, ' ', true)
           + " " + number(row.num("Db")).rightJustified(3) + "x" + " " + number(row.num("Dijft")).rightJustified(6)
           + "Ft" + " " + cell(row, "Kezd") + " " + number(row.num("Huseg")) + "hó  " + cell(row, "Lejar") + loyalty
           + cell(row, "State");
}

bool packageInForce(const Row &row, const QDate &today)
{
    const QDate start = row.FIELDGET("Kezd").date(), end = row.FIELDGET("Lejar").date();
    // Only itj "64.20.16" with both dates valid and today between them, inclusive, counts; a start
    // and end equal to today count.
    return cell(row, "itj") == "64.20.16" && start.isValid() && end.isValid() && start <= today && today <= end;
}

// Fee items with their locations; an error is the tree's error. A subscriber
// without any fee item at all (a new one) gets every location listed
// (`listAll`); one whose items have all ended does not.
std::string readItems(const std::string &subId, bool expired, const QDate &today, Locations &all, bool &listAll)
{
    const std::string where = " WHERE provlocations.sub_id=" + sqlQuote(subId);
    // The fee is rates.eft when it is nonzero, otherwise F_akcio_kalk2 for product group 8,
    // otherwise products.ft. Without `expired`, the filter uses the server's CURDATE, not `today`,
    // and drops item-less locations because rates.lej is null for them.
    Result r = SQL(std::string("Select ") + kLocationColumns
                   + ", rates.id as Szolgkod, products.nev as Cikknev, products.csoport as csoport, products.itj as itj, "
                     "rates.db as Db, if(rates.eft <> 0, rates.eft, if(products.csoport=8, "
                     "F_akcio_kalk2(provlocations.id,products.id),products.ft)) as Dijft, "
                     "rates.kezdete as Kezd, rates.huseg as Huseg, rates.state as State, rates.lej as Lejar, "
                     "rates.huseg_lej AS huseg_lej, products.ext_package AS Csomagkod from provlocations"
                   + kLocationJoins
                   + "left join rates on rates.provlocation_id=provlocations.id "
                     "left join products on products.Id=rates.product_id"
                   + where + (expired ? "" : " AND rates.lej>=CURDATE() ") + " ORDER BY products.itj desc, rates.id ");  // ties in recording order
    // Only errors from this function's statements fill tree.error.
    if (r.NETERR())
        return r.errorText();
    bool anyItem = false;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        Location &l = locationOf(all, row);
        // A location with no rate row gets a zero here; locationOf has already given it a heading.
        if (row.FIELDGET("Szolgkod").integer() == 0)
            continue;  // a location without any item, in the list of ended items too
        anyItem = true;
        l.items << itemLine(row);
        if (packageInForce(row, today))
            l.packages.insert(cell(row, "Csomagkod"));
    }
    if (anyItem)
        return {};
    // LIMIT 1 only asks whether any rate exists at all, ended or not.
    Result any = SQL("Select rates.id from rates join provlocations on provlocations.id=rates.provlocation_id"
                     + where + " LIMIT 1");
    if (any.NETERR())
        return any.errorText();
    if (any.LASTREC() > 0)
        return {};  // every item has ended: the tree shows only its root
    // This is set before the statement below, so a failure of that statement returns its error
    // with listAll already true.
    listAll = true;
    // Lists every location of the subscriber, so each gets a heading even with no line under it.
    Result bare = SQL(std::string("Select ") + kLocationColumns + " from provlocations" + kLocationJoins + where);
    if (bare.NETERR())
        return bare.errorText();
    for (long i = 1; i <= bare.LASTREC(); ++i)
        locationOf(all, bare.GETROW(i));
    return {};
}

// A limit with the telephone VAT, whole forints.
QString grossLimit(double net)
{
    // CTELEFONAFA is a percentage, rounded to whole forints: a net of 1000 at 20 gives 1200.
    return number(std::round(net * (1 + G.CTELEFONAFA.toDouble() / 100)));
}

void readPhones(const std::string &subId, bool expired, Locations &all)
{
    Result r = SQL(std::string("Select phones.id as Telkod, ") + kLocationColumns
                   + ", phones.telszam as Telszam, phones.beszerelve as Kezd, phones.telkonyv as Telkonyv, "
                     "phones.ftlimit as Ftlimit, phones.ftlimit_fix as FtlimitFix, phones.status as Status "
                     "FROM phones inner join provlocations on provlocations.id=phones.provlocation_id "
                     "inner join cities on cities.id=provlocations.city_id "
                     "inner join streets on streets.id=provlocations.street_id WHERE phones.sub_id="
                   + sqlQuote(subId) + (expired ? "" : " AND phones.status=1 ") + " ORDER BY phones.id");
    if (r.NETERR())
        return;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        Location &l = locationOf(all, row);
        const bool active = cell(row, "Status") == "1";
        // Stays true once any number of the location is active.
        l.activePhone = l.activePhone || active;
        l.phones << "P " + cell(row, "Telkod").leftJustified(10) + " " + cell(row, "Telszam") + QString(5, ' ')
                        + " Kezdet: " + cell(row, "Kezd") + QString(3, ' ')
                        + (cell(row, "Telkonyv") == "I" ? QStringLiteral("Telk.") : QString(5, ' ')) + " Eseti: "
                        + (grossLimit(row.num("Ftlimit")) + " Ft,").rightJustified(9) + " Fix: "
                        + (grossLimit(row.num("FtlimitFix")) + " Ft").rightJustified(9) + " "
                        + (active ? "Akt." : "Pasz.");
    }
}

enum class DeviceGroup { Television, Placed, Sold };

QString deviceLine(const Row &row, DeviceGroup group)
{
    // These letters are the kinds that parseTreeLine reads back.
    const QChar letter = group == DeviceGroup::Television ? 'B' : group == DeviceGroup::Placed ? 'K' : 'E';
    QString line = QString(letter) + " " + cell(row, "Id").leftJustified(10) + " "
                   + (cell(row, "Tipusnev") + " (" + cell(row, "Tipus") + ") :" + cell(row, "Serial")).leftJustified(55)
                   + cell(row, "Kihelyezve");
    // Television lines carry no comment or period.
    if (group == DeviceGroup::Television)
        return line;
    QString comment = QString::fromStdString(AUTOCONVERT(row.FIELDGET("Megj")));
    if (group == DeviceGroup::Sold)
        return line + "; Megj:" + comment;
    const QString start = cell(row, "Kezd"), end = cell(row, "Vege");
    // A WEBKOD device with no end date is marked active.
    if (cell(row, "Tipus") == "WEBKOD")
        line += end.isEmpty() ? " [Aktív]  " : " [Lejárt] ";
    // This gives "[]" without a start, "[start]" without an end, and "[start -> end]" otherwise.
    line += "[" + (start.isEmpty() ? QString() : start + (end.isEmpty() ? QString() : " -> " + end)) + "]";
    // "\r\n" is replaced first so it becomes one "; " rather than two; the comment then fits on
    // its single node line.
    comment.replace("\r\n", "; ").replace('\n', "; ").replace('\r', "; ");
    return line + "; Megj:" + comment;
}

void readDevices(const std::string &subId, DeviceGroup group, Locations &all)
{
    // The same four types split television devices from the rest, and the sold flag splits the
    // rest into placed and sold.
    const char *kind = group == DeviceGroup::Television
                           ? "AND digit_types.type IN ('SMART','BOX_PAIR','CAM_PAIR','SMART_PAIR') "
                       : group == DeviceGroup::Placed
                           ? "AND digit_types.type NOT IN ('SMART','BOX_PAIR','CAM_PAIR','SMART_PAIR') AND digits.sold = 0 "
                           : "AND digit_types.type NOT IN ('SMART','BOX_PAIR','CAM_PAIR','SMART_PAIR') AND digits.sold = 1 ";
    Result r = SQL(std::string("Select digits.id as Id, ") + kLocationColumns
                   + ", digit_types.name as Tipusnev, digit_types.type as Tipus, digits.serial as Serial, "
                     "digits.ch_date as Kihelyezve, digits.start_date as Kezd, digits.end_date as Vege, "
                     "digits.comment as Megj FROM digits "
                     "inner join provlocations on provlocations.id=digits.provlocation_id "
                     "inner join cities on cities.id=provlocations.city_id "
                     "inner join streets on streets.id=provlocations.street_id "
                     "inner join digit_types on digit_types.id=digits.digit_type_id WHERE digits.sub_id="
                   + sqlQuote(subId) + " " + kind + "ORDER BY digits.id");
    if (r.NETERR())
        return;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        Location &l = locationOf(all, row);
        QStringList &lines = group == DeviceGroup::Television ? l.tvDevices : group == DeviceGroup::Placed ? l.placed : l.sold;
        lines << deviceLine(row, group);
    }
}

void addGroup(DeskTree &tree, const QString &caption, const char *image, const QStringList &lines)
{
    // An empty group gets no caption.
    if (lines.isEmpty())
        return;
    // The caption sits at level 2 and its lines at level 3, all with the same image.
    tree.nodes << TreeNode{caption, image, 2};
    for (const QString &line : lines)
        tree.nodes << TreeNode{line, image, 3};
}

QString warningsOf(const Locations &all)
{
    bool phoneWithoutPackage = false, packageWithoutPhone = false, differentPackages = false;
    // Every location is checked, including ones not shown; each flag is set once any location
    // matches.
    for (const auto &[id, l] : all) {
        phoneWithoutPackage = phoneWithoutPackage || (l.activePhone && l.packages.empty());
        packageWithoutPhone = packageWithoutPhone || (!l.activePhone && !l.packages.empty());
        // This means more than one distinct package code is in force at one location.
        differentPackages = differentPackages || l.packages.size() > 1;
    }
    QString text;
    if (phoneWithoutPackage)
        text += "Aktív telefon számhoz nincs tel. díjtétel! ";
    if (packageWithoutPhone)
        text += "Aktív tel. díjtétel, hiányzó aktív telefonszám! ";
    if (differentPackages)
        text += "Eltérő NETFONE díjcsomagok! ";
    return text;
}

}  // namespace

DeskTree buildDeskTree(const std::string &subId, bool expired, const QDate &today)
{
    DeskTree tree;
    // The root is always the first node, even when an error follows.
    tree.nodes << TreeNode{QStringLiteral("Szolgáltatási helyek"), QStringLiteral("Net"), 0};
    Locations all;
    bool listAll = false;
    tree.error = readItems(subId, expired, today, all, listAll);
    // On a fee item error, the tree holds only the root.
    if (!tree.error.empty())
        return tree;
    readPhones(subId, expired, all);
    for (DeviceGroup group : {DeviceGroup::Television, DeviceGroup::Placed, DeviceGroup::Sold})
        readDevices(subId, group, all);
    // The map holds each location once, so a location reached by items, numbers and devices still
    // gets one heading.
    for (const auto &[id, l] : all) {  // std::map: locations by id ascending
        if (!l.listed() && !listAll)
            continue;
        tree.nodes << TreeNode{l.heading, QStringLiteral("Haz"), 1};
        addGroup(tree, "•Dijcsomag(ok)   Csomag név                      Db    Ára    Kezdet    Hűség Lejárat Státus",
                 "Termek", l.items);
        addGroup(tree, "•Telefon(ok)", "Telefon", l.phones);
        addGroup(tree, "•Digitális TV", "Box", l.tvDevices);
        addGroup(tree, "•Kihelyezett eszközök", "Box", l.placed);
        addGroup(tree, "•Értékesített eszközök", "Box", l.sold);
    }
    // Computed over every location read, not only the shown ones.
    tree.warning = warningsOf(all);
    return tree;
}

}  // namespace kelvos
