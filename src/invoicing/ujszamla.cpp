// The opening checks of a single invoice and the invoice they open.
#include "invoicing/ujszamla.h"

#include "data/bproci.h"
#include "data/eventlog.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/elofizeto.h"
#include "invoicing/gyujtok.h"
#include "platform/http.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navlog.h"

#include <cmath>

namespace kelvos {

namespace {

// This is the source name under which every check failure is written to the event log.
const char *const kSource = "UjSzamla()";

const QString kStopText = QStringLiteral(
    "A hiba kijavításáig nem készíthető számla ennek az ügyfélnek!\r\nHibaüzenet a bal felső sarokban az Esemény "
    "gombbal hamarosan megtekinthető!\r\n\r\nKérem nézze át a napló fájlokat is, ha szükséges!");

bool isCompany(const QString &type)
{
    return type == "CÉG" || type == "INTÉZMÉNY";
}

// The checks' state: the first failed check's error point blocks the invoice.
struct Checks {
    std::string subId;
    int point = -1;
    // A point of -1 means no check has failed yet.
    bool blocked() const { return point >= 0; }
    // Each call overwrites the point. The first failure is kept only because later checks are
    // guarded by blocked().
    void fail(int errorPoint, const QString &text)
    {
        point = errorPoint;
        ESEMENYNAPLO(kSource, ("Warning #" + QString::number(errorPoint) + " - " + text).toStdString(), subId,
                     "warning");
    }
};

// The error is shown, and the same text and title are handed to the caller when it asked for them.
std::optional<UjSzamlaAdatok> refuse(const QString &text, const QString &title, UjSzamlaElutasitas *refusal)
{
    ui::MSGBOX(text, title, ui::Icon::Error);
    if (refusal)
        *refusal = {text, title};
    return std::nullopt;
}

// The tax authority's word on the subscriber's tax number (error points 3 to 5).
void checkTaxpayer(Checks &checks, const QString &taxNumber)
{
    const QString id = QString::fromStdString(checks.subId);
    // Only the first eight characters of the tax number are sent in the query.
    const QStringList answer = NAVRESTAPIV3(QStringLiteral("QueryTaxpayerRequest"), taxNumber.left(8));
    // The first three answer entries, joined, form the error detail of every message below.
    const QString error = answer.mid(0, 3).join(QStringLiteral("; "));
    // An answer shorter than the expected field count means the query did not complete. It gets
    // point 5 and is also written to both tax authority logs, which are then closed.
    if (answer.size() < TaxpayerFieldCount) {
        // The query could not be made at all.
        checks.fail(5, "Számla készítésnél (QueryTaxpayerRequest -> CACHE) a(z) #" + id
                           + " ügyfélnek nem készült számla, mert az adószáma a NAV rendszerétől való lekérdezéskor "
                             "(CACHE ág) hibás volt. A hiba előfordulhat a NAV rendszerében is! Hiba: " + error);
        const QString context = "QueryTaxpayerRequest(" + taxNumber + ") - penzugy -> UjSzamla(); Ügyfélszám: #" + id;
        NAVLOGV3(context + " -> a lekérdezés nem készült el");
        NAVERRORLOGV3(context + " -> a lekérdezés nem készült el");
        closeNavLogs();
    } else if (answer[TaxpayerFuncCode] != "OK") {
        checks.fail(3, "Számla készítésnél a(z) #" + id
                           + " ügyfélnek nem készült számla, mert az adószáma a NAV rendszerétől való lekérdezéskor "
                             "nem adott vissza OK választ. A hiba előfordulhat a NAV rendszerében is! Hiba: " + error);
    } else if (answer[TaxpayerName].trimmed().isEmpty()) {
        checks.fail(4, "Számla készítésnél a(z) #" + id
                           + " ügyfélnek nem készült számla, mert az adószáma a NAV rendszerétől való lekérdezéskor "
                             "visszaadott válasza üres. A hiba előfordulhat a NAV rendszerében is! Hiba: " + error);
    }
}

}  // namespace

QString errorPointTitle(int point)
{
    // The point is right-justified to ten characters; for example, 5 gives "Hibaüzenet:
    // [ErrorPoint: #         5]".
    return "Hibaüzenet: [ErrorPoint: #" + QString::number(point).rightJustified(10, ' ') + "]";
}

std::optional<UjSzamlaAdatok> ujSzamlaNyitas(const std::string &subId, UjSzamlaElutasitas *refusal)
{
    // Without TLS, no check runs and the invoice is refused at once.
    if (!http::tlsAvailable())
        return refuse(QStringLiteral("SSL szükséges! Addig nem lehet számlázni!"), QStringLiteral("Hiba"), refusal);
    Checks checks{subId};
    // The stored tax number decides, whatever the desk's data sheet shows.
    QString type, taxNumber;
    // The subscriber id goes into the query only when it is numeric; an empty or non-numeric id
    // skips the query.
    const bool validId = !subId.empty() && NUMERIKUS(subId);
    Result r = validId ? SQL("SELECT tipus, adoszam FROM subs WHERE id=" + subId) : Result();
    // A database error refuses the invoice with the database's own text, before any error point is
    // set.
    if (r.NETERR())
        return refuse(QString::fromStdString("Az ügyfél adatai nem olvashatók: " + r.errorText()),
                      QStringLiteral("Hiba"), refusal);
    if (r.LASTREC() == 1) {
        const Row row = r.GETROW(1);
        type = QString::fromStdString(row.text("tipus"));
        taxNumber = QString::fromStdString(row.text("adoszam"));
        // A company or institution without a tax number gets point 0 and a warning, but the checks
        // continue down to the refusal below.
        if (isCompany(type) && taxNumber.isEmpty()) {
            const QString text = QStringLiteral(
                "CÉG vagy INTÉZMÉNY részére csak meglévő adószám esetén van lehetőség számlát kiállítani! Kérem "
                "pótolja a hiányzó adószámot!");
            checks.fail(0, text);
            ui::MSGBOX(text, QString(), ui::Icon::Warning);
        }
        // The first eight characters are compared with the operator's own taxpayer id. A match
        // refuses at once, with no error point.
        const QString own = G.CNAVXMLTAXPAYERID.trimmed().left(8);
        if (!taxNumber.isEmpty() && !own.isEmpty() && taxNumber.left(8) == own)
            return refuse(QStringLiteral("Saját magunknak nem állithatunk ki számlát!\r\n(Adószám egyezőség van a "
                                         "saját cég és a partner cég között!)"),
                          QStringLiteral("Hiba"), refusal);
        // A failed token request only warns; it does not block the invoice.
        NAVRESTAPIV3(QStringLiteral("TokenExchange"));
        if (G.CFUNCCODE != "OK")
            ui::MSGBOX(QStringLiteral("Nem tudtam tokent kérni a NAV szerverétől! Addig nem lehet számlát kiállítani!"),
                       QStringLiteral("Hiba"), ui::Icon::Warning);
    } else if (r.LASTREC() == 0) {
        checks.fail(7, QStringLiteral("Nem találom a kiválasztott ügyfelet az adatbázisban!"));
    } else {
        checks.fail(8, QStringLiteral("Több ügyfélnek ugyanaz az ügyfélszáma!"));
    }
    // Each later check runs only while nothing has failed, so the refusal title names the first
    // failure.
    if (!checks.blocked() && !taxNumber.isEmpty() && !ISVALIDTAXNUMBERFORMAT(taxNumber))
        checks.fail(2, "elofizeto(-ben)::isValidTaxNumberFormat(" + taxNumber + ") -> FALSE");
    if (!checks.blocked() && !taxNumber.isEmpty())
        checkTaxpayer(checks, taxNumber);
    if (!checks.blocked() && taxNumber.isEmpty() && isCompany(type))
        checks.fail(6, QStringLiteral("Az ügyfélnek nem készíthető számla, mert a nincs adószáma! Kérem pótolni!"));
    if (checks.blocked())
        return refuse(kStopText, errorPointTitle(checks.point), refusal);

    // The invoice is assembled only after every check has passed; the telephone record ids are
    // collected together with its lines.
    UjSzamlaAdatok invoice;
    invoice.subId = subId;
    invoice.lines = collectInvoiceLines(subId, &invoice.phoneRecordIds);
    // The first payment method is the default; QStringList::value gives an empty text when the
    // list is empty.
    invoice.payment = G.FIZMODTOMB.value(0);
    // Fulfilment, issue and due dates all start as today.
    invoice.fulfilment = invoice.issue = invoice.due = QDate::currentDate();
    return invoice;
}

QString outageSiteAddress()
{
    // The installation setting wins; the given address is used only when the setting is absent.
    return installSetting(QStringLiteral("invoicing/outage_site"), QStringLiteral("https://downdetector.hu"));
}

QString taxAuthoritySiteAddress()
{
    return installSetting(QStringLiteral("invoicing/tax_authority_site"), QStringLiteral("https://nav.gov.hu"));
}

SzlaVegosszeg szlaVegosszeg(const std::vector<PreparedLine> &lines)
{
    SzlaVegosszeg total;
    for (const PreparedLine &line : lines) {
        // The unit price is treated as gross, and the VAT is the part the rate contains. For
        // example, 1270 at 27% gives 1270 × (1 − 1/1.27) = 270.
        const double gross = line.quantity * line.unitPrice;
        total.gross += gross;
        total.vatContent += gross * (1 - 1 / (1 + line.vatRate / 100));
    }
    // The VAT content is truncated once, after summing, so the fractions of all lines add up
    // before they are cut.
    total.vatContent = std::trunc(total.vatContent);
    return total;
}

std::optional<PreparedLine> kezzelFelvettSor(const QString &locationId, const QString &productId)
{
    const std::string id = productId.trimmed().toStdString();
    // An id that is not numeric is rejected before it can reach the query.
    if (id.empty() || !NUMERIKUS(id))
        return std::nullopt;
    Result r = SQL("SELECT Id, Nev, Ft, Afa, Itj, Me, comment, NavLineNatureIndicator FROM products WHERE Id=" + id);
    // A database error, or anything other than exactly one product, gives no line.
    if (r.NETERR() || r.LASTREC() != 1)
        return std::nullopt;
    const Row row = r.GETROW(1);
    PreparedLine line;
    line.location = locationId;
    line.itemId = QString::fromStdString(NUMTEXT(row.num("Id")));
    line.name = QString::fromStdString(row.text("Nev"));
    // A line added by hand starts with a quantity of 1 at the product's listed price and VAT rate.
    line.quantity = 1;
    line.unitPrice = row.num("Ft");
    line.vatRate = row.num("Afa");
    line.code = QString::fromStdString(row.text("Itj"));
    line.unit = QString::fromStdString(row.text("Me"));
    line.origin = QStringLiteral("N");
    line.comment = QString::fromStdString(row.text("comment"));
    line.nature = QString::fromStdString(row.text("NavLineNatureIndicator"));
    return line;
}

}  // namespace kelvos
