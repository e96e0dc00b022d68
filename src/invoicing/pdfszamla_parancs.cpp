// kelvos-admin pdf-resend: the desk's "PDF újraküld" with its question answered yes.
#include "invoicing/pdfszamla.h"

#include "data/sqlfunc.h"
#include "platform/ui.h"

#include <cstdio>
#include <memory>

namespace kelvos {

int pdfResendCommand(const QString &number)
{
    const QString n = number.trimmed();
    bool numeric = false;
    // The number must parse as an integer after trimming: "00123" passes, while "12a" or "" return
    // 2.
    n.toLongLong(&numeric);
    if (!numeric) {
        std::fprintf(stderr, "Használat: kelvos-admin pdf-resend SZÁMLASZÁM [--as LOGIN]\n");
        return 2;
    }
    Result r = SQL("SELECT sub_id FROM invoiceheaders WHERE bizszam=" + sqlQuote(n.toStdString()));
    if (r.NETERR() || r.LASTREC() == 0) {
        std::fprintf(stderr, "Nincs ilyen számla: %s\n", qPrintable(n));
        return 2;
    }
    // The console backend's question callback always returns true, so the confirmation in
    // CREATEPDFINVOICE is answered yes.
    ui::setBackend(ui::makeConsoleBackend([](const QString &, const QString &) { return true; }, true));
    // The subscriber id comes from the header row found above.
    const PdfUjrakuldes result = CREATEPDFINVOICE(n, QString::number(qlonglong(r.GETROW(1).num("sub_id"))));
    // Both a cancelled and a failed attempt give 1.
    if (result != PdfUjrakuldes::Elkuldve)
        return 1;
    std::printf("Bejegyezve: SZAMLA_%s.pdf\n", qPrintable(n));
    return 0;
}

}  // namespace kelvos
