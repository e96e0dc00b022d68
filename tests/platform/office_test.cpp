// Spreadsheet files and documents filled from templates, read back from the zip.
#include "platform/office.h"
#include "platform/office_template.h"
#include "tests/support/print_readback.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvos;
using kelvos::test::runTool;
using kelvos::test::zipPart;

namespace {

// An .odt-shaped archive: "mimetype" first and stored, then content.xml.
QString makeOdt(const QTemporaryDir &dir, const QString &content)
{
    // The files are written under src and zipped from inside it, so the archive holds bare names
    // instead of paths.
    const QString src = dir.filePath("src");
    QDir().mkpath(src);
    QFile mime(src + "/mimetype"), xml(src + "/content.xml");
    EXPECT_TRUE(mime.open(QIODevice::WriteOnly) && xml.open(QIODevice::WriteOnly));
    mime.write("application/vnd.oasis.opendocument.text");
    xml.write(content.toUtf8());
    mime.close();
    xml.close();
    const QString odt = dir.filePath("sablon.odt");
    QProcess zip;
    zip.setWorkingDirectory(src);
    // mimetype goes in first with -0 (stored, uncompressed) and -X (no extra file attributes), and
    // content.xml follows with compression; the template test checks this same order in its
    // output.
    zip.start("zip", {"-X", "-0", odt, "mimetype"});
    zip.waitForFinished();
    zip.start("zip", {"-X", odt, "content.xml"});
    zip.waitForFinished();
    return odt;
}

}  // namespace

TEST(Office, XlsxKeepsLongAndOddTextAndReportsUnwritablePaths)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xlsx");
    // 40000 characters exceed the 32767-character cell limit, so the stored text should be cut to
    // exactly 32767.
    const QString longText(40000, u'a');
    QString error;
    // The rows are a two-cell row, an empty row and a one-cell row; the empty row still takes up a
    // row number.
    ASSERT_TRUE(office::writeXlsx(path, {{"<b>&\"", longText}, {}, {"ő"}}, {}, &error)) << error.toStdString();
    const QString strings = zipPart(path, "xl/sharedStrings.xml");
    // <, > and & become entities, while the double quote stays as it is.
    EXPECT_TRUE(strings.contains("&lt;b&gt;&amp;\""));
    EXPECT_TRUE(strings.contains(QString(32767, u'a')));
    EXPECT_FALSE(strings.contains(QString(32768, u'a')));
    // Because the middle row is empty, "ő" lands in A3, stored as a shared string (t="s").
    EXPECT_TRUE(zipPart(path, "xl/worksheets/sheet1.xml").contains(R"(<c r="A3" t="s")"));

    // The folder "nincs" does not exist, so the write fails, fills error and leaves no file.
    EXPECT_FALSE(office::writeXlsx(dir.filePath("nincs/t.xlsx"), {{"x"}}, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("nincs/t.xlsx")));
}

TEST(Office, XlsxCellsCarryTheirBackgroundColours)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("szines.xlsx");
    office::XlsxOptions options;
    // An invalid QColor() means no background, so B1 gets no style, A1 and B2 share one pink, and
    // A2 gets green.
    options.background = {{QColor(0xFF, 0xC0, 0xC0), QColor()}, {QColor(0x90, 0xEE, 0x90), QColor(0xFF, 0xC0, 0xC0)}};
    ASSERT_TRUE(office::writeXlsx(path, {{"12", "x"}, {"y", "7"}}, options));
    const QString styles = zipPart(path, "xl/styles.xml");
    const QString sheet = zipPart(path, "xl/worksheets/sheet1.xml");
    // The cell's style index leads to a solid fill of its colour; the same colour shares one style.
    const auto styleOf = [&](const QString &cell) {
        // Group 2 holds the style number; a cell without an s attribute gives an empty capture.
        const auto m = QRegularExpression("<c r=\"" + cell + "\"( s=\"(\\d+)\")?").match(sheet);
        return m.captured(2);
    };
    EXPECT_TRUE(styleOf("B1").isEmpty());
    EXPECT_FALSE(styleOf("A1").isEmpty());
    EXPECT_EQ(styleOf("A1"), styleOf("B2"));
    EXPECT_NE(styleOf("A1"), styleOf("A2"));
    // Colours show up in styles.xml as their RGB hex digits with FF in front.
    EXPECT_TRUE(styles.contains("FFFFC0C0"));
    EXPECT_TRUE(styles.contains("FF90EE90"));
    EXPECT_TRUE(styles.contains("patternType=\"solid\""));
}

TEST(Office, TemplateValuesAreFilledAsLiteralText)
{
    QTemporaryDir dir;
    // {NEV} appears twice, and the <<ID>> marker appears only as escaped entities in the XML.
    const QString odt = makeOdt(dir, "<?xml version=\"1.0\"?><office:text><p>{NEV}, {CIM} - {NEV}</p>"
                                     "<p>&lt;&lt;ID&gt;&gt;</p></office:text>");
    const QString filled = dir.filePath("kesz.odt");
    QString error;
    // Keys are matched as literal text: both {NEV} are replaced, "<<ID>>" matches its escaped form
    // in the file, and values are escaped on the way in, so "&" becomes &amp;.
    ASSERT_TRUE(office::fillTemplate(odt, filled,
                                     {{"{NEV}", "Kovács & Társa <Kft>"}, {"{CIM}", "Fő utca 1."}, {"<<ID>>", "000123"}},
                                     &error))
        << error.toStdString();
    const QString content = zipPart(filled, "content.xml");
    EXPECT_TRUE(content.contains("<p>Kovács &amp; Társa &lt;Kft&gt;, Fő utca 1. - Kovács &amp; Társa &lt;Kft&gt;</p>"))
        << content.toStdString();
    EXPECT_TRUE(content.contains("<p>000123</p>"));
    // Still a valid document: mimetype first and uncompressed, the template untouched.
    const QString listing = runTool("unzip", {"-v", filled});
    // unzip -v prints one line per entry, and the pattern expects the Stored mimetype line to be
    // followed directly by the content.xml line.
    EXPECT_TRUE(listing.contains(QRegularExpression("Stored[^\\n]*mimetype\\n[^\\n]*content.xml")))
        << listing.toStdString();
    // The filled copy goes to a new file, and the source template still holds its placeholder.
    EXPECT_TRUE(zipPart(odt, "content.xml").contains("{NEV}"));
}

TEST(Office, TemplateFailuresLeaveNoFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("kesz.docx");
    QString error;
    // A missing source fails and sets an error message.
    EXPECT_FALSE(office::fillTemplate(dir.filePath("nincs.docx"), target, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile notZip(dir.filePath("szoveg.docx"));
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    notZip.write("nem zip");
    notZip.close();
    // A source that is not a zip archive fails as well, and neither failure creates the target.
    EXPECT_FALSE(office::fillTemplate(notZip.fileName(), target, {}, &error));
    EXPECT_FALSE(QFile::exists(target));
}
