// Page "Dokumentumok": the scanned PDF documents in the subscriber's folder.
#include "desk/pult.h"

#include "data/globals.h"
#include "desk/pult_controls.h"
#include "platform/office.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QDir>
#include <QFileInfo>
#include <QTableWidget>

#include <utility>

namespace kelvos {

namespace {

// The subscriber's folder: "Subs" at the root of the drive, and in it the id in six digits.
QString subscriberFolder(long long subId)
{
    // For subscriber 42 this is drivePath("Subs") followed by "/000042". The width 6 is a minimum,
    // so longer ids keep all their digits.
    return drivePath("Subs") + "/" + QStringLiteral("%1").arg(subId, 6, 10, QChar('0'));
}

}  // namespace

// Upper-casing makes the match case-blind. Every kind is tested, so for "szktv-h.pdf" both "-H"
// and "SZKTV" match, and the later one gives "Szerződés KTV". A name that matches nothing gets an
// empty description.
QString SCANNEDPAGEDESCRIPTION(const QString &fileName)
{
    // Tested in this order; a later match overrides an earlier one.
    static const std::pair<QStringList, QString> kinds[] = {
        {{"-H"}, "Hűség"},
        {{"HKN"}, "Hűség KTV Nélkül"},
        {{"SZINT", "SZNET"}, "Szerződés Internet"},
        {{"SZKTV"}, "Szerződés KTV"},
        {{"SZTEL"}, "Szerződés telefon"},
        {{"HORDOZ"}, "Számhordozás nyilatkozat"},
        {{"EXTSZLA"}, "Külső számla"},
        {{"LEMOND"}, "Lemondó nyilatkozat"},
        {{"MEGHAT"}, "Meghatalmazás"},
    };
    const QString name = fileName.toUpper();
    QString description;
    for (const auto &[parts, text] : kinds)
        for (const QString &part : parts)
            if (name.contains(part))
                description = text;
    return description;
}

void GRIDFILL_SCANNEDPAGES()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    QTableWidget *grid = d->Grid_ScannedPages;
    // The grid is emptied before any check, so a missing or invalid subscriber leaves it empty.
    grid->setRowCount(0);
    bool number = false;
    // G.AKTPARTID must parse as a positive number; an empty id fails the parse.
    const long long subId = QString::fromStdString(G.AKTPARTID).toLongLong(&number);
    if (!number || subId <= 0) {
        ui::MSGBOX(QStringLiteral("Kérem válasszon ügyfelet a fenti listából."), QStringLiteral("Üzenet"));
        return;
    }
    const QString folder = subscriberFolder(subId);
    // The folder is made when missing, so the listing below always has a folder to read.
    ensureFolder(folder);
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    grid->setRowCount(int(files.size()));
    for (int n = 0; n < files.size(); ++n) {
        const QFileInfo &file = files[n];
        const QStringList cells{QString::number(n + 1), file.fileName(), SCANNEDPAGEDESCRIPTION(file.fileName()),
                                file.lastModified().toString(QStringLiteral("yyyy.MM.dd hh:mm"))};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(n, c, new QTableWidgetItem(cells[c]));
        // The full path is kept on the file name cell; ONCLICK_PDFBETOLTES opens the document from
        // it.
        grid->item(n, 1)->setData(Qt::UserRole, file.absoluteFilePath());
    }
}

// "PDF betöltése" and a double click on a document.
void ONCLICK_PDFBETOLTES()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    // With no current row, or no item in the file name column, a message is shown and nothing is
    // opened.
    const int row = d->Grid_ScannedPages->currentRow();
    const QTableWidgetItem *file = row >= 0 ? d->Grid_ScannedPages->item(row, 1) : nullptr;
    if (!file) {
        ui::MSGBOX(QStringLiteral("Válassz dokumentumot!"));
        return;
    }
    office::openDocument(file->data(Qt::UserRole).toString());
}

}  // namespace kelvos
