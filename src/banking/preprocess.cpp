/*
 * Fills a deposit row's grid columns from its stored record. identifyDeposit picks one function
 * per record layout by the row's bank source. The functions read fixed byte positions of the
 * record converted to Windows-1250, where one character is one byte. readSubscriber builds the
 * grid text from subs joined with cities and streets. identifyAs sets subscriber, text and status,
 * keeping already_payed. depositGridRow builds the starting row from a bank_deposits row.
 */
#include "banking/preprocess.h"

#include "banking/bankfile.h"
#include "banking/bankfile_detail.h"
#include "banking/refusalcodes.h"
#include "data/bproci.h"
#include "data/sqlfunc.h"
#include "platform/text.h"

namespace kelvos {

using bankfile::allDigits;
using bankfile::span;
using bankfile::withoutLeadingZeros;

namespace {

const char *const kUnknownText = "* * * AZONOSÍTÁS SZÜKSÉGES!! * * *";

struct Subscriber {
    bool found = false;
    std::string id, text;
};

// The subscriber and the grid's text of it: name, address, building, staircase, door, district.
Subscriber readSubscriber(std::string_view id)
{
    // An empty, non-numeric or all-zero id names nobody, and so does a subscriber with an empty
    // name.
    if (id.empty() || !allDigits(id) || withoutLeadingZeros(id) == "0")
        return {};
    Result r = SQL("SELECT sub.id AS id, sub.name, city.name AS city, street.name AS street, sub.hsz AS hsz, "
                   "sub.epulet AS epulet, sub.lepcsohaz AS lepcsohaz, sub.ajto AS ajto, sub.name2, sub.hrsz, "
                   "sub.fizmod, sub.kerulet FROM subs AS sub LEFT JOIN cities AS city ON city.id=sub.city_id "
                   "LEFT JOIN streets AS street ON street.id=sub.street_id WHERE sub.id="
                   + withoutLeadingZeros(id));
    if (r.LASTREC() == 0)
        return {};
    const Row row = r.GETROW(1);
    if (row.text("name").empty())
        return {};
    // The text reads "name: city, street hsz. /building, staircase. door/ (district. kerület) "
    // with a trailing blank. Empty fields keep their separators.
    return {true, withoutLeadingZeros(id),
            row.text("name") + ": " + row.text("city") + ", " + row.text("street") + " " + row.text("hsz") + ". /"
                + row.text("epulet") + ", " + row.text("lepcsohaz") + ". " + row.text("ajto") + "/ ("
                + row.text("kerulet") + ". kerület) "};
}

bool hasSubscriber(const DepositGridRow &row)
{
    return !row.subscriber.empty() && allDigits(row.subscriber) && withoutLeadingZeros(row.subscriber) != "0";
}

// The row identified as the subscriber `id`, or marked for the clerk.
void identifyAs(DepositGridRow &row, std::string_view id)
{
    const Subscriber s = readSubscriber(id);
    if (s.found) {
        row.subscriber = s.id;
        row.text = s.text;
        if (row.status != "already_payed")
            row.status = "identified";
    } else {
        row.subscriber = "????";
        row.text = kUnknownText;
        if (row.status != "already_payed")
            row.status = "unknown";
    }
}

// A row that already names its subscriber shows that subscriber's data.
void showStoredSubscriber(DepositGridRow &row)
{
    const Subscriber s = readSubscriber(row.subscriber);
    if (s.found)
        row.text = s.text;
}

// "yyyy.mm.dd." of a valid date written as digits, "" otherwise.
std::string dottedIfValid(std::string_view year, std::string_view month, std::string_view day)
{
    const std::string iso = STMDATE2C(std::string(year) + std::string(month) + std::string(day));
    if (iso.empty())
        return {};
    return iso.substr(0, 4) + "." + iso.substr(5, 2) + "." + iso.substr(8, 2) + ".";
}

std::string dottedAt(std::string_view record, int from)
{
    return dottedIfValid(span(record, from, from + 3), span(record, from + 4, from + 5),
                         span(record, from + 6, from + 7));
}

}  // namespace

void BANKPREPROCESS_BOROTATKSZ(DepositGridRow &row)
{
    if (hasSubscriber(row)) {
        showStoredSubscriber(row);
        return;
    }
    const std::string record = toCp1250(row.record);
    std::string id = GETIDSFROMCSVRECORD(row.record);
    // The second lookup runs only when the first gives "", "0", "error" or "NotFound".
    if (id.empty() || id == "0" || id == "error" || id == "NotFound")
        id = GETIDFROMCSVRECORD(row.record);
    // identifyAs overwrites the status, so the stored one is kept here to restore a storno.
    const std::string storedStatus = row.status;
    identifyAs(row, id);

    const std::string digits = withoutLeadingZeros(span(record, 25, 37));
    row.amount = digits;
    // A minus at position 24 overrides the identification: the amount turns negative and the row
    // is marked as a payment.
    if (span(record, 24, 24) == "-") {
        row.amount = "-" + digits;
        row.subscriber = "----";
        row.text = "-- KIFIZETÉS, UTALÁS --";
        row.status = "payment";
    }
    if (storedStatus == "storno")
        row.status = "storno";

    // The credit value date, the same shifted by two (some banks write it so), then the debit value date.
    row.date = dottedAt(record, 868);
    if (row.date.empty())
        row.date = dottedAt(record, 870);
    if (row.date.empty())
        row.date = dottedAt(record, 919);
    if (row.date.empty())
        row.date = "-";

    // The interest check comes last, so KAMAT anywhere in the record wins over identification and
    // payment.
    if (huUpper(row.record).find("KAMAT") != std::string::npos) {
        row.subscriber = "----";
        row.text = "-- KAMAT --";
        row.status = "etc";
    }
}

void BANKPREPROCESS_UGIROBOLY(DepositGridRow &row, const QDate &processingDay)
{
    const std::string record = toCp1250(row.record);
    // Any record other than "02" leaves the row unchanged.
    if (span(record, 1, 2) != "02")
        return;
    const std::string number(span(record, 105, 110));
    // A non-numeric number gets 14 empty fields instead of a lookup, so data.at(2) is empty and
    // the row is unknown.
    const std::vector<std::string> data = allDigits(number) ? UGYFELADAT(number) : std::vector<std::string>(14);
    if (!data.at(2).empty()) {
        row.subscriber = data[2];
        row.date = dottedAt(record, 29);
        if (row.date.empty())
            row.date = "-";
        row.text = data[3] + " " + data[6] + " " + data[1];
    } else {
        row.subscriber = "----";
        row.date = "----";
        row.text = "ISMERETLEN: " + fromCp1250(span(record, 103, 118));
    }

    const std::string code(span(record, 27, 28));
    // "00" is a collected payment with the amount at positions 9-18. Any other code zeroes the
    // amount and goes into the status, for example "ugerror-NO".
    if (code == "00") {
        row.amount = withoutLeadingZeros(span(record, 9, 18));
        if (row.status != "already_payed")
            row.status = "ugiro";
        return;
    }
    const std::string text = refusalText(code);
    row.amount = "0";
    row.status = "ugerror-" + code;
    row.text += " [HIBA: " + (text.empty() ? code : text) + "]";
    if (code == "NO")
        row.date = processingDay.toString("yyyy.MM.dd.").toStdString();
}

void BANKPREPROCESS_SARGACSEKK(DepositGridRow &row)
{
    const std::string record = rtrim(toCp1250(row.record));
    if (hasSubscriber(row)) {
        showStoredSubscriber(row);
    } else {
        // The payer identifier is "1", the subscriber number and a Luhn check digit;
        // one that fails the check names nobody.
        const std::string_view payerId = span(record, 53, 60);
        // Positions 53-60 must be eight digits that pass the Luhn check. The subscriber is then
        // the six digits at 54-59, between the first digit and the check digit.
        const bool valid = payerId.size() == 8 && allDigits(payerId) && CHECKLUHN(payerId);
        identifyAs(row, valid ? std::string(span(record, 54, 59)) : std::string());
    }
    const std::string_view amount = span(record, 62, 70);
    row.amount = allDigits(amount) ? withoutLeadingZeros(amount) : "0";
    // The year is two digits, so "20" is prefixed. substr(0, 10) drops the trailing dot that
    // dottedIfValid adds.
    const std::string date = dottedIfValid("20" + std::string(span(record, 75, 76)), span(record, 77, 78),
                                           span(record, 79, 80));
    row.date = date.empty() ? "-" : date.substr(0, 10);
}

void BANKPREPROCESS_SIMPLEPAY(DepositGridRow &row)
{
    // The record is not read here. A stored subscriber is looked up again; otherwise the row
    // becomes unknown.
    identifyAs(row, hasSubscriber(row) ? row.subscriber : std::string());
}

void identifyDeposit(DepositGridRow &row, const QDate &processingDay)
{
    // An unknown source, including a non-numeric B# text, leaves the row as loaded.
    const BankSource *source = bankSourceById(std::atoi(row.bankId.c_str()));
    if (!source)
        return;
    switch (source->kind) {
    case RecordKind::Statement:
        BANKPREPROCESS_BOROTATKSZ(row);
        break;
    case RecordKind::DirectDebitAnswer:
        BANKPREPROCESS_UGIROBOLY(row, processingDay);
        break;
    case RecordKind::PostalCheque:
        BANKPREPROCESS_SARGACSEKK(row);
        break;
    case RecordKind::CardPayment:
        BANKPREPROCESS_SIMPLEPAY(row);
        break;
    }
}

DepositGridRow depositGridRow(long long id, long long subId, double amount, const std::string &depositDate,
                              const std::string &status, int bankId, const std::string &bank,
                              const std::string &created, const std::string &record)
{
    DepositGridRow row;
    row.id = std::to_string(id);
    // A zero subscriber and a zero amount show "-". The date becomes "YYYY.MM.DD" only when it
    // starts with "20" and has at least ten characters; otherwise it stays empty.
    row.subscriber = subId == 0 ? "-" : std::to_string(subId);
    row.amount = amount == 0 ? "-" : NUMTEXT(amount);
    if (depositDate.rfind("20", 0) == 0 && depositDate.size() >= 10)
        row.date = depositDate.substr(0, 4) + "." + depositDate.substr(5, 2) + "." + depositDate.substr(8, 2);
    row.status = status;
    row.bankId = std::to_string(bankId);
    row.bank = bank;
    row.created = created;
    row.record = record;
    return row;
}

}  // namespace kelvos
