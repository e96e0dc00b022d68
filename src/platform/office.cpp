/*
 * Writes a table of strings into an xlsx workbook with libxlsxwriter, and opens finished documents
 * through a replaceable function pointer. writeXlsx makes one sheet and writes the cells row by
 * row. Each cell goes out as a number or a string according to isPlainNumber, and Fills gives
 * cells of the same colour one shared format. It then sets column widths and the selection and
 * closes the workbook. Any error deletes the file.
 */
#include "platform/office.h"

#include "platform/os.h"

#include <QFile>
#include <QRegularExpression>
#include <xlsxwriter.h>

#include <algorithm>
#include <map>

namespace kelvos::office {

namespace {

// Null means openDocument falls back to openWithAssociatedProgram.
Opener g_opener = nullptr;

constexpr int kMaxCellLength = 32767;  // what a spreadsheet cell holds
constexpr double kMaxColumnWidth = 100;

bool isPlainNumber(const QString &text)
{
    // The integer part is 0 or up to 15 digits with no leading zero, and an optional fraction has
    // up to six digits ending in a nonzero digit. "12" and "-3.5" match, while "007", "1.50", "1."
    // and "1e3" stay text.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]{0,5}[1-9])?$"));
    return number.match(text).hasMatch();
}

double fittedWidth(const Table &rows, size_t column)
{
    qsizetype longest = 0;
    for (const auto &row : rows)
        if (column < row.size())
            longest = std::max(longest, row[column].size());
    // The width is the longest text length times 1.1 plus 2, capped at 100: 20 characters give 24,
    // and 100 characters give 100 instead of 112.
    return std::min(kMaxColumnWidth, double(longest) * 1.1 + 2);
}

// Rows may differ in length, so the widest row sets the column count.
size_t columnCount(const Table &rows)
{
    size_t count = 0;
    for (const auto &row : rows)
        count = std::max(count, row.size());
    return count;
}

lxw_error writeCell(lxw_worksheet *sheet, size_t row, size_t col, const QString &text, bool allText,
                    lxw_format *format)
{
    if (!allText && isPlainNumber(text))
        return worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), text.toDouble(), format);
    // Truncation counts UTF-16 units before the text is converted to UTF-8.
    const QByteArray utf8 = text.left(kMaxCellLength).toUtf8();
    return worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), format);
}

// One solid-fill format per background colour, made when first needed.
class Fills {
public:
    // Holds background by reference, so the options must outlive this object, as they do inside
    // writeXlsx.
    Fills(lxw_workbook *book, const std::vector<std::vector<QColor>> &background) : book_(book), background_(background) {}

    lxw_format *at(size_t row, size_t col)
    {
        if (row >= background_.size() || col >= background_[row].size() || !background_[row][col].isValid())
            return nullptr;
        // Alpha is masked off, so colours that differ only in transparency share one format, which
        // the workbook owns.
        const QRgb rgb = background_[row][col].rgb() & 0xFFFFFF;
        auto found = formats_.find(rgb);
        if (found != formats_.end())
            return found->second;
        lxw_format *format = workbook_add_format(book_);
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, rgb);
        formats_.emplace(rgb, format);
        return format;
    }

private:
    lxw_workbook *book_;
    const std::vector<std::vector<QColor>> &background_;
    std::map<QRgb, lxw_format *> formats_;
};

}  // namespace

void setOpener(Opener opener)
{
    g_opener = opener;
}

bool openDocument(const QString &path)
{
    return g_opener ? g_opener(path) : openWithAssociatedProgram(path);
}

bool writeXlsx(const QString &path, const Table &rows, const XlsxOptions &options, QString *error)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    lxw_worksheet *sheet = book ? workbook_add_worksheet(book, nullptr) : nullptr;
    if (!sheet) {
        if (book)
            workbook_close(book);
        if (error)
            *error = QStringLiteral("A munkafüzet nem hozható létre: ") + path;
        return false;
    }
    QByteArray title = options.title.toUtf8();
    lxw_doc_properties properties{};
    properties.title = title.data();
    // Document properties are set only when a title is given.
    if (!options.title.isEmpty())
        workbook_set_properties(book, &properties);

    Fills fills(book, options.background);
    lxw_error status = LXW_NO_ERROR;
    // Writing stops at the first failing cell, but widths and close still run. A close error is
    // reported only when no earlier error occurred.
    for (size_t r = 0; r < rows.size() && status == LXW_NO_ERROR; ++r)
        for (size_t c = 0; c < rows[r].size() && status == LXW_NO_ERROR; ++c)
            status = writeCell(sheet, r, c, rows[r][c], options.allText, fills.at(r, c));

    const size_t columns = columnCount(rows);
    for (size_t c = 0; c < columns; ++c) {
        const bool fit = options.fitAll
                         || std::find(options.fittedColumns.begin(), options.fittedColumns.end(), int(c))
                                != options.fittedColumns.end();
        if (fit)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), fittedWidth(rows, c), nullptr);
    }
    worksheet_set_selection(sheet, 0, 0, 0, 0);

    const lxw_error closed = workbook_close(book);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status == LXW_NO_ERROR)
        return true;
    QFile::remove(path);
    if (error)
        *error = QString::fromUtf8(lxw_strerror(status)) + QStringLiteral(": ") + path;
    return false;
}

}  // namespace kelvos::office
