#pragma once
// Shared by the record format units: byte ranges of fixed-width records and
// the factories of the formats.

#include "banking/bankfile.h"

#include <string>
#include <string_view>

namespace kelvos::bankfile {

// Bytes `from` to `to` (positions from 1, both included), cut at the record's end.
std::string_view span(std::string_view record, int from, int to);
bool allDigits(std::string_view s);
// Digits without their leading zeros ("0" when all are zeros, "" when empty).
std::string withoutLeadingZeros(std::string_view digits);
// A fixed-width field for the detail window: name, raw value, remark.
void addField(std::vector<RecordField> &fields, std::string_view record, int from, int to, const char *name,
              std::string remark = {});

// Windows-1250 fixed-width records: UTF-8 conversion both ways.
class FixedWidthFormat : public BankRecordFormat {
public:
    std::string toUtf8(std::string_view fileForm) const override;
    std::string toFileForm(std::string_view utf8) const override;
};

const BankRecordFormat &statementFormat(bool savingsBank);
const BankRecordFormat &directDebitAnswerFormat();
const BankRecordFormat &postalChequeFormat();
const BankRecordFormat &cardPaymentFormat();

}  // namespace kelvos::bankfile
