// What grows around the ledger: payment grades, document counters, the event
// log, fault reports, debt recovery cases, the desk's recent lists, and the
// side databases (help-desk tickets, channel reporting).
#include "admin/demo_model.h"
#include "admin/demo_words.h"
#include "data/sqlfunc.h"

#include <algorithm>

namespace kelvos::admin::demo {

namespace {

// Formats a count of seconds as "HH:MM", with hours wrapped at 24 and seconds dropped. For
// example, 30600 gives 8 hours and 510 % 60 = 30 minutes, so "08:30". The 8-byte buffer fits the
// five characters and the terminator.
std::string hhmm(int seconds)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60);
    return buf;
}

// Opening balance plus payments minus invoiced gross, so a positive result means the subscriber
// paid more than was billed. Both `paid` and `invoiced` are filled by the ledger before this is
// read.
long long balanceOf(const Sub &s)
{
    return s.nyitoft + s.paid - s.invoiced;
}

// Only the sign of the rounded balance picks the grade, so a remainder that rounds to zero counts
// as "nem tartozik".
std::string gradeOf(const Sub &s)
{
    // As the database's own regrading does: the balance rounded to forints.
    const long long ft = roundHalfAway(balanceOf(s), kFt);
    return ft > 0 ? "tulfizet" : (ft == 0 ? "nem tartozik" : "tartozik");
}

// Builds one event record and appends it to `d.events`; nothing is written until writeEvents sorts
// and stores the whole list. `subId` 0 means no subscriber.
void addEvent(Demo &d, const QDate &day, int seconds, const std::string &modul, const std::string &msg,
              const std::string &user, int subId, const std::string &type, bool resolved = false)
{
    EventRec e;
    e.date = day;
    e.seconds = seconds;
    e.modul = modul;
    e.msg = msg;
    e.user = user;
    // No subscriber is stored as an empty text rather than "0".
    e.subId = subId ? std::to_string(subId) : "";
    e.type = type;
    if (resolved) {
        // Resolution falls on the next day, but never after today, so an event raised today is
        // resolved today.
        e.resolved = std::min(day.addDays(1), d.today);
        e.resolver = d.clerks[0];
    }
    d.events.push_back(e);
}

