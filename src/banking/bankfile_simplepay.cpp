// Card payment exports of SimplePay ("SimplePay fizetés rekord"): UTF-8, fields separated by ";".
#include "banking/bankfile_detail.h"

#include "platform/text.h"

#include <QStringDecoder>
#include <array>

namespace kelvos::bankfile {
namespace {

// Labels for the first 18 columns, in column order. Columns beyond these are not shown in the
// detail list.
const std::array<const char *, 18> kFieldNames = {
    "Tranzakció státusza", "Fizetés típusa", "SimplePay tranzakció ID", "Kereskedői tranzakció ID",
    "Tranzakció dátuma", "Teljesítés dátuma", "Devizanem", "Tranzakciós jutalék", "Bankközi jutalék",
    "Kártyatársasági díj", "Kereskedői díj", "Tranzakció összege", "Jutalékkal csökkentett összeg", "Partner",
    "Fiók név", "Fiók URL", "Vásárló", "E-mail cím"};

// Splits at every ';' with no quote handling, and the result always has at least one element. For
// example, "a;;b" gives ["a", "", "b"], and a trailing ';' adds an empty last field.
std::vector<std::string> splitFields(std::string_view record)
{
    std::vector<std::string> fields;
    size_t from = 0;
    while (true) {
        const size_t semi = record.find(';', from);
        fields.emplace_back(record.substr(from, semi == std::string_view::npos ? std::string_view::npos : semi - from));
        if (semi == std::string_view::npos)
            return fields;
        from = semi + 1;
    }
}

// A field without the ="..." markers (its quotes arrive as "#").
std::string cleanField(std::string_view field)
{
    // Removes every "=#" and then every remaining '#', so "=#12345#" becomes "12345". A '#' inside
    // ordinary text is lost as well.
    std::string s(field);
    for (size_t at; (at = s.find("=#")) != std::string::npos;)
        s.erase(at, 2);
    std::erase(s, '#');
    return s;
}

std::string fieldAt(const std::vector<std::string> &fields, size_t number)
{
    // Field numbers start at 1; a number past the last field gives "".
    return number <= fields.size() ? cleanField(fields[number - 1]) : std::string();
}

bool validUtf8(std::string_view text)
{
    // The decoder's error flag after one pass over the whole text reports any invalid sequence.
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    return !decoder.hasError();
}

// The amount with blanks (also non-breaking ones) removed and at most one
// decimal comma or point; false when it is not such a number.
bool parseAmount(std::string_view text, double &amount)
{
    std::string s;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Blanks are dropped anywhere in the number, so "12 500" is read as 12500.
        if (c == ' ' || c == '\t')
            continue;
        // The non-breaking blanks are skipped as whole multi-byte sequences by advancing past
        // their continuation bytes, so no stray byte reaches the digit checks.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
            ++i;
            continue;
        }
        if (c == 0xE2 && text.substr(i, 3) == "\xE2\x80\xAF") {
            i += 2;
            continue;
        }
        // A comma becomes a point, so "1 234,50" turns into "1234.50" and then 1234.5.
        s += char(c == ',' ? '.' : c);
    }
    // Only a leading minus is allowed; a plus sign fails the digit check.
    const size_t start = !s.empty() && s[0] == '-' ? 1 : 0;
    const std::string_view body = std::string_view(s).substr(start);
    const size_t point = body.find('.');
    const std::string_view whole = body.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
    // Rejects an empty whole part (",5"), a second separator ("1.2.3" leaves "2.3" as decimals)
    // and a trailing separator ("12.").
    if (whole.empty() || !allDigits(whole) || !allDigits(decimals) || (point != std::string_view::npos && decimals.empty()))
        return false;
    amount = std::stod(s);
    return true;
}

