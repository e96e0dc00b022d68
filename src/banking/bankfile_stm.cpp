// Bank statement records ("STM rekord"): the savings banks and OTP.
#include "banking/bankfile_detail.h"

#include "platform/text.h"

namespace kelvos::bankfile {
namespace {

// Appended to both final-amount rows after the whole forints.
const char *const kFinalAmountRemark = " Ft - 2 tizedes, tizedesvessző nélkül";

// Whole forints of a sign-less amount with two implied decimals.
std::string forintsOfCents(std::string_view digits)
{
    // The last two digits are implied hundredths and are dropped, not rounded. For example,
    // "0000012345" gives "123", and fewer than 3 digits give "0".
    if (digits.size() < 3)
        return "0";
    return withoutLeadingZeros(digits.substr(0, digits.size() - 2));
}

// One layout serves both the savings banks and OTP; they differ only in whether a known record id
// is refused.
class StatementFormat final : public FixedWidthFormat {
public:
    explicit StatementFormat(bool savingsBank) : savingsBank_(savingsBank) {}

    const char *layoutName() const override { return "STM rekord"; }
    bool isEmpty(std::string_view record) const override { return trim(record).size() < 10; }
    bool isPaymentRecord(std::string_view) const override { return true; }
    bool refusesKnownRecordId() const override { return savingsBank_; }

    std::string malformation(std::string_view record) const override
    {
        // The record type is tested before the length, so a short line not starting with "12"
        // reports the type.
        if (span(record, 1, 2) != "12")
            return "az adatsor nem \"12\"-vel kezdődik";
        // 875 is the last column of the credit value date.
        if (record.size() < 875)
            return "a sor rövidebb 875 karakternél (" + std::to_string(record.size()) + ")";
        // Index 23 is column 24; reading it is within range because the length check above comes
        // first.
        const char sign = record[23];
        if (sign != '+' && sign != '-' && sign != ' ')
            return "a 24. karakter nem előjel (+, - vagy szóköz)";
        if (!allDigits(span(record, 25, 37)))
            return "az összeg (25-37.) nem csak számjegy";
        return {};
    }

    DepositValues values(std::string_view record, const QDate &) const override
    {
        DepositValues v;
        v.stmRecordId = trim(span(record, 9, 23));
        const bool outgoing = record[23] == '-';
        // Columns 25-37 are whole forints and become negative when column 24 is '-'. For example,
        // '-' with "0000000012500" gives -12500. The hundredths in 38-39 are not added and appear
        // only as a note when they are not "00".
        v.amount = std::stod(std::string(span(record, 25, 37))) * (outgoing ? -1 : 1);
        const std::string_view filler = span(record, 38, 39);
        if (filler != "00" && !isBlank(filler))
            v.notes.push_back(": fillér: " + std::string(filler));
        // Amounts of zero or more take the credit value date (868-875); negative amounts take the
        // debit value date (919-926).
        v.depositDate = STMDATE2C(v.amount >= 0 ? span(record, 868, 875) : span(record, 919, 926));
        return v;
    }

    std::vector<RecordField> fields(std::string_view r) const override
    {
        std::vector<RecordField> f;
        addField(f, r, 1, 2, "Rekordtípus", "\"12\" (minden adatrekordban állandó)");
        addField(f, r, 3, 8, "Tranzakciótípus", "Bankfüggő!");
        addField(f, r, 9, 23, "A tranzakció banki azonosítója");
        // Only '-' is shown as a sign; '+' and a blank both show none.
        const std::string sign = span(r, 24, 24) == "-" ? "-" : "";
        addField(f, r, 24, 39, "A megbízás összege", sign + withoutLeadingZeros(span(r, 25, 37)) + " Ft");
        addField(f, r, 40, 42, "A megbízás devizaneme");
        // Each group is four 35-character lines. The group at 43 covers 43-77, 78-112, 113-147 and
        // 148-182, which is why the next group starts at 183. Blank lines are skipped and the
        // others are numbered 1-4.
        auto addGroup = [&](int from, const char *name) {
            for (int i = 0; i < 4; ++i) {
                const std::string label = std::string(name) + " " + std::to_string(i + 1);
                const std::string_view value = span(r, from + 35 * i, from + 35 * i + 34);
                if (!isBlank(value))
                    f.push_back({label, fromCp1250(value), {}});
            }
        };
        addGroup(43, "A megbízó bankja");
        addGroup(183, "A megbízó neve");
        addField(f, r, 323, 356, "A megbízó számlaszáma");
        addGroup(357, "Közlemény");
        addGroup(497, "A kedvezményezett bankja");
        addGroup(637, "A kedvezményezett neve");
        addField(f, r, 777, 810, "A kedvezményezett számlaszáma");
        addField(f, r, 811, 816, "Bizonylatszám");
        addField(f, r, 817, 824, "Határidő", "Csak határidős inkasszó esetén");
        addField(f, r, 825, 848, "A jóváírás számlaszáma");
        addField(f, r, 849, 851, "A jóváírás devizaneme");
        addField(f, r, 852, 867, "A jóváírás végső összege", forintsOfCents(span(r, 852, 867)) + kFinalAmountRemark);
        addField(f, r, 868, 875, "A jóváírás értéknapja", "ÉÉÉÉHHNN");
        addField(f, r, 876, 899, "A terhelés számlaszáma");
        addField(f, r, 900, 902, "A terhelés devizaneme");
        addField(f, r, 903, 918, "A terhelés végső összege", forintsOfCents(span(r, 903, 918)) + kFinalAmountRemark);
        addField(f, r, 919, 926, "A terhelés értéknapja", "ÉÉÉÉHHNN");
        addField(f, r, 927, 928, "Megbízó országkód", "Üres/nem használt mező");
        addField(f, r, 929, 930, "Kedvezményezett országkód", "Üres/nem használt mező");
        addField(f, r, 931, 933, "Jogcímkód", "Üres/nem használt mező");
        return f;
    }

private:
    bool savingsBank_;
};

}  // namespace

// Two static instances are built on the first call; the flag selects the savings-bank one, which
// refuses known record ids, or the OTP one.
const BankRecordFormat &statementFormat(bool savingsBank)
{
    static const StatementFormat savings(true), otp(false);
    return savingsBank ? static_cast<const BankRecordFormat &>(savings) : otp;
}

}  // namespace kelvos::bankfile
