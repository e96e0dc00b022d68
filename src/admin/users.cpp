/*
 * Carries out the command-line user and server-list jobs. addUser opens its own connection to the
 * given database, refuses blank or existing login names, inserts the row with the hashed password
 * and, on request, stamps the password date. writeServerEntry and hasServerEntry work only on the
 * local server table and match entries by their trimmed names.
 */
#include "admin/users.h"

#include "data/bproci.h"
#include "data/connection.h"
#include "data/sqlfunc.h"
#include "platform/text.h"
#include "shell/szerverek_tabla.h"

namespace kelvos::admin {

std::string addUser(const ServerLogin &login, const std::string &database, const NewUser &user)
{
    // Both values are trimmed for this test, so a login or password of blanks alone is refused
    // before any connection is opened; the password itself is hashed untrimmed below.
    if (trim(user.login).empty() || trim(user.password).empty())
        return "A név és a jelszó nem lehet üres.";
    auto conn = Connection::open(login.server, login.user, login.password, database);
    if (conn->errorFlag())
        return conn->errorText();
    // The login compares exactly, the column without regard to case: both are refused.
    Result existing = conn->run("SELECT usernev FROM users WHERE usernev=" + sqlQuote(trim(user.login)));
    if (existing.NETERR())
        return existing.errorText();
    // LASTREC is the row count; the message shows the stored spelling, which may differ in case
    // from the one requested.
    if (existing.LASTREC() > 0)
        return "A felhasználó már létezik: " + existing.GETROW(1).text("usernev");
    Result r = conn->run(SQLBE_TEXT("INS", "users",
                                    {{"usernev", Value(trim(user.login))},
                                     {"jelszo", Value(SHA512SALT(user.password))},
                                     {"teljesnev", Value(user.fullName)},
                                     {"gepnev", Value(user.machine)},
                                     {"jog", Value(user.rights)},
                                     {"enabled", Value(1)},
                                     {"admin", Value(user.admin ? 1 : 0)}}));
    if (r.NETERR())
        return r.errorText();
    // The date goes on the row the INSERT just made, found by its insert id; the result of this
    // UPDATE is not checked.
    if (user.passwordChanged)
        conn->run("UPDATE users SET pw_update=CURDATE() WHERE id=" + std::to_string(r.insertId()));
    return {};
}

std::string writeServerEntry(const ServerListEntry &e)
{
    if (!ensureServerTable())
        return "A szerver lista nem hozható létre: " + serverTablePath().toStdString();
    // The entry starts with record 0; when a trimmed name matches, the last matching entry's
    // record number is taken, so saveServerEntry rewrites that entry instead of adding one.
    ServerEntry entry{0, {}, e.name, e.server, e.database, e.user, e.password};
    for (const ServerEntry &existing : readServerTable())
        if (trim(existing.name) == trim(e.name))
            entry.record = existing.record;
    const QString problem = saveServerEntry(entry);
    return problem.toStdString();
}

bool hasServerEntry(const std::string &name)
{
    for (const ServerEntry &existing : readServerTable())
        if (trim(existing.name) == trim(name))
            return true;
    return false;
}

}  // namespace kelvos::admin