// Gathers the clerks' sessions, the history of each subscriber over the last year and two open
// error alerts into `d.events`. It only appends, so events pushed earlier (such as the ledger's
// warnings) stay in the list and are written with these.
void collectEvents(Demo &d)
{
    // One generator for the sessions and the alerts; the per-subscriber parts below draw from
    // generators of their own, keyed by the subscriber id.
    Rng rng(d.seed, 7, 0xEE);
    const QDate yearAgo = d.today.addDays(-365);
    // Logins and logouts of the clerks on the working days of the last two months.
    for (QDate day = d.today.addDays(-60); day <= d.today; day = day.addDays(1)) {
        // Qt numbers Monday as 1, so 6 and 7 are the weekend and get no sessions.
        if (day.dayOfWeek() > 5)
            continue;
        // Every clerk except the last one gets sessions; with no clerks the condition is false at
        // once and the loop does nothing.
        for (size_t c = 0; c + 1 < d.clerks.size(); ++c) {
            const std::string &user = d.clerks[c];
            const std::string computer = "PULT-" + std::to_string(c + 1);
            // Login at 7:45 (7 h plus 2700 s) plus up to 1200 s, so between 7:45 and about 8:05.
            addEvent(d, day, 7 * 3600 + 2700 + rng.below(1200), "Login", "Bejelentkezés: " + computer, user, 0, "default");
            // Today's sessions are still open, so they get no logout.
            if (day < d.today)
                addEvent(d, day, 16 * 3600 + rng.below(1800), "Logout", "Kijelentkezés: " + computer, user, 0, "default");
        }
    }
    for (const Sub &s : d.subs) {
        Rng r(d.seed, std::uint64_t(s.id), 0xE1);
        // Only status changes within the last year are logged, as resolved warnings.
        if (s.statusDate.isValid() && s.statusDate >= yearAgo) {
            const std::string to(1, s.aktiv);
            addEvent(d, s.statusDate, 9 * 3600 + r.below(7 * 3600), "StatusCserel(fg)",
                     "Státusz változás: A -> " + to + " (ID" + std::to_string(s.id) + ")", d.clerks[size_t(r.below(3))],
                     s.id, "warning", true);
        }
        // New subscribers of the last year, except status 'U', get a creation event and one hidden
        // event for each fee item that starts on the contract day.
        if (s.szerzdat >= yearAgo && s.aktiv != 'U') {
            addEvent(d, s.szerzdat, 9 * 3600 + r.below(7 * 3600), "PartMent", "Új előfizető rögzítve: " + s.name,
                     d.clerks[size_t(r.below(3))], s.id, "default");
            for (const Location &loc : s.locations)
                for (const Rate &rate : loc.rates)
                    if (rate.kezdete == s.szerzdat)
                        addEvent(d, s.szerzdat, 11 * 3600 + r.below(5 * 3600), "DijMent",
                                 "Új díjtétel: " + d.product(rate.product).nev + " (C " + std::to_string(rate.id) + ")",
                                 d.clerks[size_t(r.below(3))], s.id, "hidden");
        }
        // About 3% of subscribers with a tax number get a failed tax-number check warning.
        if (!s.adoszam.empty() && r.chance(0.03)) {
            // A day up to 329 days after the cutoff, moved up to the contract date if it would
            // fall before it.
            const QDate day = std::max(s.szerzdat, yearAgo.addDays(r.below(330)));
            addEvent(d, day, 10 * 3600 + r.below(6 * 3600), "PartMent",
                     "Warning #1 - Ügyfél mentésekor a NAV-os adószám ellenorzés hibát adott. A hiba elofordulhat a "
                     "NAV rendszerében is! Hiba: ERROR; OPERATION_FAILED; A szolgáltatás átmenetileg nem elérhető",
                     d.clerks[size_t(r.below(3))], s.id, "warning", true);
        }
        // Phone activations older than a year are not logged.
        for (const Location &loc : s.locations)
            for (const Phone &p : loc.phones)
                if (p.installed >= yearAgo)
                    addEvent(d, p.installed, 12 * 3600 + r.below(3 * 3600), "TelAktival()",
                             "Telefonszám aktiválva: " + p.telszam, d.clerks[size_t(r.below(3))], s.id, "default");
    }
    // Open alerts of the last days: somebody has to look at them.
    if (!d.subs.empty()) {
        // The empty check above keeps `below()` from being asked for an index into an empty list.
        const Sub &s = d.subs[size_t(rng.below(int(d.subs.size())))];
        addEvent(d, d.today.addDays(-1), 14 * 3600 + 120, "CsopSzlaKesz",
                 "PDF számla küldése sikertelen, a levelező szerver nem válaszolt. Ügyfélszám: [" + std::to_string(s.id) + "]",
                 "admin", s.id, "error");
        const Sub &t = d.subs[size_t(rng.below(int(d.subs.size())))];
        addEvent(d, d.today.addDays(-2), 10 * 3600 + 900, "DijMent",
                 "(duplicated netfone package) Nem történt frissítés a netfone felé! Kérem nézze át a telefon "
                 "díjtételeket a(z) ID00" + std::to_string(t.id) + " ügyfélnél!",
                 d.clerks[1], t.id, "error");
    }
}

// A stable sort by day, then second of the day, keeps the insertion order of ties. Because ids are
// drawn in this sorted order, event ids rise with time. The returned text is always empty.
std::string writeEvents(Demo &d)
{
    std::stable_sort(d.events.begin(), d.events.end(), [](const EventRec &a, const EventRec &b) {
        return a.date != b.date ? a.date < b.date : a.seconds < b.seconds;
    });
    Batch b(*d.sink, "system_events", "id,date,modul,msg,user,sub_id,type,resolved,resolver");
    for (const EventRec &e : d.events) {
        Row r;
        r.num(d.nextId("system_events")).dateTime(e.date, e.seconds).str(e.modul).str(e.msg).str(e.user).str(e.subId)
            .str(e.type);
        // Resolved events get a fixed time of 09:10 on the resolution day; unresolved ones get
        // NULL for both resolution columns.
        if (e.resolved.isValid())
            r.dateTime(e.resolved, 9 * 3600 + 600).str(e.resolver);
        else
            r.null().null();
        b.add(r.done());
    }
    return {};
}

