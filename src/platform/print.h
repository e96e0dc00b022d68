#pragma once
// The page model every print of the program is built on: A4 pages holding
// texts, lines, rectangles, pictures and Code 39 barcodes, all placed in
// millimetres from the top-left corner of the page.
//
// Positions are given the way the layouts are written: row (millimetres from
// the top) first, then column (millimetres from the left). The row of a text
// is the top of its line; its column is the left edge, the right edge or the
// centre, as the alignment says.
//
// The same model goes to a PDF file (print_pdf.h), to a printer or an
// on-screen preview (print_qt.h); print_printers.h picks the output by name.

#include <QString>
#include <string>
#include <variant>
#include <vector>

namespace kelvos::print {

constexpr double kPageWidthMm = 210.0;
constexpr double kPageHeightMm = 297.0;

enum class Align { Left, Right, Center };

// A font as the layouts name it. "Arial" prints as Liberation Sans, fixed-pitch
// names ("Courier New", ...) as DejaVu Sans Mono, anything else as Liberation Sans.
struct Font {
    QString name = QStringLiteral("Arial");
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Shorthands for the usual cases: font(7), font(9, true), font(8, true, true).
Font font(double size, bool bold = false, bool italic = false);

struct Text {
    double row, col;
    QString text;
    Font font;
    Align align = Align::Left;
};

struct Line {
    double row1, col1, row2, col2;
    double width = 0.1;  // millimetres
};

struct Rect {
    double row, col, height, width;
    bool filled = false;
    double lineWidth = 0.1;  // millimetres, for the outline of an unfilled rectangle
};

// A picture file (PNG, JPEG, or anything Qt reads) scaled into the box.
// A file that does not exist is skipped.
struct Image {
    double row, col, height, width;
    QString path;
};

// A Code 39 barcode of `text` drawn as bars; the start and stop characters
// are added. `narrow` is the width of a narrow bar or gap, a wide one is
// `ratio` times as wide.
struct Barcode {
    double row, col, height;
    QString text;
    double narrow = 0.254;  // 10 mil, what common scanners read reliably
    double ratio = 2.5;
};

using Item = std::variant<Text, Line, Rect, Image, Barcode>;

struct Page {
    std::vector<Item> items;
};

// Metadata of a PDF file (empty fields are left out).
struct DocumentInfo {
    QString title, subject, author, creator, keywords;
};

class Document {
public:
    explicit Document(QString jobName = QStringLiteral("Kelvos"));

    const QString &jobName() const { return jobName_; }
    DocumentInfo info;

    // Starts a new page and makes it the current one.
    Page &newPage();
    // The current page (a first page is started when there is none).
    Page &page();
    const std::vector<Page> &pages() const { return pages_; }
    int pageCount() const { return int(pages_.size()); }

    void text(double row, double col, const QString &text, const Font &font = Font(), Align align = Align::Left);
    void text(double row, double col, const std::string &utf8, const Font &font = Font(), Align align = Align::Left);
    void text(double row, double col, const char *utf8, const Font &font = Font(), Align align = Align::Left);
    void line(double row1, double col1, double row2, double col2, double width = 0.1);
    // A horizontal rule at `row` from `col1` to `col2`.
    void rule(double row, double col1, double col2, double width = 0.1);
    void rect(double row, double col, double height, double width, bool filled = false, double lineWidth = 0.1);
    void image(double row, double col, double height, double width, const QString &path);
    void barcode(double row, double col, double height, const QString &text, double narrow = Barcode().narrow,
                 double ratio = Barcode().ratio);

private:
    QString jobName_;
    std::vector<Page> pages_;
};

}  // namespace kelvos::print
