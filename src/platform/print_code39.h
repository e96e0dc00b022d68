#pragma once
// Code 39 barcodes drawn as bars, so that no barcode font is needed.

#include <QString>
#include <vector>

namespace kelvos::print {

// The elements of "*" + text + "*": bar, gap, bar, ... alternately, starting
// and ending with a bar; true marks a wide element. Characters are separated
// by one narrow gap. Lower-case letters are encoded as upper case. Empty when
// the text holds a character Code 39 cannot encode (or a "*").
std::vector<bool> code39Elements(const QString &text);

struct Bar {
    double offset;  // millimetres from the left edge of the barcode
    double width;
};

// The bars of the barcode with narrow elements `narrow` mm wide and wide ones
// `ratio` times as wide.
std::vector<Bar> code39Bars(const QString &text, double narrow, double ratio);

}  // namespace kelvos::print