// About 3% of subscribers whose first location has fee items get one fault report. It is tied to a
// random item of that location and written with the complaint, the visit and, when done, the
// repair.
void writeFaultReports(Demo &d)
{
    // "Műszaki" appears three times in `categories` so that a pick lands on it more often than on
    // the other two.
    static const std::vector<const char *> complaints = {"Nincs kép", "Rossz kép", "Szellemkép, zaj", "Kevés csatorna",
                                                         "Nincs internet", "Lassú internet", "Akadozó internet",
                                                         "Nincs vonal (telefon)", "Set-top box hiba", "Kártyahiba",
                                                         "Kábelsérülés", "Egyéb"};
    static const std::vector<const char *> categories = {"Műszaki", "Műszaki", "Műszaki", "Minőségi", "Ügyfélszolgálati"};
    static const std::vector<const char *> details = {"Több csatornán kockásodik a kép", "Reggel óta nincs jel",
                                                      "A modem lámpája villog", "Esténként lassú",
                                                      "A box nem indul el", "Kártya nem olvasható",
                                                      "Az udvaron elszakadt a kábel", "Recseg a vonal"};
    static const std::vector<const char *> repairs = {"Csatlakozó cserélve, jelszint rendben.", "Modem újraindítva, konfiguráció frissítve.",
                                                      "Box cserélve.", "Kábel javítva az elosztótól.",
                                                      "Hálózati hiba volt a szakaszon, megszűnt.", "Kártya újrapárosítva."};
    static const std::vector<const char *> technicians = {"Horváth Gábor", "Fekete László", "Schmidt János", "Tóth Attila"};
    Batch b(*d.sink, "events",
            "id,sub_id,provlocation_id,product_id,DATUM,ORA,PANASZ,PANASZKAT,JOGOS,C1,C2,C3,HIBALEIR,OTHON,FELV,C7,"
            "ERTDAT,ERTORA,KISZAL,KISZALORA,SZERELO,ELHAR,ELHARORA,ELHARLEIR");
    for (const Sub &s : d.subs) {
        Rng r(d.seed, std::uint64_t(s.id), 0xFA);
        if (s.locations.empty() || s.locations[0].rates.empty() || !r.chance(0.03))
            continue;
        const Location &loc = s.locations[0];
        const Rate &rate = loc.rates[size_t(r.below(int(loc.rates.size())))];
        // For a subscriber with a status date, reports end at that date (or today, if that is
        // earlier).
        const QDate latest = s.statusDate.isValid() ? std::min(s.statusDate, d.today) : d.today;
        // The report day is up to 330 days before that end.
        QDate day = latest.addDays(-r.range(0, 330));
        // A report cannot predate the fee item, so it moves to the item's start; if the item
        // starts after `latest`, it moves to `latest` instead.
        if (day < rate.kezdete)
            day = std::min(rate.kezdete, latest);
        // Reported between 8:00 and 17:00.
        const int at = 8 * 3600 + r.below(9 * 3600);
        // Anything older than five days is fixed; newer reports are fixed with a 40% chance.
        const bool fixed = day < d.today.addDays(-5) || r.chance(0.4);
        // The visit is 0–3 days after the report.
        const QDate visit = day.addDays(r.range(0, 3));
        // Values follow the column list one by one. The recording date equals the report day, 10
        // minutes later. The visit slot is a whole hour from 9:00 to 15:00.
        Row row;
        row.num(d.nextId("events")).num(s.id).num(loc.id).num(d.product(rate.product).id).date(day).str(hhmm(at))
            .str(r.pick(complaints)).str(r.pick(categories)).str(r.chance(0.8) ? "I" : "N").str(r.pick(details))
            .str(r.chance(0.5) ? "Szomszédnál is jelentkezik" : "").str("").str(r.pick(details))
            .str(r.chance(0.5) ? "Délután 16 óra után" : "Egész nap").str(d.clerks[size_t(r.below(3))]).str("telefon")
            .date(day).str(hhmm(at + 600)).date(visit).str(hhmm(9 * 3600 + r.below(7) * 3600))
            .str(fixed ? r.pick(technicians) : "");
        // Repair data only when fixed and the visit is not in the future. Otherwise the date and
        // description are NULL and the time is empty.
        if (fixed && visit <= d.today)
            row.date(visit).str(hhmm(11 * 3600 + r.below(5) * 3600)).str(r.pick(repairs));
        else
            row.null().str("").null();
        b.add(row.done());
    }
}

