/*
 * Inserts one system_events row with the server's now(), the module, message, subscriber id and
 * type each quoted by sqlQuote, and the login of G.AUSER. A network error lights the
 * database-error indicator and goes to sql_func.log through LOGSTEPERROR instead of reaching the
 * caller.
 */
#include "data/eventlog.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "data/sqllog.h"
#include "platform/ui.h"

namespace kelvos {

void ESEMENYNAPLO(std::string_view module, std::string_view message, std::string_view subId, std::string_view type)
{
    // An empty type is stored as "default"; any other text is stored as given.
    const std::string kind = type.empty() ? "default" : std::string(type);
    Result r = SQL("INSERT INTO system_events ( `date`, `modul`, `msg`, `user`, `sub_id`, `type`) VALUES (now(), "
                   + sqlQuote(module) + ", " + sqlQuote(message) + ", " + sqlQuote(G.AUSER.login) + ", "
                   + sqlQuote(subId) + ", " + sqlQuote(kind) + ")");
    if (r.NETERR()) {
        ui::INDICATOR("image_db_error", true);
        LOGSTEPERROR("EsemenyNaplo()/2", r.errorText(), "system_events", "sql_func.log");
    }
}

}  // namespace kelvos
