/*
 * Keeps the bank's refusal codes in one function-local table built on first use and answers
 * lookups against it. refusalText scans the table by code, refusalArchiveText handles "NO" itself
 * before falling back to that scan, and isKnownAnswerCode accepts "00" as well as any code that
 * has a text.
 */
#include "banking/refusalcodes.h"

#include <algorithm>

namespace kelvos {

const std::vector<RefusalCode>& refusalCodes()
{
    static const std::vector<RefusalCode> codes = {
        {"02", "02 Nem létezo számlaszám"},
        {"03", "03 Megszunt számlaszám"},
        {"06", "06 Számlaszám nem értelmezheto"},
        {"10", "10 Érvénytelen név"},
        {"50", "50 Fedezethiány"},
        {"51", "51 Nincs felhatalmazás"},
        {"54", "54 Általános visszaküldés"},
        {"65", "65 Összeghatár túllépés"},
        {"99", "99 Egyéb hiba"},
        {"NO", "NO Banktól nem érkezett válasz (Dátum: helyi feldolgozás dátum)"},
    };
    return codes;
}

std::string refusalText(std::string_view code)
{
    const auto& codes = refusalCodes();
    auto it = std::find_if(codes.begin(), codes.end(),
                           [&](const RefusalCode& c) { return c.code == code; });
    // A code not in the table, "00" included, yields an empty string, and isKnownAnswerCode relies
    // on that to tell known codes from unknown ones.
    return it == codes.end() ? std::string() : it->text;
}

std::string refusalArchiveText(std::string_view code)
{
    if (code == "NO")
        return "NO Banktól nem érkezett válasz";
    return refusalText(code);
}

bool isKnownAnswerCode(std::string_view code)
{
    return code == "00" || !refusalText(code).empty();
}

}  // namespace kelvos
