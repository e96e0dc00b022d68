/*
 * Shared helpers for the fixed-width formats. span cuts 1-based, inclusive column ranges that the
 * digit checks and the detail rows then work on. addField drops blank ranges and converts the rest
 * from Windows-1250, so the detail window receives UTF-8. FixedWidthFormat supplies the same
 * Windows-1250 conversion in both directions to every fixed-width layout.
 */
#include "banking/bankfile_detail.h"

#include "platform/text.h"

namespace kelvos::bankfile {

std::string_view span(std::string_view record, int from, int to)
{
    // Returns an empty view for a range that starts before 1, ends before it starts, or starts
    // past the record. A range running past the end is cut by substr, e.g. span("12345", 4, 9)
    // gives "45".
    if (from < 1 || to < from || size_t(from) > record.size())
        return {};
    return record.substr(size_t(from - 1), size_t(to - from + 1));
}

bool allDigits(std::string_view s)
{
    // An empty string passes. Callers that need at least one digit must check for that themselves,
    // as parseAmount does.
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string withoutLeadingZeros(std::string_view digits)
{
    if (digits.empty())
        return {};
    const size_t first = digits.find_first_not_of('0');
    // "000120" gives "120", and "000" gives "0" rather than an empty string.
    return first == std::string_view::npos ? std::string("0") : std::string(digits.substr(first));
}

void addField(std::vector<RecordField> &fields, std::string_view record, int from, int to, const char *name,
              std::string remark)
{
    const std::string_view value = span(record, from, to);
    // Fields that isBlank rejects produce no row, so the detail list holds only filled fields.
    if (isBlank(value))
        return;
    fields.push_back({name, fromCp1250(value), std::move(remark)});
}

std::string FixedWidthFormat::toUtf8(std::string_view fileForm) const
{
    return fromCp1250(fileForm);
}

std::string FixedWidthFormat::toFileForm(std::string_view utf8) const
{
    return toCp1250(utf8);
}

}  // namespace kelvos::bankfile
