#include "desk/devices.h"

#include "data/sqlfunc.h"
#include "shell/menu.h"

namespace kelvos {

// The conditional-access client is not built yet: both calls say so, and
// every caller takes its failure path (nothing authorised, nothing recorded).
QString SOAPFUNC(const QString &command, const QString &, const QString &, const QString &, const QString &,
                 const QString &)
{
    FEJLESZTESALATT(QStringLiteral("SOAPFUNC"));
    return QStringLiteral("HFC-ERROR: ") + command + QStringLiteral(" nem elérhető");
}

int ACJOGOSIT(long long, const QString &, const QString &, const QString &)
{
    FEJLESZTESALATT(QStringLiteral("ACJOGOSIT"));
    return 0;
}

bool HADIGICSOMAG(long long productId)
{
    Result r = SQL("SELECT csoport, ext_package FROM products WHERE id=" + std::to_string(productId));
    if (r.NETERR() || r.LASTREC() == 0)
        return false;
    Row row = r.GETROW(1);
    return row.num("csoport") == 9 && !row.text("ext_package").empty();
}

}  // namespace kelvos
