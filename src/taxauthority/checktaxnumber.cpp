// The window "CheckTaxNumberNav": what the tax authority has registered under
// a tax number (name, address, validity), read with the taxpayer query.
#include "taxauthority/checktaxnumber.h"

#include "data/sqllog.h"
#include "platform/office.h"
#include "platform/ui.h"
#include "taxauthority/navapi.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace kelvos {

namespace {

// Targets of the two links in the "További ell.:" row; the window only opens them when clicked and
// never reads from them.
const char *const kEuVatCheck = "https://ec.europa.eu/taxation_customs/vies/";
const char *const kSoleTraderCheck = "https://www.nyilvantarto.hu/ugyseged/NyilvantartasLekerdezesMegjelenito.xhtml";

// The font is taken by value, so the widget's own font is left alone; the caller passes the
// returned copy, with its new size and weight, to setFont.
QFont scaled(QFont font, int pointSize, bool bold)
{
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// Adds one row to the grid: a caption in column 0 and a read-only box in column 1. Both are
// parented to the dialog, so they are destroyed with it. The box is returned so that a caller can
// restyle it, as the validity row does.
QLineEdit *shown(QDialog &w, QGridLayout *grid, int row, const char *label, const char *name, const QString &value)
{
    grid->addWidget(new QLabel(QString::fromUtf8(label), &w), row, 0);
    auto *box = new QLineEdit(value, &w);
    box->setObjectName(name);
    box->setReadOnly(true);
    grid->addWidget(box, row, 1);
    return box;
}

QLabel *link(QDialog &w, const char *caption, const char *url)
{
    // The caption and the address are put into the label's rich text as they are.
    auto *label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(QString::fromUtf8(url), QString::fromUtf8(caption)), &w);
    // A click is passed to office::openDocument. QLabel does not open the address itself, because
    // openExternalLinks is left at its default, false.
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &href) { office::openDocument(href); });
    return label;
}

// `a` is indexed by the Taxpayer* positions. CHECKTAXNUMBERNAV pads `a` to TaxpayerFieldCount
// before this call, so every index here is in range. The title repeats the queried number next to
// the authority's id, VAT code and info date.
void showTaxpayer(const QString &s, const QStringList &a)
{
    QDialog w;
    w.setObjectName("CheckTaxNumberNav");
    w.setWindowTitle(QStringLiteral("Adószám lekérdezése NAV-tól ügyfél adat ellenőrzés céljából")
                     + QStringLiteral(" - Lekérdezett adószám: ") + s + QStringLiteral(" -> NAV adószám: ")
                     + a[TaxpayerId] + " :: " + a[TaxpayerVatCode] + " :: " + a[TaxpayerInfoDate]);
    w.resize(969, 489);
    w.setStyleSheet(QStringLiteral("QDialog { background-color: rgb(200,255,200); }"));
    auto *layout = new QVBoxLayout(&w);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);

    grid->addWidget(new QLabel(QStringLiteral("keresett adószám:"), &w), 0, 0);
    // Only the first 8 characters are shown, which is the part sent to the query. For example,
    // "12345678-2-42" is shown as "12345678".
    auto *searched = new QLabel(s.left(8), &w);
    searched->setObjectName("labelTaxNumber");
    searched->setFont(scaled(searched->font(), 18, true));
    grid->addWidget(searched, 0, 1);
    shown(w, grid, 1, "TaxPayerID:", "inputTaxpayerId", a[TaxpayerId]);
    shown(w, grid, 2, "VatCode:", "inputVatCode", a[TaxpayerVatCode]);
    shown(w, grid, 3, "Neve:", "inputName", a[TaxpayerName]);
    shown(w, grid, 4, "Ir.szám:", "inputPostCode", a[TaxpayerPostalCode]);
    // The address type goes in column 2 of the post code row. Its raw code is translated by
    // TAXPAYERADDRESSTYPE.
    auto *type = new QLineEdit(TAXPAYERADDRESSTYPE(a[TaxpayerAddressType]), &w);
    type->setObjectName("inputAddressType");
    type->setReadOnly(true);
    grid->addWidget(type, 4, 2);
    shown(w, grid, 5, "Település:", "inputCity", a[TaxpayerCity]);
    shown(w, grid, 6, "Utca:", "inputAddress", a[TaxpayerStreetName]);
    shown(w, grid, 7, "Közterület jellege:", "InputPublicPlace", a[TaxpayerPublicPlaceCategory]);
    shown(w, grid, 8, "Házszám:", "inputHouseNumber", a[TaxpayerNumber]);
    // Only the exact text "true" counts as valid. Any other value, including an empty one, shows
    // the warning text in the larger bold font.
    QLineEdit *validity = shown(w, grid, 9, "Érvényes:", "inputTaxPayerValidity",
                                a[TaxpayerValidity] == QStringLiteral("true") ? QStringLiteral("ÉRVÉNYES!")
                                                                              : QStringLiteral("* NEM ÉRVÉNYES! *"));
    validity->setFont(scaled(validity->font(), 16, true));
    shown(w, grid, 10, "Utolsó módosítás:", "inputInfoDate", a[TaxpayerInfoDate]);
    grid->addWidget(new QLabel(QStringLiteral("További ell.:"), &w), 11, 0);
    auto *links = new QHBoxLayout;
    links->addWidget(link(w, "EU közösségi adószám ellenőrzés", kEuVatCheck));
    links->addWidget(link(w, "Egyéni vállalkozók nyilvántartása", kSoleTraderCheck));
    links->addStretch();
    grid->addLayout(links, 11, 1);

    auto *ok = new QPushButton(QStringLiteral("OK"), &w);
    ok->setObjectName("Button_OK");
    QObject::connect(ok, &QPushButton::clicked, &w, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // Every widget is a child of the stack dialog `w`, so all of them are freed when the function
    // returns after the modal run.
    ui::EXEC(w);
}

}  // namespace

