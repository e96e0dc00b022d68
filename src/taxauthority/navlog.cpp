#include "taxauthority/navlog.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "taxauthority/navapi.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvos {

namespace {

QString userName()
{
    return QString::fromStdString(G.AUSER.login);
}

QString xmlRoot()
{
    return homePath("XML");
}

QString monthFolderPath(const QDate &month, bool test)
{
    return QDir(xmlRoot()).filePath(navMonthFolderName(month, test));
}

// The message on one line: every line break becomes a blank.
QString oneLine(QString message)
{
    message.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    message.replace(QLatin1Char('\r'), QLatin1Char(' '));
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return message;
}

void appendEntry(const QString &kind, const QString &tag, const QString &message)
{
    createNavLogFolders();
    const QDate today = QDate::currentDate();
    const QString path =
        QDir(QDir(navMonthFolder()).filePath("LOG")).filePath(navLogFileName(kind, userName(), today));
    const QString entry = QStringLiteral("\n") + QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz")
                          + QStringLiteral(": ") + userName() + QStringLiteral(" : ") + oneLine(message);
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::WriteOnly) && file.write(entry.toUtf8()) >= 0)
        return;
    ui::MSGBOX(tag + "\n- Ole2TxtError(): " + file.errorString() + "\n- oErr:description: " + path,
               QStringLiteral("TRY-CACHE Hibaüzenet:"), ui::Icon::Error);
}

}  // namespace

QString navYearMonth(const QDate &month)
{
    return QStringLiteral("%1_%2_").arg(month.year(), 5).arg(month.month(), 3);
}

QString navMonthFolderName(const QDate &month, bool test)
{
    return navYearMonth(month) + (test ? QStringLiteral("NAV3-TESZT") : QStringLiteral("NAV3"));
}

QString navMonthFolder()
{
    return monthFolderPath(QDate::currentDate(), G.LDEV);
}

QString navLogFileName(const QString &kind, const QString &user, const QDate &month)
{
    return QStringLiteral("NavRestApiV3_") + kind + user + QStringLiteral("_%1_%2.log").arg(month.year(), 5).arg(month.month(), 3);
}

// The archive holds the operator's invoices and the client's exchanges: its
// folders are created for their owner only.
void createNavLogFolders()
{
    const QDate today = QDate::currentDate();
    ensurePrivateFolder(xmlRoot());
    for (bool test : {false, true})
        ensurePrivateFolder(QDir(monthFolderPath(today, test)).filePath("LOG"));
}

void createNavFolders()
{
    createNavLogFolders();
    const QDate today = QDate::currentDate();
    for (bool test : {false, true})
        for (const char *sub : NAV_XML_FOLDERS)
            ensurePrivateFolder(QDir(monthFolderPath(today, test)).filePath(sub));
    ensureFolder(homePath("LOG"));
    ensureFolder(homePath("LOG-TESZT"));
}

void NAVLOGV3(const QString &message)
{
    appendEntry(QString(), QStringLiteral("NavLog: "), message);
}

void NAVERRORLOGV3(const QString &message)
{
    G.LGLOBALNAVERROR = true;
    appendEntry(QStringLiteral("ERROR_"), QStringLiteral("NavErrorLog: "), message);
}

void NAVWARNINGLOGV3(const QString &message)
{
    G.LGLOBALNAVWARNING = true;
    appendEntry(QStringLiteral("WARNING_"), QStringLiteral("NavWarningLog: "), message);
}

void NAVSTEPERROR(const QString &context, const QString &errorText, const QString &description)
{
    NAVLOGV3(QStringLiteral("* * * ERROR * * * ") + context);
    NAVLOGV3(QStringLiteral("- Ole2TxtError: ") + errorText);
    NAVLOGV3(QStringLiteral("- oErr:description: ") + description);
    NAVERRORLOGV3(context);
    NAVERRORLOGV3(QStringLiteral("- Ole2TxtError(): ") + errorText);
    NAVERRORLOGV3(QStringLiteral("- oErr:description: ") + description);
}

QString maskNavSecrets(const QString &xml)
{
    static const QRegularExpression secret(
        QStringLiteral("(<(?:[\\w.-]+:)?(passwordHash|exchangeToken|encodedExchangeToken)(?:\\s[^>]*)?>)[^<]*(</)"));
    QString out = xml;
    out.replace(secret, QStringLiteral("\\1********\\3"));
    return out;
}

QString navFileStamp()
{
    return QString::fromStdString(LOGTIMESTAMP());
}

void XMLLOGV3(const QString &fileName, const QString &xml, const QString &subFolder)
{
    createNavLogFolders();
    QString text = maskNavSecrets(xml);
    if (G.LDEV)
        text.replace(QStringLiteral("><"), QStringLiteral(">\n<"));
    QDir folder(navMonthFolder());
    if (!subFolder.isEmpty()) {
        ensurePrivateFolder(folder.filePath(subFolder));
        folder.setPath(folder.filePath(subFolder));
    }
    QFile file(folder.filePath(fileName));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0)
        return;
    NAVSTEPERROR(QStringLiteral("TRY-CACHE ERROR in UTIL: XmlLogV3()"), file.errorString(), file.fileName());
}

QString storedStatusAnswerPath(const QString &transactionId)
{
    // Transaction ids are letters and digits; anything else never names a file of ours.
    static const QRegularExpression id(QStringLiteral("^[+a-zA-Z0-9_]{1,30}$"));
    if (!id.match(transactionId).hasMatch())
        return {};
    const QString suffix = G.LDEV ? QStringLiteral("NAV3-TESZT") : QStringLiteral("NAV3");
    static const QRegularExpression month(QStringLiteral("^ *(\\d+)_ *(\\d+)_(NAV3(?:-TESZT)?)$"));
    std::vector<std::pair<int, QString>> months;
    for (const QString &name : QDir(xmlRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto m = month.match(name);
        if (m.hasMatch() && m.captured(3) == suffix)
            months.emplace_back(m.captured(1).toInt() * 100 + m.captured(2).toInt(), name);
    }
    std::sort(months.begin(), months.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[key, name] : months) {
        const QString path =
            QDir(xmlRoot()).filePath(name + "/TransactionErrors/INVOICE_" + transactionId + ".xml");
        if (QFile::exists(path))
            return path;
    }
    return {};
}

}  // namespace kelvos
