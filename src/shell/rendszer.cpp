#include "shell/rendszer.h"

#include "data/globals.h"
#include "data/sqlfunc.h"

namespace kelvos {

std::string SQLERTEKKER(std::string_view group, std::string_view key)
{
    // The group is a number written by the program, never typed by a user.
    Result r = SQL("Select Ertek from rendszer where Csoport=" + std::string(group) + " and Azonositonev="
                   + sqlQuote(key));
    if (r.LASTREC() == 0)
        return {};
    return HU_WIN(r.GETROW(r.LASTREC()).FIELDGET("Ertek"));
}

QString GETSYSTEMTEXT(std::string_view group, std::string_view key)
{
    return QString::fromStdString(SQLERTEKKER(group, key));
}

void SQLTOMBTOLT(std::string_view kind)
{
    if (kind != "1")
        return;
    QStringList company;
    for (const char *key : {"CegNev", "CegCim", "CegAdoSzam", "CegBankSzla", "CegEmail", "CegTel"})
        company << GETSYSTEMTEXT("1", key);
    G.CEGTOMB = company;
}

}  // namespace kelvos
