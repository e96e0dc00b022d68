/*
 * Runs the two direct-debit commands from the command line. ugiroParancs dispatches on the first
 * argument: ugiro-file turns the options into an UgiroRequest, runs ugiroFile with progress on
 * standard error and prints the result on standard output. Any other command is handled as
 * ugiro-mandates, which checks the named files, or collects the waiting ones, and passes them to
 * processMandateFiles. Every path returns one of the three exit codes.
 */
#include "banking/ugiro_parancs.h"

#include "banking/mandates.h"
#include "banking/ugiro.h"
#include "platform/ui.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstdio>

namespace kelvos {

namespace {

constexpr int kDone = 0, kRefused = 1, kBadArguments = 2;

int badArgument(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return kBadArguments;
}

// Progress on standard error at most once a second.
void progress(int done, int total)
{
    // Shared across calls, so the throttling spans the whole run; since last starts at 0, the
    // first call always prints.
    static qint64 last = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The final call always prints and ends the line, however little time has passed.
    if (done != total && now - last < 1000)
        return;
    last = now;
    std::fprintf(stderr, "\r%d / %d előfizető", done, total);
    if (done == total)
        std::fprintf(stderr, "\n");
}

int collectionFile(const QStringList &args, const UgiroParancsOpciok &o)
{
    // Extra positional arguments are refused; every value comes through the options.
    if (args.size() != 1)
        return badArgument(QStringLiteral("ugiro-file --due yyyy.mm.dd [--folder DIR] [--subs 12,34] [--replace]"));
    UgiroRequest request;
    request.due = QDate::fromString(o.due.trimmed(), QStringLiteral("yyyy.MM.dd"));
    if (!request.due.isValid())
        return badArgument(QStringLiteral("A --due értéke nem dátum (yyyy.mm.dd): ") + o.due);
    // subsSet tells an absent --subs apart from an empty one, and parseSubIdList rejects an empty
    // one.
    if (o.subsSet) {
        request.only = parseSubIdList(o.subs);
        if (!request.only)
            return badArgument(QStringLiteral("A --subs csak vesszővel elválasztott előfizető számokat tartalmazhat: ")
                               + o.subs);
    }
    request.folder = o.folder;
    request.replace = o.replace;
    request.progress = progress;
    ui::WAITON(QStringLiteral("Ugiro állomány készítése..."));
    const UgiroResult r = ugiroFile(request);
    ui::WAITOFF();
    // A file left in place because it exists gets an extra hint naming the --replace option.
    if (!r.written) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
        if (r.fileExists)
            std::fprintf(stderr, "Felülírás: --replace\n");
        return kRefused;
    }
    std::printf("Fájl: %s\nSorszám: %s\nTételek: %d, összesen: %s Ft\n", qPrintable(r.path), r.sequence.c_str(),
                r.items, qPrintable(groupedForint(r.total)));
    for (const UgiroSkip &s : r.skipped)
        std::printf("Kihagyva: %s\n", skipLine(s).c_str());
    return kDone;
}

int mandates(const QStringList &args)
{
    // Files named after the command are used as given; with none, the waiting mandate files are
    // collected.
    const QStringList files = args.size() > 1 ? args.mid(1) : waitingMandateFiles();
    for (const QString &file : files)
        if (!QFileInfo(file).isFile()) {
            std::fprintf(stderr, "A fájl nem található: %s\n", qPrintable(file));
            return kRefused;
        }
    if (files.isEmpty()) {
        std::printf("Nincs feldolgozandó felhatalmazás fájl.\n");
        return kDone;
    }
    ui::WAITON(QStringLiteral("Banki felhatalmazások feldolgozása..."));
    const MandateRun run = processMandateFiles(files);
    ui::WAITOFF();
    for (const MandateOutcome &o : run.outcomes)
        std::printf("%s\t%s\t%s\t%s\n", o.record.operation.c_str(), o.record.subId.c_str(), o.record.account.c_str(),
                    o.result.c_str());
    showMandateRun(run);
    // The outcomes are printed and shown first; the exit code then follows run.failed().
    return run.failed() ? kRefused : kDone;
}

}  // namespace

bool isUgiroParancs(const QString &command)
{
    return command == QStringLiteral("ugiro-file") || command == QStringLiteral("ugiro-mandates");
}

int ugiroParancs(const QStringList &args, const UgiroParancsOpciok &options)
{
    if (args.value(0) == QStringLiteral("ugiro-file"))
        return collectionFile(args, options);
    return mandates(args);
}

}  // namespace kelvos
