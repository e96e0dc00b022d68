#include "desk/telefon.h"

#include "shell/menu.h"

namespace kelvos {

// The provider's command tables are not written yet: the call says so and
// writes nothing.
bool SERKOD(const QString &, double, long long)
{
    FEJLESZTESALATT(QStringLiteral("SERKOD"));
    return false;
}

}  // namespace kelvos
