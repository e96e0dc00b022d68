/*
 * Turns a text into Code 39 elements and then into bar positions. code39Elements wraps the text in
 * the start/stop character and appends each character's nine-element pattern from the table, with
 * one narrow gap between characters. code39Bars then walks those elements, alternating bar and
 * gap, and keeps only the bars with their running offsets.
 */
#include "platform/print_code39.h"

#include <string_view>

namespace kelvos::print {

namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";

// Nine elements per character (bar, gap, bar, ... bar), '1' for wide.
constexpr std::string_view kPatterns[] = {
    "000110100", "100100001", "001100001", "101100000", "000110001",  // 0-4
    "100110000", "001110000", "000100101", "100100100", "001100100",  // 5-9
    "100001001", "001001001", "101001000", "000011001", "100011000",  // A-E
    "001011000", "000001101", "100001100", "001001100", "000011100",  // F-J
    "100000011", "001000011", "101000010", "000010011", "100010010",  // K-O
    "001010010", "000000111", "100000110", "001000110", "000010110",  // P-T
    "110000001", "011000001", "111000000", "010010001", "110010000",  // U-Y
    "011010000", "010000101", "110000100", "011000100", "010101000",  // Z - . space $
    "010100010", "010001010", "000101010", "010010100",               // / + % *
};

// The start/stop character is the last one in the alphabet, so this index also selects its pattern
// in the table.
constexpr size_t kStartStop = kAlphabet.size() - 1;

void appendCharacter(std::vector<bool> &elements, size_t index)
{
    // There is no gap before the first character. Each later one gets a narrow gap, which keeps
    // bars and gaps alternating because every pattern starts and ends with a bar.
    if (!elements.empty())
        elements.push_back(false);  // the gap between characters
    for (char c : kPatterns[index])
        elements.push_back(c == '1');
}

}  // namespace

std::vector<bool> code39Elements(const QString &text)
{
    std::vector<bool> elements;
    appendCharacter(elements, kStartStop);
    for (QChar qc : text.toUpper()) {
        const char c = qc.toLatin1();
        // A character outside Latin-1 converts to 0 and is rejected. An empty text still yields
        // start, gap and stop, which is 19 elements.
        const size_t index = c ? kAlphabet.find(c) : std::string_view::npos;
        if (index == std::string_view::npos || index == kStartStop)
            return {};
        appendCharacter(elements, index);
    }
    appendCharacter(elements, kStartStop);
    return elements;
}

std::vector<Bar> code39Bars(const QString &text, double narrow, double ratio)
{
    std::vector<Bar> bars;
    double offset = 0;
    bool isBar = true;
    for (bool wide : code39Elements(text)) {
        const double width = wide ? narrow * ratio : narrow;
        if (isBar)
            bars.push_back({offset, width});
        offset += width;
        isBar = !isBar;
    }
    return bars;
}

}  // namespace kelvos::print