// The four known codes get their code plus a description. "H" gets "?" as its description. Any
// other value, including an empty one, is returned unchanged.
QString TAXPAYERADDRESSTYPE(const QString &type)
{
    if (type == QStringLiteral("HQ"))
        return QStringLiteral("HQ: Székhely");
    if (type == QStringLiteral("SITE"))
        return QStringLiteral("SITE: Telephely");
    if (type == QStringLiteral("BRANCH"))
        return QStringLiteral("BRANCH: Fióktelep");
    if (type == QStringLiteral("H"))
        return QStringLiteral("H: ?");
    return type;
}

bool CHECKTAXNUMBERNAV(const QString &taxNumber)
{
    const QString s = taxNumber.trimmed();
    const QString title = QStringLiteral("Hibaüzenet:");
    // The length is checked after trimming. For example, " 1234567 " has 7 characters, so a
    // message is shown and no query is sent.
    if (s.size() < 8) {
        ui::MSGBOX(QStringLiteral("Az adószám rövidebb mint 8 karakter!\nKérem ellenőrizze!"), title);
        return false;
    }
    try {
        // Only the first 8 characters of the trimmed number are sent.
        QStringList a = NAVRESTAPIV3(QStringLiteral("QueryTaxpayerRequest"), s.left(8));
        // A short answer is padded with empty strings up to TaxpayerFieldCount, so every index
        // used below and in showTaxpayer is valid. An empty answer then fails both checks that
        // follow.
        while (a.size() < TaxpayerFieldCount)
            a << QString();
        bool found = true;
        // The two checks are independent. A failed call that also has an empty name shows both
        // messages, one after the other.
        if (a[TaxpayerFuncCode] != QStringLiteral("OK")) {
            ui::MSGBOX(a[TaxpayerFuncCode] + "\n" + a[TaxpayerErrorCode] + "\n" + a[TaxpayerMessage], title);
            found = false;
        }
        // Even when funcCode is OK, an empty name counts as not found, and the message tells the
        // clerk the customer cannot be saved.
        if (a[TaxpayerName].trimmed().isEmpty()) {
            ui::MSGBOX(QStringLiteral("A NAV adószám lekérdezés nem adott eredményt a NÉV mezőben.\n"
                                      "Az adószám vagy nem létezik vagy hibás!\n* * * Az ügyfél nem menthető! * * *"),
                       title);
            found = false;
        }
        // The window opens only when both checks passed. The return value tells the caller whether
        // a registered taxpayer was found.
        if (found)
            showTaxpayer(s, a);
        return found;
    } catch (const std::exception &e) {
        SQLLOG(("CheckTaxNumberNav(" + s + ") ").toStdString() + e.what(), "error.log");
        ui::MSGBOX(QStringLiteral("Hibára futott a CheckTaxNumberNav(") + s
                   + QStringLiteral(") függvény. Kérem nézze át a logokat!"));
        return false;
    }
}

}  // namespace kelvos
