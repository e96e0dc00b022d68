/*
 * Records a printable document as pages of drawing items in row and column coordinates, and does
 * no rendering itself. Each drawing method appends a Text, Line, Rect, Image or Barcode item to
 * the current page. The current page is the last one, and one is created on demand if none exists
 * yet. newPage starts a fresh page for the items that follow.
 */
#include "platform/print.h"

#include <utility>

namespace kelvos::print {

Font font(double size, bool bold, bool italic)
{
    Font f;
    f.size = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}

Document::Document(QString jobName)
    : jobName_(std::move(jobName))
{
}

Page &Document::newPage()
{
    pages_.emplace_back();
    return pages_.back();
}

Page &Document::page()
{
    // Makes the first page lazily, so drawing before any newPage call still lands on a page.
    return pages_.empty() ? newPage() : pages_.back();
}

void Document::text(double row, double col, const QString &text, const Font &font, Align align)
{
    page().items.emplace_back(Text{row, col, text, font, align});
}

void Document::text(double row, double col, const std::string &utf8, const Font &font, Align align)
{
    // The std::string is taken as UTF-8, the same as the const char* overload.
    text(row, col, QString::fromStdString(utf8), font, align);
}

void Document::text(double row, double col, const char *utf8, const Font &font, Align align)
{
    text(row, col, QString::fromUtf8(utf8), font, align);
}

void Document::line(double row1, double col1, double row2, double col2, double width)
{
    page().items.emplace_back(Line{row1, col1, row2, col2, width});
}

// A horizontal line at one row, from col1 to col2.
void Document::rule(double row, double col1, double col2, double width)
{
    line(row, col1, row, col2, width);
}

void Document::rect(double row, double col, double height, double width, bool filled, double lineWidth)
{
    page().items.emplace_back(Rect{row, col, height, width, filled, lineWidth});
}

void Document::image(double row, double col, double height, double width, const QString &path)
{
    page().items.emplace_back(Image{row, col, height, width, path});
}

void Document::barcode(double row, double col, double height, const QString &text, double narrow, double ratio)
{
    page().items.emplace_back(Barcode{row, col, height, text, narrow, ratio});
}

}  // namespace kelvos::print
