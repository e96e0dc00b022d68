#pragma once
// kelvos-sim bank answer: the bank's side of a direct-debit collection. It
// checks a collection file ("BESZED") as the bank does and either refuses it,
// naming the line, or writes the answer file with one result per item.

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace kelvos::sim {

struct BankAnswerOptions {
    std::string collection, out;
    std::string date;                          // processing day yyyymmdd; "" = today
    std::map<std::string, std::string> codes;  // "ID000042" -> "50"
    std::set<std::string> noAnswer;            // "ID000042": the payer's bank did not answer ("NO")
    double refuseShare = 0;                    // share of the other items refused with a random code
    unsigned seed = 1;
    std::string initiator, account;            // checked against the header when given
    int minBankingDays = 5;                    // weekdays from the creation to the due date
};

// Checks the collection and writes the answer. Exit code: 0 written,
// 3 refused (the reason on `err` as "FILE: N. sor: reason"), 1 unreadable
// collection or unwritable answer, 2 bad options.
int bankAnswer(const BankAnswerOptions &options, std::ostream &err);

// `args` follow "bank answer": COLLECTION --out ANSWER [--date yyyymmdd]
// [--code IDnnnnnn=CC]... [--no-answer IDnnnnnn]... [--refuse-share P --seed S]
// [--initiator CODE] [--account A] [--min-banking-days N].
int bankAnswer(const std::vector<std::string> &args, std::ostream &err);

const char *bankAnswerUsage();

}  // namespace kelvos::sim
