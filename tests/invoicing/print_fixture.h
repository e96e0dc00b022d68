#pragma once
// A fresh database with one subscriber and the invoices the print tests
// need, a private working folder, and PDFs of both renderers read back.

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/paths.h"
#include "platform/print_fonts.h"
#include "platform/print_pdf.h"
#include "platform/print_qt.h"
#include "tests/support/print_readback.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QDate>
#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace kelvos::test {

inline QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
}

class PrintFixture : public ::testing::Test {
protected:
    FreshDatabase db;
    QTemporaryDir home;
    QString previousHome = homeDir();
    long long sub = 0, location = 0;

    void SetUp() override
    {
        // KELVOS_KEEP_TEST_FILES keeps the working folder for a look at the PDFs.
        home.setAutoRemove(qEnvironmentVariableIsEmpty("KELVOS_KEEP_TEST_FILES"));
        setHomeDir(home.path());
        qputenv("KELVOS_DRIVE_ROOT", home.path().toUtf8());
        scripted().clear();
        G.CEGTOMB.clear();  // read from the register as a session does
        G.AUSER = {};
        const long long city = exec("INSERT INTO cities (name, irsz) VALUES ('Mohács', '7700')");
        const long long street = exec("INSERT INTO streets (name) VALUES ('Kossuth utca')");
        exec("INSERT INTO subs (id, name, name2, city_id, street_id, hsz, aktiv) VALUES (123, 'Kiss Ödön', '', " +
             std::to_string(city) + ", " + std::to_string(street) + ", '12', 'A')");
        sub = 123;
        location = exec("INSERT INTO provlocations (sub_id, city_id, street_id, hsz, oszlop) VALUES (123, " +
                        std::to_string(city) + ", " + std::to_string(street) + ", '12', 'Oszlop 7')");
    }
    void TearDown() override
    {
        setHomeDir(previousHome);
        qunsetenv("KELVOS_DRIVE_ROOT");
    }

    static long long exec(const std::string &statement)
    {
        Result r = SQL(statement);
        EXPECT_FALSE(r.NETERR()) << statement << ": " << r.errorText();
        return static_cast<long long>(r.insertId());
    }

    struct LineSpec {
        std::string name;
        double qty, price;
        int rate = 27;
        std::string itj = "SZJ 61.10.1", unit = "hó", comment;
    };

    // An invoice of subscriber 123 at the fixture's location: header and lines.
    void invoice(const std::string &number, const std::vector<LineSpec> &lines, const QString &date = today(),
                 int version = 3, const char *table = "invoices", const std::string &delivery = "Posta")
    {
        exec("INSERT INTO invoiceheaders (sub_id, bizszam, kelt, telj, fizhat, szla_kezbesites, groupMemberTaxNumber)"
             " VALUES (123, " + number + ", " + sqlQuote(date.toStdString()) + ", " + sqlQuote(date.toStdString()) +
             ", " + sqlQuote(date.toStdString()) + ", " + sqlQuote(delivery) + ", '')");
        int n = 0;
        for (const LineSpec &l : lines)
            exec(std::string("INSERT INTO ") + table +
                 " (sub_id, provlocation_id, biz, jel, datum, sztelj, szhido, db, ft, afa, cikk, itj, me, comment,"
                 " megj, fizmod, nev, irsz, varos, utca, hsz, NavLineNumber, PrintVersion) VALUES (123, " +
                 std::to_string(location) + ", " + sqlQuote(number) + ", 'S', " + sqlQuote(date.toStdString()) + ", " +
                 sqlQuote(date.toStdString()) + ", " + sqlQuote(date.toStdString()) + ", " + NUMTEXT(l.qty) + ", " +
                 NUMTEXT(l.price) + ", " + std::to_string(l.rate) + ", " + sqlQuote(l.name) + ", " + sqlQuote(l.itj) +
                 ", " + sqlQuote(l.unit) + ", " + (l.comment.empty() ? "NULL" : sqlQuote(l.comment)) +
                 ", 'Havi díj', 'Készpénz', 'Kiss Ödön', '7700', 'Mohács', 'Kossuth utca', '12', " +
                 std::to_string(++n) + ", " + std::to_string(version) + ")");
    }
    static void payment(const std::string &biz, const QString &date, double ft)
    {
        exec("INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, storno) VALUES (123, 'B', " + sqlQuote(biz) + ", " +
             sqlQuote(date.toStdString()) + ", 1, " + NUMTEXT(ft) + ", ' ')");
    }
    static int counter(const char *sql)
    {
        return int(SQL(sql).GETROW(1).FIELDGET(1).num());
    }

    QString path(const QString &name) const { return QDir(home.path()).filePath(name); }
    // The document written by libharu and by the printer renderer (QPrinter's PDF output).
    std::pair<QString, QString> renderBoth(const print::Document &doc)
    {
        const QString haru = path("haru.pdf"), qt = path("qt.pdf");
        QString error;
        EXPECT_TRUE(print::writePdf(doc, haru, &error)) << error.toStdString();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(qt);
        print::preparePrinter(printer, doc);
        EXPECT_TRUE(print::paintDocument(doc, printer));
        return {haru, qt};
    }
};

// Where a text must stand: its row (top of the line), column and edge, on a page.
struct At {
    QString text;
    double row, col;
    bool right = false;
    int page = 1;
};

// Every expected text is found as a run of words whose first word's top
// and left (or last word's right) edge lie within 0.5 mm of the position.
inline void expectLayout(const QString &pdf, const std::vector<At> &table)
{
    const std::vector<Word> words = pdfWords(pdf);
    for (const At &at : table) {
        const QStringList parts = at.text.split(u' ', Qt::SkipEmptyParts);
        bool found = false;
        for (size_t i = 0; i + parts.size() <= words.size() && !found; ++i) {
            bool same = words[i].page == at.page;
            for (qsizetype k = 0; same && k < parts.size(); ++k)
                same = words[i + size_t(k)].text == parts[k] && words[i + size_t(k)].page == at.page;
            if (!same)
                continue;
            const Word &first = words[i], &last = words[i + size_t(parts.size()) - 1];
            const double x = at.right ? last.right : first.left;
            found = std::fabs(first.top - at.row) < 0.5 && std::fabs(x - at.col) < 0.5;
        }
        EXPECT_TRUE(found) << pdf.toStdString() << ": no \"" << at.text.toStdString() << "\" at " << at.row << "/"
                           << at.col << (at.right ? " right" : "") << " on page " << at.page;
    }
}

// Both renderers place the table's texts alike.
inline void expectLayoutBoth(const std::pair<QString, QString> &files, const std::vector<At> &table)
{
    expectLayout(files.first, table);
    expectLayout(files.second, table);
}

}  // namespace kelvos::test
