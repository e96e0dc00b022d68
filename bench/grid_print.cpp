// Grid print speed: a 10,000-row, 5-column grid laid out and written as PDF
// through the libharu renderer. Prints pages per second (median of runs).
//
//   bench_grid_print [runs] [output.pdf]
#include "data/gridprint.h"
#include "platform/print_pdf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kelvos;

namespace {

// Each row holds five text columns: row 1 is "100001", "Előfizető 1 Kft.", cities[1], "7919" and
// "2024.02.02".
office::Table sampleGrid(int rows)
{
    static const char *cities[] = {"Ártánd", "Győr", "Őrbottyán", "Szentgotthárd", "Újfehértó"};
    office::Table table;
    table.reserve(size_t(rows));
    // Rows start at 1, so the identifiers run from 100001; the amount (i*7919) % 100000 stays
    // below 100000.
    for (int i = 1; i <= rows; ++i)
        table.push_back({QString::number(100000 + i), QStringLiteral("Előfizető %1 Kft.").arg(i),
                         QString::fromUtf8(cities[i % 5]), QString::number((i * 7919) % 100000),
                         QStringLiteral("2024.%1.%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                             .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))});
    return table;
}

}  // namespace

int main(int argc, char **argv)
{
    // atoi gives 0 for a non-number, which max raises to one run; with no argument, five runs.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString output = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::temp().filePath("bench_grid_print.pdf");
    const QStringList headers{"Azonosító", "Név", "Település", "Összeg", "Dátum"};
    const office::Table rows = sampleGrid(10000);

    std::vector<double> pagesPerSecond;
    int pages = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Layout happens inside the timed span, so each run times layout and PDF writing together.
        const print::Document doc = gridPrintDocument(QStringLiteral("Előfizetők listája"), headers, rows);
        QString error;
        if (!print::writePdf(doc, output, &error)) {
            std::fprintf(stderr, "PDF failed: %s\n", qPrintable(error));
            return 1;
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // Only the last run's page count is kept for the summary.
        pages = doc.pageCount();
        pagesPerSecond.push_back(pages / seconds);
        std::printf("run %d: %d pages in %.3f s\n", run + 1, pages, seconds);
    }
    // After sorting, index size/2 is the middle run, or the upper of the two middle ones for an
    // even count (four runs give index 2).
    std::sort(pagesPerSecond.begin(), pagesPerSecond.end());
    std::printf("grid print, 10000 rows x 5 columns, %d pages: median %.1f pages/s (%s)\n", pages,
                pagesPerSecond[pagesPerSecond.size() / 2], qPrintable(output));
    return 0;
}
