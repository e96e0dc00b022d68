#pragma once
// Word lists and small generators of the demo data: Hungarian settlements,
// streets, names, companies, tax numbers, bank accounts.

#include "admin/demo_random.h"

#include <string>
#include <vector>

namespace kelvos::admin::demo {

struct SettlementInfo {
    const char *name;
    const char *irsz;       // postal code
    const char *area;       // telephone area code
    int population;         // in hundreds, for weighting
    const char *county;     // county code of tax numbers born there
    bool holiday;           // holiday resort: many holiday homes
};
const std::vector<SettlementInfo> &settlements();

// Street names without their type, and the street types.
const std::vector<const char *> &streetNames();
const std::vector<const char *> &streetTypes();

const std::vector<const char *> &familyNames();
const std::vector<const char *> &maleNames();
const std::vector<const char *> &femaleNames();

struct Person {
    std::string name;        // as printed: family name first
    std::string mother;      // mother's maiden name
    bool female = false;
    std::string given;       // first given name (for e-mail addresses)
    std::string family;
};
Person makePerson(Rng &rng);
std::string makeCompanyName(Rng &rng, const std::string &settlement, std::string &form);
std::string makeInstitutionName(Rng &rng, const std::string &settlement);
std::string makeCondominiumName(const std::string &street, const std::string &houseNumber);

// Lower-case ASCII form of a name for e-mail addresses ("Kovács Éva" -> "kovacs.eva").
std::string asciiSlug(const std::string &text, char separator);

// A valid Hungarian tax number 12345676-2-02: the eighth digit checks the
// first seven with the weights 9, 7, 3, 1, 9, 7, 3.
std::string makeTaxNumber(Rng &rng, int vatCode, const std::string &county);
bool validTaxNumber(const std::string &taxNumber);

// A bank account of 16 or 24 digits whose blocks carry their check digits
// (weights 9, 7, 3, 1 repeated), starting with the 3-digit bank code.
std::string makeBankAccount(Rng &rng, const std::string &bankCode, bool long24);

// The 8-digit payer identifier: "1", the id in six digits, a Luhn digit.
std::string payerId(int subId);

}  // namespace kelvos::admin::demo