// Opens debt recovery cases for subscribers owing more than 5000 Ft whose status is 'L', or 'M'
// with a 50% chance.
void writeRecoveries(Demo &d)
{
    static const char *open[] = {"uj", "felhivni", "felhivva", "levelben_ertesitve", "levelet_atvette", "atadni", "atadva"};
    Batch b(*d.sink, "recuperations",
            "id,sub_id,datum,name,irsz,city,address,tel,egyenleg,status,akcios_kedvezmeny,eszkoz_tipusa,"
            "eszkoz_azonositoja,eszkoz_tartozeka,eszkoz_ara,kamat,kezelesi_ktg,toke,behajtandoFT,behajtott_ft,"
            "megjegyzes,deleted,kulso_id,ext_status,ext_details,ext_modified,tmp");
    for (const Sub &s : d.subs) {
        const long long balance = roundHalfAway(balanceOf(s), kFt);
        // The cutoff is strict: a balance of exactly −5000 Ft is skipped, while −5001 Ft opens a
        // case.
        if (balance >= -5000 * kFt || (s.aktiv != 'L' && s.aktiv != 'M'))
            continue;
        Rng r(d.seed, std::uint64_t(s.id), 0xC0);
        if (s.aktiv == 'M' && !r.chance(0.5))
            continue;
        const City &c = d.cities[size_t(s.city)];
        const Street &st = d.streets[size_t(s.street)];
        // A case stage drawn from the seven listed; only "atadva" counts as handed over.
        const std::string status = open[r.below(7)];
        const long long principal = -balance;
        // Interest is 3% of the debt. For example, a debt of 20000 Ft gives 600 Ft interest, and
        // with the 3000 Ft handling fee, 23600 Ft to recover.
        const long long interest = roundHalfAway(principal * 3 / 100, kFt);
        const long long handling = 3000 * kFt;
        const bool handedOver = status == "atadva";
        // The case date is 10 days after the status change, but not later than today. The device
        // price of 25000 Ft applies only when the subscriber has a location. Handed-over cases get
        // the external id "KK-" followed by 100000 + subscriber id.
        b.add(Row().num(d.nextId("recuperations")).num(s.id).date(std::min(s.statusDate.addDays(10), d.today)).str(s.name)
                  .str(c.irsz).str(c.name).str(st.name + " " + s.hsz).str(s.tel).dec4(balance).str(status).dec4(0)
                  .str(s.locations.empty() ? "" : "Set-top box").str("").str("távirányító, tápegység")
                  .dec4(s.locations.empty() ? 0 : 25000 * kFt).dec4(interest).dec4(handling).dec4(principal)
                  .dec4(principal + interest + handling).dec4(0).str("Többszöri felszólítás után sem fizetett.").num(0)
                  .str(handedOver ? "KK-" + std::to_string(100000 + s.id) : "")
                  .strOrNull(handedOver ? "Behajtás folyamatban" : "").null().null().null()
                  .done());
    }
}

