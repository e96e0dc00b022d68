/*
 * Turns a QTableWidget, found by object name under a window, into a paged print document or an
 * .xlsx file. gridWithRows looks the grid up and stops early when it is missing or has no rows.
 * gridCells and gridHeaders copy its text out, and gridPrintDocument lays that text out in
 * millimetres using the column starts from columnStarts. GRID_NYOMTAT asks for a printer through
 * choosePrinter, prints, and reports through announcePrint. The two export functions write to a
 * unique path in the Export folder, open the file and announce it.
 */
#include "data/gridprint.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/paths.h"
#include "platform/print_fonts.h"
#include "platform/print_printers.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace kelvos {

namespace {

// Grid print layout, millimetres.
constexpr double kLeft = 20, kRight = 200, kCentre = 105;
// The first data row sits just below the header rule drawn at 33 mm. Each row moves down by
// kRowStep until a row has been printed below kLastRow.
constexpr double kFirstRow = 35, kRowStep = 5, kLastRow = 280;
constexpr double kColumnGap = 5;
constexpr double kGridFontSize = 7;

QTableWidget *findGrid(QWidget *window, const QString &grid)
{
    // A null window gives null, the same as a window without a grid of that name. findChild also
    // searches grandchildren.
    return window ? window->findChild<QTableWidget *>(grid) : nullptr;
}

// Each column starts after the widest printed text of the previous one.
std::vector<double> columnStarts(const QStringList &headers, const office::Table &rows)
{
    const print::Font cellFont = print::font(kGridFontSize);
    // There is one slot per header. widen ignores any cell whose column has no header, so such
    // cells never widen a column.
    std::vector<double> widest(size_t(headers.size()), 0.0);
    auto widen = [&](size_t c, const QString &text) {
        if (c < widest.size())
            widest[c] = std::max(widest[c], print::textWidthMm(text, cellFont));
    };
    for (qsizetype c = 0; c < headers.size(); ++c)
        widen(size_t(c), headers[c]);
    for (const auto &row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widen(c, row[c]);
    std::vector<double> starts;
    double col = kLeft;
    // Example: widest texts of 30 mm and 12 mm give starts at 20 and 55 (20 + 30 + 5). A third
    // column would start at 72.
    for (double width : widest) {
        starts.push_back(col);
        col += width + kColumnGap;
    }
    return starts;
}

// A grid to print or export: none when it has no rows, which is said.
const QTableWidget *gridWithRows(QWidget *window, const QString &grid)
{
    const QTableWidget *table = findGrid(window, grid);
    // Only a grid that exists but is empty shows kNoData. A grid that cannot be found returns null
    // silently.
    if (table && table->rowCount() == 0) {
        ui::MSGBOX(kNoData, QStringLiteral("Üzenet"));
        return nullptr;
    }
    return table;
}

QString exportFolder()
{
    // The folder is prepared before it is returned, so writeXlsx gets a folder to write into.
    const QString folder = homePath("Export");
    ensureFolder(folder);
    return folder;
}

}  // namespace

void announceWrittenFile(const QString &path)
{
    ui::MSGBOX(QStringLiteral("A fájl elkészült: ") + QDir::toNativeSeparators(path), QStringLiteral("Üzenet"));
}

void announcePrint(const print::PrintResult &result)
{
    // An error is shown in place of any file message. A successful print to a real printer has an
    // empty pdfPath and shows nothing.
    if (!result.ok)
        ui::MSGBOX(result.error, QStringLiteral("Hiba"), ui::Icon::Error);
    else if (!result.pdfPath.isEmpty())
        announceWrittenFile(result.pdfPath);
}

PrinterChoice NYOMTATOVAL()
{
    PrinterChoice choice;
    choice.printers = print::printerNames();
    // The comparison ignores case, so "alpha" sorts before "Beta".
    std::sort(choice.printers.begin(), choice.printers.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    choice.defaultPrinter = print::defaultPrinterName();
    // indexOf gives -1 for a default that is not in the list, which becomes 0. A default at index
    // 2 becomes position 3.
    choice.defaultPosition = int(choice.printers.indexOf(choice.defaultPrinter)) + 1;
    return choice;
}

double PRINTLEN(const std::string &text, double size, const QString &font)
{
    print::Font f;
    f.name = font;
    f.size = size;
    // The width is rounded to hundredths, e.g. 12.3456 → 1234.56 → 1235 → 12.35.
    return std::round(print::textWidthMm(QString::fromStdString(text), f) * 100) / 100;
}

QString choosePrinter()
{
    const PrinterChoice choice = NYOMTATOVAL();
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("NyomtatoValaszto"));
    dialog.setWindowTitle(QStringLiteral("Nyomtató választás"));
    auto *layout = new QFormLayout(&dialog);
    auto *printers = new QComboBox(&dialog);
    printers->setObjectName(QStringLiteral("Nyomtval"));
    printers->addItems(choice.printers);
    // When the default is absent, defaultPosition is 0 and the index becomes -1, so the combo
    // starts with nothing selected.
    printers->setCurrentIndex(choice.defaultPosition - 1);
    layout->addRow(QStringLiteral("Nyomtató"), printers);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Mégsem"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    // A rejected dialog returns an empty string. Callers treat an empty string as a cancel.
    if (ui::EXEC(dialog) != QDialog::Accepted)
        return {};
    return printers->currentText();
}

office::Table gridCells(const QTableWidget &grid)
{
    // All rows are sized up front. A missing item becomes an empty string, so every row has
    // exactly columnCount entries.
    office::Table rows(size_t(grid.rowCount()));
    for (int r = 0; r < grid.rowCount(); ++r) {
        rows[size_t(r)].reserve(size_t(grid.columnCount()));
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QTableWidgetItem *cell = grid.item(r, c);
            rows[size_t(r)].push_back(cell ? cell->text() : QString());
        }
    }
    return rows;
}

