/*
 * Runs the deposit import without the window, printing one tab-separated result line per file.
 * Without given files it processes the waiting mandate files, imports each waiting bank file, then
 * processes the mandate files again. Given files are matched to a waiting entry or recognised from
 * their first 4096 bytes. One flag gathers every result and picks the exit code.
 */
#include "banking/csopbefiz_parancs.h"

#include "banking/bankfile.h"
#include "banking/csopbefiz.h"
#include "banking/mandates.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace kelvos {

namespace {

constexpr int kAllMoved = 0, kSomeLeft = 1, kBadArguments = 2;

// True when the file left its folder.
bool importOne(const WaitingBankFile &file)
{
    ImportResult r;
    if (file.typeName.isEmpty())
        r = {ImportOutcome::NotRecognised, 0, 0, 0, 0, 0, {}, QStringLiteral("nem felismert típus")};
    else if (file.name != QFileInfo(file.path).fileName())
        r = {ImportOutcome::Refused, 0, 0, 0, 0, 0, {}, "1. sor:" + file.name.mid(QFileInfo(file.path).fileName().size())};
    else
        r = IMPORTCSVTOTABLE(file.path, file.typeName);
    std::printf("%s\t%s\t%s\n", qPrintable(QFileInfo(file.path).fileName()), qPrintable(file.typeName),
                qPrintable(importSummary(r)));
    std::fflush(stdout);
    return r.fileLeft() || r.outcome == ImportOutcome::GoneElsewhere;
}

bool processMandates()
{
    const QStringList mandates = waitingMandateFiles();
    if (mandates.isEmpty())
        return true;
    const MandateRun run = processMandateFiles(mandates);
    showMandateRun(run);
    // True only when no mandate file was refused.
    return run.refused.isEmpty();
}

WaitingBankFile givenFile(const QString &path, const QString &type)
{
    const QFileInfo info(path);
    for (const WaitingBankFile &listed : waitingBankFiles())
        if (QFileInfo(listed.path) == info) {
            WaitingBankFile file = listed;
            // A given type overrides the recognised one and drops any note from the name, so the
            // file is not refused for its first line.
            if (!type.isEmpty()) {
                file.typeName = type;
                file.name = info.fileName();
            }
            return file;
        }
    // A file outside the scanned folders: recognised by its extension and first line.
    WaitingBankFile file{info.absoluteFilePath(), info.fileName(), type, {}};
    if (type.isEmpty()) {
        QFile f(path);
        QByteArray head;
        if (f.open(QIODevice::ReadOnly))
            head = f.read(4096);
        const FileRecognition r = recogniseBankFile(info.absoluteFilePath().toStdString(),
                                                    firstLineOf(std::string_view(head.constData(), size_t(head.size()))),
                                                    ownAccountsFromSettings());
        file.name += QString::fromStdString(r.note);
        file.typeName = QString::fromStdString(r.typeName);
    }
    return file;
}

}  // namespace

int importDepositsParancs(const QStringList &files, const QString &type)
{
    // The type is checked first, so a wrong type fails before any file is touched.
    if (!type.isEmpty() && !bankSourceByName(type.toStdString())) {
        std::fprintf(stderr, "Ismeretlen típus: %s\n", qPrintable(type));
        return kBadArguments;
    }
    if (files.isEmpty() && !type.isEmpty()) {
        std::fprintf(stderr, "--type csak megadott fájlokkal használható\n");
        return kBadArguments;
    }
    bool allMoved = true;
    if (files.isEmpty()) {
        allMoved = processMandates();
        for (const WaitingBankFile &file : waitingBankFiles())
            allMoved = importOne(file) && allMoved;
        allMoved = processMandates() && allMoved;
    } else {
        for (const QString &path : files)
            allMoved = importOne(givenFile(path, type)) && allMoved;
    }
    return allMoved ? kAllMoved : kSomeLeft;
}

}  // namespace kelvos
