#pragma once
// Spreadsheet files and handing finished documents to the user's office
// programs: xlsx written with libxlsxwriter, opened with the desktop's
// associated program.

#include <QColor>
#include <QString>
#include <vector>

namespace kelvos::office {

// Opens a finished document for the user. The opener can be replaced (tests
// record the path instead of starting a program); nullptr restores the
// desktop's associated program.
using Opener = bool (*)(const QString &path);
void setOpener(Opener opener);
bool openDocument(const QString &path);

using Table = std::vector<std::vector<QString>>;

struct XlsxOptions {
    // Every cell as text; otherwise a cell that reads back unchanged as a
    // number ("12", "-3.5", not "007" or "1 000") is written as a number.
    bool allText = false;
    // Every column's width fitted to its longest text; otherwise only the
    // widths of fittedColumns (0-based).
    bool fitAll = true;
    std::vector<int> fittedColumns;
    QString title;  // document title property
    // Cell background colours, laid out like the rows; a missing or invalid
    // colour leaves the cell unfilled.
    std::vector<std::vector<QColor>> background;
};

// Writes the table into one sheet of a new .xlsx file, row by row from A1,
// with A1 selected. false with the reason in `error` when the file cannot be
// made; no partial file is left then.
bool writeXlsx(const QString &path, const Table &rows, const XlsxOptions &options = {}, QString *error = nullptr);

}  // namespace kelvos::office
