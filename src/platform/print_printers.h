#pragma once
// The printers a print can go to: the installed ones and the "PDF"
// pseudo-printer, which writes a PDF file into a folder, so that every print
// can also run without a printer and be checked.

#include "platform/print.h"

#include <QString>
#include <QStringList>

namespace kelvos::print {

inline const QString kPdfPrinter = QStringLiteral("PDF");

// The installed printers followed by "PDF".
QStringList printerNames();
// The system's default printer; "PDF" when there is none.
QString defaultPrinterName();

// The folder the PDF pseudo-printer writes into: the one set by
// setPdfFolder, else the kelvos.ini setting print/pdf_folder, else "PDF" in the working folder.
QString pdfFolder();
void setPdfFolder(const QString &folder);

struct PrintResult {
    bool ok = false;
    QString pdfPath;  // the file written by the PDF pseudo-printer
    QString error;
};

// Prints the document on the named printer. With `preview` the preview window
// is shown first and a real printer prints only when the user prints from it;
// the PDF pseudo-printer always writes its file, named after the job and the
// time, and returns its path.
PrintResult printDocument(const Document &document, const QString &printer, bool preview = false);

// A file name without extension made of the job name (letters, digits, '-'
// and '_' only, so that no name leads out of its folder) and the time.
QString fileStem(const QString &jobName);
// A path in `folder` that no file has yet: fileStem(jobName) + suffix, with
// "_2", "_3", ... before the suffix when needed.
QString uniqueFilePath(const QString &folder, const QString &jobName, const QString &suffix);

}  // namespace kelvos::print
