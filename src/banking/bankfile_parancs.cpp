/*
 * Carries out the bank-file command. It reads the whole file, finds its source from the path and
 * first line (or from a forced type name), and prints the type, date and layout name. It then has
 * planBankFile decide every line and prints one tab-separated row per line. For stored lines it
 * can also print the record's fields and the identification proposal. A first-line note or any
 * malformed line stops the run before any line row is printed, and output goes only to standard
 * output and standard error.
 */
#include "banking/bankfile_parancs.h"

#include "banking/bankfile.h"
#include "banking/preprocess.h"
#include "data/sqlfunc.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace kelvos {

namespace {

// The exit codes match those listed in the command's header.
constexpr int kRead = 0, kUnreadable = 1, kBadArguments = 2, kMalformed = 3, kNotRecognised = 4;

void printLine(const PlannedLine &line, const BankRecordFormat &format, const BankFileParancsOpciok &o,
               const BankSource &source)
{
    // Stored lines (Store, Repeat) and lines skipped as already imported or as a duplicate id
    // print their values. Every other decision prints only the line number and the decision text.
    const bool stored = line.decision == LineDecision::Store || line.decision == LineDecision::Repeat;
    const bool read = stored || line.decision == LineDecision::AlreadyImported
                      || line.decision == LineDecision::DuplicateRecordId;
    const DepositValues &v = line.values;
    if (read)
        std::printf("%d\t%s\t%s\t%s\t%s\t%lld\n", line.number, decisionText(line.decision), v.stmRecordId.c_str(),
                    NUMTEXT(v.amount).c_str(), v.depositDate.empty() ? "NULL" : v.depositDate.c_str(), v.subId);
    else
        std::printf("%d\t%s\n", line.number, decisionText(line.decision));
    // Field listing and identification run only for lines that would be stored.
    if (!stored)
        return;
    if (o.fields)
        for (const RecordField &f : format.fields(line.record))
            std::printf("\t%s: %s%s%s\n", f.name.c_str(), f.value.c_str(), f.remark.empty() ? "" : "\t",
                        f.remark.c_str());
    if (o.identify) {
        // A Repeat line is identified with status "already_payed" and a new line with "new", so
        // identification can tell them apart.
        const std::string status = line.decision == LineDecision::Repeat ? "already_payed" : "new";
        // The row gets id 0 and the current time, and the raw record is converted to UTF-8 as the
        // identification text.
        DepositGridRow row = depositGridRow(0, v.subId, v.amount, v.depositDate, status, source.bankId,
                                            source.name, DATETIME(), format.toUtf8(line.record));
        // An invalid (unset) processing day falls back to today.
        identifyDeposit(row, o.processingDay.isValid() ? o.processingDay : QDate::currentDate());
        std::printf("\tazonosítás: %s\t%s\t%s\t%s\t%s\n", row.status.c_str(), row.subscriber.c_str(),
                    row.text.c_str(), row.amount.c_str(), row.date.c_str());
    }
}

}  // namespace

int bankFileParancs(const QString &file, const BankFileParancsOpciok &o)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: a fájl nem olvasható\n", qPrintable(file));
        return kUnreadable;
    }
    // The whole file is held in memory. The bytes view points into data, so data must outlive
    // every use of bytes.
    const QByteArray data = f.readAll();
    const std::string_view bytes(data.constData(), size_t(data.size()));
    // The absolute path lets folder-based recognition see the parent folders even when a relative
    // name is given.
    const std::string path = QFileInfo(file).absoluteFilePath().toStdString();
    const std::string firstLine = firstLineOf(bytes);

    // Recognition always runs. Its type name is used only when no type is forced, and its note is
    // ignored when a type is forced.
    const FileRecognition recognised = recogniseBankFile(path, firstLine, ownAccountsFromSettings());
    // bankSourceByName returns null for an empty name, so an unrecognised file with no forced type
    // reaches the not-recognised exit.
    const BankSource *source = bankSourceByName(o.type.isEmpty() ? recognised.typeName : o.type.toStdString());
    // An unknown forced name exits with 2, while an unrecognisable file exits with 4.
    if (!o.type.isEmpty() && !source) {
        std::fprintf(stderr, "Ismeretlen típus: %s\n", qPrintable(o.type));
        return kBadArguments;
    }
    if (!source) {
        std::fprintf(stderr, "%s: a fájl típusa nem ismerhető fel\n", qPrintable(file));
        return kNotRecognised;
    }
    const BankRecordFormat &format = *recordFormat(source->bankId);
    std::printf("Típus: %s\n", source->name);
    std::printf("Dátum: %s\n", bankFileDate(*source, path, firstLine).c_str());
    std::printf("%s\n", format.layoutName());
    // The header is printed before the note is checked, so a file with a "#HIBA" first line still
    // shows its type and date before exiting with 3.
    if (o.type.isEmpty() && !recognised.note.empty()) {
        std::fprintf(stderr, "%s: 1. sor:%s\n", qPrintable(file), recognised.note.c_str());
        return kMalformed;
    }

    // Planning always uses today's date; the processing day affects only identification.
    const FilePlan plan = planBankFile(bytes, source->bankId, databaseLookup(o.identify), QDate::currentDate());
    // All malformed lines are listed, and none of the file's lines is printed.
    if (!plan.malformations.empty()) {
        for (const Malformation &m : plan.malformations)
            std::fprintf(stderr, "%s: %d. sor: %s\n", qPrintable(file), m.line, m.reason.c_str());
        return kMalformed;
    }
    for (const PlannedLine &line : plan.lines)
        printLine(line, format, o, *source);
    return kRead;
}

}  // namespace kelvos
