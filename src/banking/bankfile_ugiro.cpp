// Direct-debit answer records ("UGIRO rekord"): the bank's answer to a collection file.
#include "banking/bankfile_detail.h"

#include "platform/text.h"

namespace kelvos::bankfile {
namespace {

// Reads the bank's answer records for a direct-debit collection file. Only records whose columns
// 1-2 hold "02" carry payments. The column pairs used here follow the field table below, for
// example 9-18 for the amount.
class DirectDebitAnswerFormat final : public FixedWidthFormat {
public:
    const char *layoutName() const override { return "UGIRO rekord"; }
    // No record counts as empty, so every record goes on to the payment-record test.
    bool isEmpty(std::string_view) const override { return false; }
    bool isPaymentRecord(std::string_view record) const override { return span(record, 1, 2) == "02"; }

    // Returns an empty string when the record passes. Only the 110-character minimum length and
    // the digit-only amount are checked here.
    std::string malformation(std::string_view record) const override
    {
        if (record.size() < 110)
            return "a \"02\" tétel rövidebb 110 karakternél (" + std::to_string(record.size()) + ")";
        if (!allDigits(span(record, 9, 18)))
            return "az összeg (9-18.) nem csak számjegy";
        return {};
    }

    DepositValues values(std::string_view record, const QDate &importDay) const override
    {
        DepositValues v;
        // The amount is read from digits 9-18 as a plain number. For example, "0000012500" gives
        // 12500.
        v.amount = std::stod(std::string(span(record, 9, 18)));
        const std::string_view debited = span(record, 37, 44);
        // The debit date is blank unless the answer is "00", so other answers take the import day
        // as yyyy-MM-dd. A filled date goes through STMDATE2C.
        v.depositDate = isBlank(debited) ? importDay.toString("yyyy-MM-dd").toStdString() : STMDATE2C(debited);
        return v;
    }

    std::vector<RecordField> fields(std::string_view r) const override
    {
        std::vector<RecordField> f;
        addField(f, r, 1, 2, "Tétel típus");
        addField(f, r, 3, 8, "Tételsorszám");
        // The shown amount drops its leading zeros. For example, "0000012500" shows as "12500 Ft".
        addField(f, r, 9, 18, "Összeg",
                 withoutLeadingZeros(span(r, 9, 18)) + " Ft - Megegyezik az eredeti tétel T213 mezőjének értékével");
        addField(f, r, 19, 26, "Az eredeti tétel feldolgozási dátuma", "ÉÉÉÉHHNN");
        addField(f, r, 27, 28, "A tételre vonatkozó, címzett bank általi visszajelzés-információ",
                 "00 - Teljesített beszedés, vv-Visszautasítás oka, NO - nem érkezett válasz");
        addField(f, r, 29, 36, "A válasz feldolgozási dátuma", "ÉÉÉÉHHNN - \"NO\" válasz esetén üres");
        addField(f, r, 37, 44, "Ügyfélszámla terhelési dátuma", "ÉÉÉÉHHNN - csak \"00\" (teljesített) esetén");
        addField(f, r, 45, 73, "A válasz hivatkozási dátuma");
        addField(f, r, 74, 102, "Az eredeti BZSR hivatkozási kód");
        addField(f, r, 103, 126, "Ügyfélazonosító", "\"ID\" + hatjegyű előfizetőszám");
        return f;
    }
};

}  // namespace

const BankRecordFormat &directDebitAnswerFormat()
{
    // A function-local static gives one shared instance, built on the first call and thread-safe
    // to initialise since C++11.
    static const DirectDebitAnswerFormat format;
    return format;
}

}  // namespace kelvos::bankfile
