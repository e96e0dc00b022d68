// kelvos-admin pdf-resend: the desk's "PDF újraküld" with its question answered yes.
#include "invoicing/pdfszamla.h"

#include "data/sqlfunc.h"
#include "platform/ui.h"

#include <cstdio>
#include <memory>

namespace kelvos {

namespace {

// Messages go to standard error, the question is answered yes.
class YesUi final : public ui::Backend {
public:
    void message(const QString &text, const QString &title, ui::Icon) override
    {
        std::fprintf(stderr, "%s%s\n", title.isEmpty() ? "" : qPrintable(title + QStringLiteral(" ")),
                     qPrintable(text));
    }
    bool question(const QString &, const QString &) override { return true; }
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override { return {}; }
    void waitOn(const QString &text) override { std::fprintf(stderr, "... %s\n", qPrintable(text)); }
    void waitOff() override {}
    void pause(const QString &, int) override {}
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    int exec(QDialog &) override { return 0; }
    void indicator(const QString &, bool) override {}
};

}  // namespace

int pdfResendCommand(const QString &number)
{
    const QString n = number.trimmed();
    bool numeric = false;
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
    ui::setBackend(std::make_unique<YesUi>());
    const PdfUjrakuldes result = CREATEPDFINVOICE(n, QString::number(qlonglong(r.GETROW(1).num("sub_id"))));
    if (result != PdfUjrakuldes::Elkuldve)
        return 1;
    std::printf("Bejegyezve: SZAMLA_%s.pdf\n", qPrintable(n));
    return 0;
}

}  // namespace kelvos
