// Yellow postal cheque records ("Postai sárgacsekk rekord"), 127 characters.
#include "banking/bankfile_detail.h"

#include "platform/text.h"

namespace kelvos::bankfile {
namespace {

// Fixed-width layout of the 127-character cheque records, read by 1-based column positions through
// span. Every record counts as a payment, and a record whose id is already known is refused.
class PostalChequeFormat final : public FixedWidthFormat {
public:
    const char *layoutName() const override { return "Postai sárgacsekk rekord"; }
    // A line with fewer than 10 characters after trimming counts as empty, so blank or nearly
    // blank lines are skipped rather than reported as malformed.
    bool isEmpty(std::string_view record) const override { return trim(record).size() < 10; }
    bool isPaymentRecord(std::string_view) const override { return true; }
    bool refusesKnownRecordId() const override { return true; }

    std::string malformation(std::string_view record) const override
    {
        // The length is measured after trailing blanks are cut. Padding after column 127 is
        // therefore accepted, but a record whose last columns are blank counts as short and is
        // rejected.
        const size_t length = rtrim(record).size();
        if (length != 127)
            return "a sor nem 127 karakter hosszú (" + std::to_string(length) + ")";
        // The amount is the only field checked for digits; every other field is accepted as it
        // stands.
        if (!allDigits(span(record, 62, 70)))
            return "a befizetett összeg (62-70.) nem csak számjegy";
        return {};
    }

    // Only the postal record id (96-111) and the deposit date in its 8-digit-year form (120-127)
    // are filled in. The amount and sub id keep DepositValues' defaults, and the date argument is
    // ignored.
    DepositValues values(std::string_view record, const QDate &) const override
    {
        DepositValues v;
        v.stmRecordId = trim(span(record, 96, 111));
        v.depositDate = STMDATE2C(span(record, 120, 127));
        return v;
    }

    std::vector<RecordField> fields(std::string_view r) const override
    {
        std::vector<RecordField> f;
        addField(f, r, 1, 6, "Feldolgozás kelte", "ÉÉHHNN");
        addField(f, r, 7, 30, "Kedvezményezett számlaszám", "Balra igazítva");
        addField(f, r, 31, 36, "Tételrekord sorszáma");
        // The remark repeats columns 54-59 of the right-aligned payer id after "ID".
        addField(f, r, 37, 60, "Befizető azonosító", "Jobbra ütköztetve: ID" + std::string(span(r, 54, 59)));
        addField(f, r, 61, 61, "Hibajel");
        // The remark shows the amount without padding zeros, e.g. "000012500" becomes "12500 Ft".
        addField(f, r, 62, 70, "Befizetett összeg", withoutLeadingZeros(span(r, 62, 70)) + " Ft");
        addField(f, r, 71, 74, "Felvevő postahivatal azonosítója");
        addField(f, r, 75, 80, "Befizetés kelte", "ÉÉHHNN");
        addField(f, r, 81, 82, "Tranzakciókód");
        addField(f, r, 83, 85, "Gyártó kód");
        addField(f, r, 86, 93, "Bizonylatsorszám");
        addField(f, r, 94, 95, "Output kód", "31 v. 32");
        addField(f, r, 96, 111, "A postai rendszer egyedi belső azonosítója");
        addField(f, r, 112, 119, "Feldolgozás kelte", "ÉÉÉÉHHNN");
        addField(f, r, 120, 127, "Befizetés kelte", "ÉÉÉÉHHNN");
        return f;
    }
};

}  // namespace

// A function-local static is built on the first call, so every caller shares one instance.
const BankRecordFormat &postalChequeFormat()
{
    static const PostalChequeFormat format;
    return format;
}

}  // namespace kelvos::bankfile