// The first ten characters as YYYY-MM-DD ("" when they are not a valid date).
std::string paymentDate(std::string_view field)
{
    const std::string_view d = field.substr(0, 10);
    // The separators at index 4 and index 7 must be the same and be one of '-', '.' or '/'. For
    // example, "2024.03.15 10:22" passes "20240315" on. The digits are not checked here.
    if (d.size() != 10 || d[4] != d[7] || (d[4] != '-' && d[4] != '.' && d[4] != '/'))
        return {};
    return STMDATE2C(std::string(d.substr(0, 4)) + std::string(d.substr(5, 2)) + std::string(d.substr(8, 2)));
}

class CardPaymentFormat final : public BankRecordFormat {
public:
    const char *layoutName() const override { return "SimplePay fizetés rekord"; }
    std::string toUtf8(std::string_view fileForm) const override { return std::string(fileForm); }
    std::string toFileForm(std::string_view utf8) const override { return std::string(utf8); }
    // No line is treated as empty.
    bool isEmpty(std::string_view) const override { return false; }
    bool refusesKnownRecordId() const override { return true; }

    bool isPaymentRecord(std::string_view record) const override
    {
        // The 9-character prefix test is a quick filter before splitting. The first field must
        // then be exactly "COMPLETED", so "COMPLETED_X" fails. Fields are not cleaned here, so a
        // quoted "=#COMPLETED#" fails too.
        return record.substr(0, 9) == "COMPLETED" && splitFields(record)[0] == "COMPLETED";
    }

    // Checks run in order, and the first failure is reported.
    std::string malformation(std::string_view record) const override
    {
        if (!validUtf8(record))
            return "a sor nem érvényes UTF-8 szöveg";
        const std::vector<std::string> f = splitFields(record);
        if (f.size() < 13)
            return "a sorban 13-nál kevesebb mező van (" + std::to_string(f.size()) + ")";
        if (paymentDate(fieldAt(f, 5)).empty())
            return "a tranzakció dátuma (5. mező) nem érvényes dátum";
        double amount = 0;
        if (!parseAmount(fieldAt(f, 12), amount))
            return "a tranzakció összege (12. mező) nem szám: " + fieldAt(f, 12);
        return {};
    }

    DepositValues values(std::string_view record, const QDate &) const override
    {
        const std::vector<std::string> f = splitFields(record);
        DepositValues v;
        v.stmRecordId = trim(fieldAt(f, 3));
        const std::string merchantId = fieldAt(f, 4);
        // The sub id is characters 5-10 of the merchant id when that id has at least 10 characters
        // and those 6 are digits; otherwise it is 0. For example, "ABCD001234-77" gives "001234",
        // which becomes 1234.
        const std::string digits = merchantId.size() >= 10 ? merchantId.substr(4, 6) : std::string();
        v.subId = !digits.empty() && allDigits(digits) ? std::stoll(digits) : 0;
        // The parse result is ignored; on a bad amount v.amount keeps its previous value.
        parseAmount(fieldAt(f, 12), v.amount);
        v.depositDate = paymentDate(fieldAt(f, 5));
        // The whole raw line is kept alongside the extracted values.
        v.csvRecord = std::string(record);
        return v;
    }

    std::vector<RecordField> fields(std::string_view record) const override
    {
        const std::vector<std::string> f = splitFields(record);
        std::vector<RecordField> out;
        // Stops at the shorter of the split fields and the labels.
        for (size_t i = 0; i < f.size() && i < kFieldNames.size(); ++i) {
            const std::string value = cleanField(f[i]);
            if (isBlank(value))
                continue;
            std::string remark;
            // Indices start at 0. The remarks mark fields 3, 4, 5 and 12, the columns that
            // values() reads.
            if (i == 2)
                remark = "<- SimplePay ID";
            else if (i == 3)
                remark = "<- IDS ügyfélszám és a rekord ID \"-\" jellel";
            else if (i == 4)
                remark = "<- befizetés időpontja";
            else if (i == 11)
                remark = "<- a befizetett összeg";
            out.push_back({kFieldNames[i], value, remark});
        }
        return out;
    }
};

}  // namespace

const BankRecordFormat &cardPaymentFormat()
{
    static const CardPaymentFormat format;
    return format;
}

}  // namespace kelvos::bankfile