// Each clerk except the last gets 15 recently searched subscribers, drawn with repeats allowed.
// Each is searched within the last 20 days and created up to 30 days before that, at 8:00.
void writeRecentLists(Demo &d)
{
    Batch b(*d.sink, "subs_searchhistories", "sub_id,name,searched,created");
    for (size_t c = 0; c + 1 < d.clerks.size(); ++c) {
        Rng r(d.seed, c, 0x5E);
        for (int k = 0; k < 15 && !d.subs.empty(); ++k) {
            const Sub &s = d.subs[size_t(r.below(int(d.subs.size())))];
            const QDate day = d.today.addDays(-r.below(20));
            b.add(Row().num(s.id).str(d.clerks[c]).dateTime(day, 8 * 3600 + r.below(8 * 3600))
                      .dateTime(day.addDays(-r.below(30)), 8 * 3600).done());
        }
    }
}

}  // namespace

// Runs after the ledger has set each subscriber's `paid` and `invoiced`. It updates payment grades
// and document counters, then writes events, fault reports, recovery cases and recent lists. It
// returns the sink's collected errors, if any.
std::string writeExtras(Demo &d)
{
    // Payment grades from the balances just written.
    {
        // The upsert changes only `ft_status`, so each subscriber row is expected to exist
        // already. The block ends this batch's life before the counter updates go to the same
        // sink.
        Batch grades(*d.sink, "subs", "id,ft_status", " ON DUPLICATE KEY UPDATE ft_status=VALUES(ft_status)");
        for (const Sub &s : d.subs)
            grades.add(Row().num(s.id).str(gradeOf(s)).done());
    }
    // The counters hold the last numbers issued.
    if (d.lastInvoiceNumber > 0)
        d.sink->push("UPDATE rendszer SET Ertek=" + sqlQuote(std::to_string(d.lastInvoiceNumber))
                     + " WHERE Azonositonev='SzamlaSzam' AND CAST(Ertek AS UNSIGNED) < " + std::to_string(d.lastInvoiceNumber));
    if (d.lastPaymentNumber > 0)
        d.sink->push("UPDATE rendszer SET Ertek=" + sqlQuote(std::to_string(d.lastPaymentNumber))
                     + " WHERE Azonositonev='BizSzam' AND CAST(Ertek AS UNSIGNED) < " + std::to_string(d.lastPaymentNumber));

    // Events must be collected before writeEvents sorts and numbers them; the return value of
    // writeEvents is always empty, so it is not checked.
    collectEvents(d);
    writeEvents(d);
    writeFaultReports(d);
    writeRecoveries(d);
    writeRecentLists(d);
    d.progress("Egyéb adatok", long(d.subs.size()));
    // Any failure in the sink during this step is returned as its drained text; otherwise an empty
    // text means success.
    return d.failed() ? d.drain() : std::string();
}