QStringList gridHeaders(const QTableWidget &grid)
{
    QStringList headers;
    for (int c = 0; c < grid.columnCount(); ++c)
        headers << grid.model()->headerData(c, Qt::Horizontal).toString();
    return headers;
}

print::Document gridPrintDocument(const QString &title, const QStringList &headers, const office::Table &rows)
{
    using print::Align;
    using print::font;
    print::Document doc(title);
    const std::vector<double> starts = columnStarts(headers, rows);
    const QString printedAt = QString::fromStdString(DATETIME());
    int pageNumber = 0;
    // Each call starts a new page. It prints the program name and the page number at 20 mm, the
    // title and print time at 25 mm, and the column titles at 30 mm, then draws a rule at 33 mm.
    auto header = [&] {
        doc.newPage();
        ++pageNumber;
        doc.text(20, kLeft, G.PROGNEV);
        doc.text(20, kRight, QString::number(pageNumber) + QStringLiteral(". Oldal"), print::Font(), Align::Right);
        doc.text(25, kCentre, title, font(10, true), Align::Center);
        doc.text(25, kRight, printedAt, font(kGridFontSize), Align::Right);
        for (size_t c = 0; c < starts.size(); ++c)
            doc.text(30, starts[c], headers[qsizetype(c)], font(kGridFontSize));
        doc.rule(33, kLeft, kRight);
    };

    header();
    double row = kFirstRow;
    for (const auto &cells : rows) {
        // Cells beyond the header count have no start and are not printed.
        for (size_t c = 0; c < cells.size() && c < starts.size(); ++c)
            doc.text(row, starts[c], cells[c], font(kGridFontSize));
        // The row is printed before the check, so the first row below 280 mm stays on the current
        // page. Rows fall at 35, 40 … 280, 285, which gives 51 rows on a page before the next
        // header.
        if (row > kLastRow) {
            header();
            row = kFirstRow;
        } else {
            row += kRowStep;
        }
    }
    // The closing rule goes at the next free row position. The item count is printed 2 mm below
    // it, formatted with G.FTPIC.
    doc.rule(row, kLeft, kRight);
    const std::string count = PICTURE(double(rows.size()), G.FTPIC.toStdString());
    doc.text(row + 2, kLeft, QStringLiteral("Tételszám: ") + QString::fromStdString(count));
    return doc;
}

QString GRID_NYOMTAT(const QString &title, QWidget *window, const QString &grid)
{
    // The grid is checked first, so an empty grid never opens the printer dialog.
    const QTableWidget *table = gridWithRows(window, grid);
    if (!table)
        return {};
    const QString printer = choosePrinter();
    if (printer.isEmpty())
        return {};
    const print::Document doc = gridPrintDocument(title, gridHeaders(*table), gridCells(*table));
    const print::PrintResult result = print::printDocument(doc, printer);
    announcePrint(result);
    // The PDF path is empty unless the print went to the PDF pseudo-printer.
    return result.pdfPath;
}

QString GRID_TOEXCEL(QWidget *window, const QString &grid, const QString &title)
{
    const QTableWidget *table = gridWithRows(window, grid);
    if (!table)
        return {};
    // The file is named after the title, or after the grid's object name when no title is given.
    const QString path = print::uniqueFilePath(exportFolder(), title.isEmpty() ? grid : title, QStringLiteral(".xlsx"));
    office::XlsxOptions options;
    options.title = title;
    QString error;
    // When writing fails, the error text is shown and no path is returned.
    if (!office::writeXlsx(path, gridCells(*table), options, &error)) {
        ui::MSGBOX(error, QStringLiteral("Hiba"), ui::Icon::Error);
        return {};
    }
    // A file that cannot be opened is still announced and returned, because it has been written.
    if (!office::openDocument(path))
        ui::MSGBOX(QStringLiteral("A táblázat nem nyitható meg: ") + path, QStringLiteral("Hiba"), ui::Icon::Error);
    announceWrittenFile(path);
    return path;
}

QString GRID_TOOPENOFFICE(QWidget *window, const QString &grid)
{
    const QTableWidget *table = gridWithRows(window, grid);
    // Short-circuiting means the confirmation question is asked only for a grid that exists and
    // has rows.
    if (!table || !ui::QUESTION(QStringLiteral("Indulhat az exportálás?")))
        return {};
    // This export names the file after the grid only, with no title.
    const QString path = print::uniqueFilePath(exportFolder(), grid, QStringLiteral(".xlsx"));
    office::XlsxOptions options;
    options.allText = true;
    options.fitAll = false;
    options.fittedColumns = {1};
    if (!office::writeXlsx(path, gridCells(*table), options)) {
        ui::MSGBOX(QStringLiteral("Hiba történt!"));
        return {};
    }
    if (!office::openDocument(path))
        ui::MSGBOX(QStringLiteral("OpenOffice Calc nincs telepítve"), QStringLiteral("Hiba"), ui::Icon::Error);
    announceWrittenFile(path);
    return path;
}

}  // namespace kelvos
