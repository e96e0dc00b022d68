/*
 * Runs the deposit processing grid's work from the command line. matchDeposits checks the options
 * and parses every DEP=VALUE choice before touching the database. It then loads the rows,
 * identifies them with TRYAUTOIDENTIFYNEWBANKDEPOSITS, and applies all assignments before all
 * status choices. The first failing choice ends the run with its code and nothing is saved.
 * Otherwise the rows are printed and, with save, booked by mentesBankiBefizetesek. complain prints
 * to standard error and returns its code, so each refusal is a single return.
 */
#include "banking/match_deposits.h"

#include "banking/csopbefiz_feldolgozas_sorok.h"
#include "banking/csopbefiz_mentes.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace kelvos {

namespace {

// kDone is 0, so the results of assign and setStatus can be tested as booleans.
constexpr int kDone = 0, kRefused = 1, kBadArguments = 2;

int complain(int code, const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return code;
}

QDate dayArgument(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy.MM.dd"));
}

// "DEP=VALUE" as the deposit id and the value; nothing when malformed.
std::optional<std::pair<long long, QString>> choice(const QString &text)
{
    // eq <= 0 rejects both a missing '=' and a leading one such as "=5". "12=CSEKK" splits into
    // "12" and "CSEKK"; the id must read as positive and the trimmed value must not be empty.
    const int eq = text.indexOf('=');
    if (eq <= 0)
        return std::nullopt;
    const long long id = gridNumber(text.left(eq).toStdString());
    const QString value = text.mid(eq + 1).trimmed();
    if (id <= 0 || value.isEmpty())
        return std::nullopt;
    return std::pair(id, value);
}

DepositSor *rowOf(std::vector<DepositSor> &rows, long long id)
{
    for (DepositSor &sor : rows)
        if (gridNumber(sor.row.id) == id)
            return &sor;
    return nullptr;
}

// "<< Átír": the subscriber chosen for the deposit.
int assign(std::vector<DepositSor> &rows, long long id, const QString &value)
{
    // The deposit must be listed, the value must be a positive number, the subscriber must have a
    // text, and the row's status must allow assigning, in that order.
    DepositSor *sor = rowOf(rows, id);
    const long long sub = gridNumber(value.toStdString());
    if (!sor)
        return complain(kRefused, QStringLiteral("A befizetés nincs a listában: %1").arg(id));
    if (sub <= 0)
        return complain(kBadArguments, QStringLiteral("Az előfizető száma nem szám: ") + value);
    const std::string text = subscriberText(sub);
    if (text.empty())
        return complain(kRefused, QStringLiteral("Nincs ilyen előfizető: %1").arg(sub));
    if (!assignOfferedForSubscriber(sor->row.status))
        return complain(kRefused, QStringLiteral("A(z) %1 befizetés (%2) nem írható át.")
                                      .arg(id)
                                      .arg(QString::fromStdString(sor->row.status)));
    if (!assignSubscriber(*sor, sub, text))
        return complain(kRefused, QStringLiteral("A(z) %1 befizetés átírása nem sikerült.").arg(id));
    return kDone;
}

// The status drop-down, or the green and blue buttons for an already paid row.
int setStatus(std::vector<DepositSor> &rows, long long id, const QString &value)
{
    const std::string status = value.toStdString();
    // An unknown status is a bad argument (2) and is tested before the row lookup. A row missing
    // from the list is a refusal (1).
    const int index = statusComboIndex(status);
    if (index < 0)
        return complain(kBadArguments, QStringLiteral("Ismeretlen státusz: ") + value);
    DepositSor *sor = rowOf(rows, id);
    if (!sor)
        return complain(kRefused, QStringLiteral("A befizetés nincs a listában: %1").arg(id));
    // The four paid_but statuses go to markPayAnyway or markDoNotPay only when the row shows those
    // buttons. Otherwise they fall through to applyStatusChoice.
    const bool payIn = status == "already_payed_but_payin" || status == "ugiro_payed_but_payin";
    const bool noPay = status == "already_payed_but_no" || status == "ugiro_payed_but_no";
    if ((payIn || noPay) && alreadyPaidButtonsShown(sor->row.status))
        return (payIn ? markPayAnyway(*sor) : markDoNotPay(*sor)) ? kDone : kRefused;
    if (!applyStatusChoice(sor->row, index))
        return complain(kRefused, QStringLiteral("A(z) %1 státusz kézzel nem állítható be.").arg(value));
    return kDone;
}

void printRows(const std::vector<DepositSor> &rows)
{
    // Prints one tab-separated line per row, in grid order, whether or not the rows are saved.
    for (const DepositSor &sor : rows) {
        const DepositGridRow &r = sor.row;
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", r.id.c_str(), r.status.c_str(), r.subscriber.c_str(),
                    r.amount.c_str(), r.date.c_str(), r.text.c_str());
    }
}

}  // namespace

int matchDeposits(const MatchDepositsOpciok &o)
{
    DepositSzuro filter;
    // With --sub, all three arguments must be valid. Without it, neither date may be given.
    if (!o.sub.isEmpty()) {
        filter.subscriberMode = true;
        filter.from = dayArgument(o.from);
        filter.to = dayArgument(o.to);
        if (gridNumber(o.sub.toStdString()) <= 0 || !filter.from.isValid() || !filter.to.isValid())
            return complain(kBadArguments, QStringLiteral("--sub ID --from yyyy.mm.dd --to yyyy.mm.dd"));
    } else if (!o.from.isEmpty() || !o.to.isEmpty()) {
        return complain(kBadArguments, QStringLiteral("--from és --to csak --sub mellett adható meg"));
    }
    const QDate day = o.date.isEmpty() ? QDate::currentDate() : dayArgument(o.date);
    if (!day.isValid())
        return complain(kBadArguments, QStringLiteral("A --date értéke nem dátum (yyyy.mm.dd): ") + o.date);
    std::vector<std::pair<long long, QString>> assigns, sets;
    // A single malformed entry in either list stops the run before any row is loaded.
    for (const auto &[list, into] : {std::pair(&o.assign, &assigns), std::pair(&o.set, &sets)})
        for (const QString &text : *list) {
            const auto c = choice(text);
            if (!c)
                return complain(kBadArguments, QStringLiteral("Várt alak: BEFIZETÉS=ÉRTÉK, kapott: ") + text);
            into->push_back(*c);
        }

    bool loaded = false;
    std::vector<DepositSor> rows = loadDepositRows(filter, &loaded);
    if (!loaded)
        return complain(kRefused, QStringLiteral("A befizetések nem olvashatók."));
    // Identification runs before the choices, so a choice overrides what it set.
    TRYAUTOIDENTIFYNEWBANKDEPOSITS(rows, day);
    for (const auto &[id, value] : assigns)
        if (const int code = assign(rows, id, value))
            return code;
    for (const auto &[id, value] : sets)
        if (const int code = setStatus(rows, id, value))
            return code;
    printRows(rows);
    if (!o.save)
        return kDone;

    const MentesEredmeny result = mentesBankiBefizetesek(rows, day);
    if (result.busy)
        return complain(kRefused, mentesFoglaltUzenet());
    std::printf("%s\n", qPrintable(mentesUzenet(result).replace(QStringLiteral("\n\n"), QStringLiteral("\n"))));
    // Exit code 1 is also returned when the save ran but rows stayed without a subscriber or were
    // skipped.
    return result.withoutSubscriber + result.skipped > 0 ? kRefused : kDone;
}

}  // namespace kelvos
