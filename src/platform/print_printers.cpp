/*
 * Routes a print either to an installed printer through the Qt renderer or to the PDF
 * pseudo-printer, which writes a uniquely named file into the PDF folder. printDocument decides by
 * the printer name. printToPdf creates the folder, picks a free file name from the job name and
 * the time, writes the file with writePdf and can then show the preview.
 */
#include "platform/print_printers.h"

#include "platform/paths.h"
#include "platform/print_pdf.h"
#include "platform/print_qt.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace kelvos::print {

namespace {

// Set by setPdfFolder. While it is empty, pdfFolder falls back to the setting and then to the
// default.
QString g_pdfFolder;

PrintResult printToPdf(const Document &document, bool preview)
{
    PrintResult result;
    const QString folder = pdfFolder();
    if (!ensureFolder(folder)) {
        result.error = QStringLiteral("A mappa nem hozható létre: ") + folder;
        return result;
    }
    result.pdfPath = uniqueFilePath(folder, document.jobName(), QStringLiteral(".pdf"));
    result.ok = writePdf(document, result.pdfPath, &result.error);
    if (!result.ok) {
        // The path is cleared on failure so that the caller gets no file name for a file that was
        // not written.
        result.pdfPath.clear();
        return result;
    }
    if (preview) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(result.pdfPath);
        previewDocument(document, printer);
    }
    return result;
}

}  // namespace

QStringList printerNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    // The entry is removed first so that "PDF" appears exactly once, and always last.
    names.removeAll(kPdfPrinter);
    names.append(kPdfPrinter);
    return names;
}

QString defaultPrinterName()
{
    const QString name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() ? kPdfPrinter : name;
}

QString pdfFolder()
{
    if (!g_pdfFolder.isEmpty())
        return g_pdfFolder;
    const QString configured = installSetting(QStringLiteral("print/pdf_folder"), QString());
    return configured.isEmpty() ? homePath("PDF") : configured;
}

void setPdfFolder(const QString &folder)
{
    g_pdfFolder = folder;
}

QString fileStem(const QString &jobName)
{
    QString base;
    for (QChar c : jobName)
        base += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : u'_';
    if (base.isEmpty())
        base = QStringLiteral("nyomtatas");
    // The time has one-second steps, so two prints of the same job within one second get the same
    // stem; uniqueFilePath then adds "_2".
    return base + u'_' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

QString uniqueFilePath(const QString &folder, const QString &jobName, const QString &suffix)
{
    const QString base = fileStem(jobName);
    QString path = QDir(folder).filePath(base + suffix);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(base + QStringLiteral("_%1").arg(n) + suffix);
    return path;
}

PrintResult printDocument(const Document &document, const QString &printer, bool preview)
{
    if (printer == kPdfPrinter)
        return printToPdf(document, preview);

    PrintResult result;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull()) {
        result.error = QStringLiteral("Nincs ilyen nyomtató: ") + printer;
        return result;
    }
    QPrinter qprinter(info, QPrinter::HighResolution);
    preparePrinter(qprinter, document);
    if (preview) {
        previewDocument(document, qprinter);
        // With preview the result is ok once the dialog closes, whether or not the user printed.
        result.ok = true;
    } else {
        result.ok = paintDocument(document, qprinter);
    }
    if (!result.ok)
        result.error = QStringLiteral("A nyomtatás nem indítható: ") + printer;
    return result;
}

}  // namespace kelvos::print