namespace {

// Builds an international number from the first number in the text. It keeps digits up to the
// first comma, drops a leading trunk prefix "06" and prepends "+36". For example, "06 69/123-456,
// 06 30…" becomes "0669123456", then "+3669123456". An empty text gives "+36".
std::string international(const std::string &tel)
{
    std::string digits;
    for (char c : tel) {
        if (c == ',')
            break;
        if (c >= '0' && c <= '9')
            digits += c;
    }
    if (digits.rfind("06", 0) == 0)
        digits = digits.substr(2);
    return "+36" + digits;
}

// Ids of a reference table of the help desk; fills it when it is empty.
std::vector<long long> referenceIds(Connection &c, const std::string &table, const std::vector<std::string> &names,
                                    std::string &error)
{
    // Ids come back in ascending order, so index positions match the insertion order of the names.
    Result r = c.run("SELECT id FROM " + table + " ORDER BY id");
    if (r.NETERR()) {
        error = r.errorText();
        return {};
    }
    // Only an empty table is seeded; existing reference rows are reused as they are.
    if (r.LASTREC() == 0) {
        std::string sql = "INSERT INTO " + table + " (name) VALUES ";
        for (size_t i = 0; i < names.size(); ++i)
            sql += (i ? "," : "") + std::string("(") + sqlQuote(names[i]) + ")";
        Result ins = c.run(sql);
        if (ins.NETERR()) {
            error = ins.errorText();
            return {};
        }
        r = c.run("SELECT id FROM " + table + " ORDER BY id");
    }
    std::vector<long long> ids;
    // Result rows are numbered from 1 to LASTREC.
    for (long i = 1; i <= r.LASTREC(); ++i)
        ids.push_back((long long)r.GETROW(i).num("id"));
    return ids;
}

// Fills the help-desk database. It seeds staff and reference tables when empty, removes earlier
// demo rows for this subscriber range, and then writes phonebook entries, tickets and their
// service links through its own sink.
std::string writeTicketing(Demo &d)
{
    auto conn = Connection::open(d.login.server, d.login.user, d.login.password, d.names.ticketing);
    if (conn->errorFlag())
        return "A ticketing adatbázis (" + d.names.ticketing + ") nem érhető el: " + conn->errorText();
    std::string error;
    // The help-desk staff: owners and openers of tickets.
    Result users = conn->run("SELECT id FROM users ORDER BY id");
    if (users.NETERR())
        return users.errorText();
    // Staff are inserted only into an empty users table, which is why the users lookup below
    // passes no names.
    if (users.LASTREC() == 0) {
        std::string sql = "INSERT INTO users (name,email,password) VALUES ";
        const char *staff[][2] = {{"Kovács Andrea", "kovacs.andrea"}, {"Szabó Éva", "szabo.eva"}, {"Nagy Péter", "nagy.peter"},
                                  {"Horváth Gábor", "horvath.gabor"}, {"Webes űrlap", "web"}};
        for (size_t i = 0; i < 5; ++i)
            sql += std::string(i ? "," : "") + "(" + sqlQuote(staff[i][0]) + ","
                   + sqlQuote(std::string(staff[i][1]) + "@kelvos.example") + ",'')";
        Result r = conn->run(sql);
        if (r.NETERR())
            return r.errorText();
    }
    // Each failing lookup overwrites `error`, and a later success does not clear it, so one check
    // after all four is enough.
    const std::vector<long long> staff = referenceIds(*conn, "users", {}, error);
    const std::vector<long long> queues = referenceIds(*conn, "queues", {"Ügyfélszolgálat", "Szerelők", "Hálózat", "Számlázás"}, error);
    const std::vector<long long> states = referenceIds(*conn, "ticket_states", {"új", "nyitott", "folyamatban", "várakozik", "lezárt"}, error);
    const std::vector<long long> services = referenceIds(*conn, "services", {"Kábel TV", "Internet", "Telefon", "Digitális TV", "Számlázás"}, error);
    if (!error.empty())
        return error;
    // The ticket rows below index these lists at random, so none may be empty.
    if (staff.empty() || queues.empty() || states.empty() || services.empty())
        return "A ticketing adatbázis törzstáblái üresek.";

    // The help desk's rows of these subscriber ids belong to this demo.
    const std::string first = std::to_string(d.firstSubId);
    // The demo's subscriber ids are taken as consecutive. For example, first id 1000 with 2000
    // subscribers gives 1000–2999.
    const std::string last = std::to_string(d.firstSubId + int(d.subs.size()) - 1);
    // Links are deleted first through a join on tickets; once the tickets are gone the join could
    // no longer find them.
    for (const std::string &sql :
         {"DELETE ts FROM tickets_services ts JOIN tickets t ON t.id = ts.ticket_id WHERE t.customer_id BETWEEN " + first + " AND " + last,
          "DELETE FROM tickets WHERE customer_id BETWEEN " + first + " AND " + last,
          "DELETE FROM phonebooks WHERE customer_id BETWEEN " + first + " AND " + last}) {
        Result r = conn->run(sql);
        if (r.NETERR())
            return r.errorText();
    }
    // New ticket ids continue after the highest remaining id, since this database has no counter
    // of the demo's own.
    Result maxTicket = conn->run("SELECT COALESCE(MAX(id),0) AS m FROM tickets");
    long long ticketId = (long long)maxTicket.GETROW(1).num("m");

    Sink sink(conn);
    {
        Batch books(sink, "phonebooks", "customer_id,phone,email,Name,date,lastcall");
        Batch tickets(sink, "tickets",
                      "id,name,customer_id,provlocation_id,owner_id,opener_id,queue_id,ticket_state_id,eventsource_id,"
                      "template_id,story,create_time,close_time");
        Batch links(sink, "tickets_services", "ticket_id,service_id");
        struct Topic {
            const char *title;
            int service;  // index into services
            int queue;
        };
        // `service` and `queue` are positions in the id lists; they are taken modulo the list
        // sizes, so shorter reference tables still work.
        static const Topic topics[] = {{"Nincs internet", 1, 1}, {"Lassú internet", 1, 2}, {"Nincs kép", 0, 1},
                                       {"Csatornakiosztás kérdés", 0, 0}, {"Számla reklamáció", 4, 3},
                                       {"Telefonvonal recseg", 2, 1}, {"Áthelyezési kérelem", 0, 0},
                                       {"Set-top box csere", 3, 1}, {"Díjcsomag váltás", 1, 0}};
        for (const Sub &s : d.subs) {
            Rng r(d.seed, std::uint64_t(s.id), 0x71);
            // 40% of subscribers with a phone get a phonebook entry; 70% of those have a last call
            // within the last 90 days, the rest NULL.
            if (!s.tel.empty() && r.chance(0.4)) {
                const QDate seen = d.today.addDays(-r.range(0, 90));
                Row row;
                row.num(s.id).str(international(s.tel)).str(s.email).str(s.name).dateTime(s.szerzdat, 10 * 3600);
                if (r.chance(0.7))
                    row.dateTime(seen, 8 * 3600 + r.below(9 * 3600));
                else
                    row.null();
                books.add(row.done());
            }
            // 5% of subscribers with a location open 1–3 tickets.
            if (s.locations.empty() || !r.chance(0.05))
                continue;
            const int count = r.range(1, 3);
            for (int k = 0; k < count; ++k) {
                const Topic &t = topics[r.below(9)];
                // Opened within the last 360 days, but not before the contract date.
                const QDate opened = std::max(s.szerzdat, d.today.addDays(-r.range(0, 360)));
                // Tickets older than a week are closed; newer ones are closed with a 30% chance.
                const bool closed = opened < d.today.addDays(-7) || r.chance(0.3);
                const long long id = ++ticketId;
                Row row;
                // Closed tickets take the last state id; open ones draw from all the others. Owner
                // and opener are drawn separately, so they may differ.
                row.num(id).str(t.title).num(s.id).num(s.locations[0].id).num(staff[size_t(r.below(int(staff.size())))])
                    .num(staff[size_t(r.below(int(staff.size())))]).num(queues[size_t(t.queue) % queues.size()])
                    .num(closed ? states.back() : states[size_t(r.below(int(states.size()) - 1))]).num(1).num(0)
                    .str(std::string("Ügyfél bejelentése: ") + t.title + ". Visszahívást kér: " + s.tel)
                    .dateTime(opened, 8 * 3600 + r.below(9 * 3600));
                // Closed 0–6 days after opening, at 17:00, but not later than today.
                if (closed)
                    row.dateTime(std::min(opened.addDays(r.range(0, 6)), d.today), 17 * 3600);
                else
                    row.null();
                tickets.add(row.done());
                links.add(Row().num(id).num(services[size_t(t.service) % services.size()]).done());
            }
        }
    }
    return sink.drain();
}

// Fills the channel reporting database with fixed head stations, packages, programs and their
// line-up. It is skipped silently when the database cannot be opened, when the count query fails,
// or when head stations already exist. Only write errors are returned.
std::string writeExternal(Demo &d)
{
    auto conn = Connection::open(d.login.server, d.login.user, d.login.password, d.names.external);
    if (conn->errorFlag())
        return {};  // the channel reports are optional for the demo
    Result h = conn->run("SELECT COUNT(*) AS n FROM headstations");
    if (h.NETERR() || h.GETROW(1).num("n") > 0)
        return {};  // kept as they are: shared by every database of the server
    Sink sink(conn);
    {
        struct Station {
            int id;
            const char *name, *city;
        };
        static const Station stations[] = {{1, "Mohács fejállomás", "Mohács"}, {2, "Kozármisleny fejállomás", "Kozármisleny"},
                                           {3, "Borota fejállomás", "Borota"}, {4, "Baja fejállomás", "Baja"}};
        Batch b(sink, "headstations", "id,name,city");
        for (const Station &st : stations)
            b.add(Row().num(st.id).str(st.name).str(st.city).done());
    }
    {
        // The channel packages the products point at (channels_package_id).
        struct Package {
            int id;
            const char *name, *code;
            int digital;
        };
        // Ids 1–4 are analogue packages and 11–16 digital ones; the programs below point at these
        // ids.
        static const Package packages[] = {{1, "Alapcsomag", "KTV-ALAP", 0}, {2, "Családi csomag", "KTV-CSALADI", 0},
                                           {3, "Bővített csomag", "KTV-BOVITETT", 0}, {4, "Szociális csomag", "KTV-SZOC", 0},
                                           {11, "Digitális alapcsomag", "101", 1}, {12, "HBO csomag", "201", 1},
                                           {13, "Sport csomag", "202", 1}, {14, "Film+ csomag", "203", 1},
                                           {15, "HD csomag", "204", 1}, {16, "Felnőtt csomag", "205", 1}};
        Batch b(sink, "packages", "id,name,code,digital,active");
        for (const Package &p : packages)
            b.add(Row().num(p.id).str(p.name).str(p.code).num(p.digital).num(1).done());
    }
    {
        struct Program {
            int id;
            const char *name, *shortName, *broadcaster;
            int package, position;
            const char *since;
        };
        static const Program programs[] = {
            {1, "M1", "M1", "MTVA", 1, 1, "2015-01-01"}, {2, "M2", "M2", "MTVA", 1, 2, "2015-01-01"},
            {3, "Duna", "DUNA", "MTVA", 1, 3, "2015-01-01"}, {4, "RTL", "RTL", "RTL Magyarország", 1, 4, "2015-01-01"},
            {5, "TV2", "TV2", "TV2 Média", 1, 5, "2015-01-01"}, {6, "M4 Sport", "M4", "MTVA", 2, 8, "2017-01-01"},
            {7, "Pécs TV", "PTV", "Pécsi Kommunikációs Kft.", 1, 6, "2016-03-01"},
            {8, "Mohácsi Városi TV", "MVTV", "Mohács Város", 1, 7, "2016-03-01"},
            {9, "HBO", "HBO", "HBO Europe", 12, 101, "2019-05-01"}, {10, "Sport1", "SP1", "AMC", 13, 102, "2019-05-01"},
            {11, "Film+", "FILM", "TV2 Média", 14, 103, "2019-05-01"}, {12, "Duna World", "DW", "MTVA", 2, 9, "2017-01-01"}};
        Batch b(sink, "programs", "id,name,short_name,broadcaster,active");
        Batch a(sink, "pp_announces", "package_id,program_id,headstation_id,position,start_date");
        for (const Program &p : programs) {
            b.add(Row().num(p.id).str(p.name).str(p.shortName).str(p.broadcaster).num(1).done());
            // Every program is announced at head station 1, at its channel position, from its
            // start date.
            a.add(Row().num(p.package).num(p.id).num(1).num(p.position).str(p.since).done());
        }
    }
    const std::string error = sink.drain();
    if (!error.empty())
        return "Külső adatbázis: " + error;
    return {};
}

}  // namespace

// The external database is filled only when the ticketing step succeeded. Progress is reported
// either way, and the first error is returned.
std::string writeSideDatabases(Demo &d)
{
    std::string error = writeTicketing(d);
    if (error.empty())
        error = writeExternal(d);
    d.progress("Ticketing", long(d.subs.size()));
    return error;
}

}  // namespace kelvos::admin::demo
