/*
 * Developer and leftover menu windows, all built on infoWindow, a modal helper that explains an
 * entry and returns which button was pressed. The old group payment window only forwards to its
 * replacement through the menu table. The two trial windows act only when button 1 was pressed and
 * LDEV is set: they ask for an invoice number, call NAVRESTAPIV3, and then show that invoice's NAV
 * columns from invoiceheaders. NAVXMLSAMPLE feeds a fixed token exchange answer to GETXMLVALUEV3
 * so its reader can be tried without a server.
 */
#include "shell/menuwindows.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navframe.h"
#include "shell/menu.h"
#include "shell/start.h"
#include "shell/windowcolours.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// A small modal window: a title, an explanation and the buttons given (the
// last is "Bezár"). Returns the dialog's result: the index + 1 of the button
// pressed, 0 for "Bezár" or Esc.
int infoWindow(const QString &name, const QString &title, const QString &text, const QStringList &buttons)
{
    // Parented to the main window and kept on the stack, so the dialog and every widget given &win
    // as parent go away when the function returns.
    QDialog win(FOABLAK());
    win.setObjectName(name);
    win.setWindowTitle(title);
    paintWindow(win, G.AHATTERSZIN);
    win.resize(560, 240);

    auto *layout = new QVBoxLayout(&win);
    auto *label = new QLabel(text, &win);
    label->setObjectName("Label_Info");
    label->setWordWrap(true);
    // Plain text keeps the explanation and the endpoint address from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label, 1);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = new QPushButton(buttons[i], &win);
        b->setObjectName(QStringLiteral("Bt_%1").arg(i + 1));
        // Each button ends the dialog with its own position + 1, so the first button gives 1,
        // which is the value the callers test for.
        QObject::connect(b, &QPushButton::clicked, &win, [&win, i] { win.done(i + 1); });
        row->addWidget(b);
    }
    auto *close = new QPushButton(QStringLiteral("Bezár"), &win);
    close->setObjectName("Bt_Bezar");
    // As the default button, Enter closes the window with 0 instead of starting the action.
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &win, [&win] { win.done(0); });
    row->addWidget(close);
    layout->addLayout(row);
    return ui::EXEC(win);
}

QString endpointLine()
{
    // An unset endpoint is shown as a placeholder rather than a blank line after "Végpont: ".
    return G.CNAVENDPOINTURL.isEmpty() ? QStringLiteral("(nincs beállítva)") : G.CNAVENDPOINTURL;
}

// A token exchange answer of our own making, to try the answer reader on.
const char *const SAMPLE_TOKEN_ANSWER =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<ns2:TokenExchangeResponse xmlns=\"http://schemas.nav.gov.hu/NTCA/1.0/common\" "
    "xmlns:ns2=\"http://schemas.nav.gov.hu/OSA/3.0/api\"><header><requestId>ULMARNETKFT20240315091500123</requestId>"
    "<timestamp>2024-03-15T09:15:00.123Z</timestamp><requestVersion>3.0</requestVersion>"
    "<headerVersion>1.0</headerVersion></header><result><funcCode>OK</funcCode></result>"
    "<ns2:software><ns2:softwareId>HU12345676-KELVOS4</ns2:softwareId></ns2:software>"
    "<ns2:encodedExchangeToken>c2FtcGxlLXRva2VuLWJ5dGVzLTAxMjM0NTY3ODlhYmNkZWY=</ns2:encodedExchangeToken>"
    "<ns2:tokenValidityFrom>2024-03-15T09:15:00.200Z</ns2:tokenValidityFrom>"
    "<ns2:tokenValidityTo>2024-03-15T09:20:00.200Z</ns2:tokenValidityTo></ns2:TokenExchangeResponse>";

// The invoice number typed by the developer ("" when cancelled or not a number).
QString askInvoiceNumber(const QString &title, bool emptyAllowed)
{
    const auto typed = ui::INPUTBOX(QStringLiteral("Számlaszám:"), title);
    if (!typed)
        return {};
    const QString number = typed->trimmed();
    // Every character must be a digit and the text must not be empty. For example, " 123 " becomes
    // "123" and passes, while "12a" fails.
    bool digits = !number.isEmpty();
    for (const QChar c : number)
        digits = digits && c.isDigit();
    // When an empty box is allowed, it is returned as "0". The status check reads that as "every
    // pending invoice", so typing 0 takes the same path.
    if (digits || (emptyAllowed && number.isEmpty()))
        return number.isEmpty() ? QStringLiteral("0") : number;
    ui::MSGBOX(QStringLiteral("A számlaszám csak számjegyekből állhat."), title, ui::Icon::Warning);
    return {};
}

