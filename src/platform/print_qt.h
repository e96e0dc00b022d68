#pragma once
// The printer renderer of the page model: QPainter on a QPrinter, with the
// same font files and widths as the PDF renderer. It serves real printers,
// the on-screen preview and QPrinter's own PDF output.

#include "platform/print.h"

class QPainter;
class QPrinter;

namespace kelvos::print {

// Sets the printer up for the model: A4 portrait, positions from the paper's
// corner, the document's job name.
void preparePrinter(QPrinter &printer, const Document &document);

// Paints every page onto the printer; false when the printer cannot be started.
bool paintDocument(const Document &document, QPrinter &printer);

// Paints one page with a painter whose device has `dotsPerMm` dots per millimetre.
void paintPage(QPainter &painter, const Page &page, double dotsPerMm);

// Shows the document in the preview window "PrintPreview" (run through
// ui::EXEC), from which the user may print on `printer`. Returns the window's result.
int previewDocument(const Document &document, QPrinter &printer);

}  // namespace kelvos::print
