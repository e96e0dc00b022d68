#pragma once
// The codes with which a bank answers a direct-debit collection item
// (positions 27-28 of the answer record), and the texts shown and stored
// for them. "00" is a completed collection and has no refusal text.

#include <string>
#include <string_view>
#include <vector>

namespace kelvos {

struct RefusalCode {
    std::string code;  // two characters, e.g. "50" or "NO"
    std::string text;  // what the deposit window shows and the event log stores
};

// Every refusal code, in the order of the bank's table ("02" ... "99", "NO").
const std::vector<RefusalCode>& refusalCodes();

// The text of a refusal code; empty when the code is not in the table
// (and for "00", which is not a refusal).
std::string refusalText(std::string_view code);

// The shorter text the archive view shows: the same as refusalText except
// for "NO", whose note on the local processing date is left off.
std::string refusalArchiveText(std::string_view code);

// True for a two-character code the bank may send: "00" or a refusal code.
bool isKnownAnswerCode(std::string_view code);

}  // namespace kelvos