void showReportState(const QString &number, const QString &title)
{
    // The number is inserted into the statement through sqlQuote.
    Result r = SQL("SELECT UploadedToNAV, NavTransactionId, NavInvoiceStatus, NavValidationResultCode, NavError "
                   "FROM invoiceheaders WHERE bizszam=" + sqlQuote(number.toStdString()));
    // No matching header row means the invoice number is unknown.
    if (r.LASTREC() == 0) {
        ui::MSGBOX(QStringLiteral("Nincs ilyen számla: ") + number, title, ui::Icon::Warning);
        return;
    }
    // Rows are counted from 1; only the first matching row is shown.
    const Row row = r.GETROW(1);
    // Each single-value arg fills the lowest remaining placeholder. The number goes into %1,
    // UploadedToNAV into %2, the three strings into %3 to %5 in one call, and NavError into %6.
    ui::MSGBOX(QStringLiteral("Számla: %1\nUploadedToNAV: %2\nNavTransactionId: %3\nNavInvoiceStatus: %4\n"
                              "NavValidationResultCode: %5\nNavError: %6")
                   .arg(number)
                   .arg(row.num("UploadedToNAV"))
                   .arg(QString::fromStdString(row.text("NavTransactionId")),
                        QString::fromStdString(row.text("NavInvoiceStatus")),
                        QString::fromStdString(row.text("NavValidationResultCode")))
                   .arg(row.num("NavError")),
               title);
}

}  // namespace

void NAVXMLSAMPLE(int which)
{
    static const char *const names[][2] = {{"TokenExchangeResponse", "encodedExchangeToken"},
                                           {"TokenExchangeResponse", "tokenValidityFrom"},
                                           {"TokenExchangeResponse", "tokenValidityTo"},
                                           {"result", "funcCode"}};
    // An index outside 0..3 falls back to 3, so NAVXMLSAMPLE(7) or NAVXMLSAMPLE(-1) shows funcCode
    // of result.
    const auto &[parent, child] = names[which < 0 || which > 3 ? 3 : which];
    ui::MSGBOX(GETXMLVALUEV3(QString::fromUtf8(SAMPLE_TOKEN_ANSWER), parent, child),
               QStringLiteral("GETXMLVALUEV3(%1, %2)").arg(parent, child));
}

void CSOPBEFIZ()
{
    const int pressed = infoWindow(
        "CsopBefiz", QStringLiteral("Csoportos befizetések"),
        QStringLiteral("A csoportos befizetések régi rögzítő ablaka.\n\n"
                       "A banki, postai és kártyás befizetések beolvasása, párosítása és könyvelése "
                       "a \"Csoportos befizetések ÚJ!\" menüpontban történik; ez az ablak csak oda vezet."),
        {QStringLiteral("Csoportos befizetések ÚJ!")});
    // The new entry is run through the menu table, so its gate applies. If the table has no such
    // function, the call returns false and nothing opens.
    if (pressed == 1)
        MENUDISPATCH("CSOPBEFIZNEW");
}

void NAV3TESTUPLOAD()
{
    const QString title = QStringLiteral("Nav3TestUpload()");
    const int pressed = infoWindow("Nav3TestUpload", title,
                                   QStringLiteral("Fejlesztői próba: egy számla feltöltése a NAV Online Számla "
                                                  "rendszer teszt végpontjára.\n\nVégpont: ")
                                       + endpointLine()
                                       + QStringLiteral("\n\nÉles környezetben nem használható."),
                                   {QStringLiteral("Feltöltés...")});
    // Only the test settings point at the test endpoint.
    if (pressed != 1 || !G.LDEV)
        return;
    // An empty box is refused here, because an upload needs one concrete invoice.
    const QString number = askInvoiceNumber(title, false);
    if (number.isEmpty())
        return;
    NAVRESTAPIV3(QStringLiteral("ManageInvoiceRequest"), number, QStringLiteral("CREATE"));
    showReportState(number, title);
}

void CHECKNAV3TESTUPLOAD()
{
    const QString title = QStringLiteral("CheckNav3TestUpload()");
    const int pressed = infoWindow("CheckNav3TestUpload", title,
                                   QStringLiteral("Fejlesztői próba: a teszt végpontra feltöltött számla (üres "
                                                  "számlaszámmal az összes függő számla) feldolgozási állapotának "
                                                  "lekérdezése.\n\nVégpont: ")
                                       + endpointLine()
                                       + QStringLiteral("\n\nÉles környezetben nem használható."),
                                   {QStringLiteral("Lekérdezés...")});
    if (pressed != 1 || !G.LDEV)
        return;
    const QString number = askInvoiceNumber(title, true);
    if (number.isEmpty())
        return;
    // "0" comes from an empty box (or a typed 0) and asks for the state of every pending invoice.
    // In that case no single header row is shown afterwards.
    if (number == "0") {
        NAVRESTAPIV3(QStringLiteral("CheckFromNavAllInvoiceStatus"));
        return;
    }
    // After the query, the invoice's NAV columns are read back from invoiceheaders and shown.
    NAVRESTAPIV3(QStringLiteral("CheckFromNavInvoiceStatus"), number, QStringLiteral("NOW"));
    showReportState(number, title);
}

}  // namespace kelvos
