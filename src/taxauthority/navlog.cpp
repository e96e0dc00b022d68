#include "taxauthority/navlog.h"

#include "data/globals.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "taxauthority/navapi.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvos {

namespace {

// The local date and time of the current second. A report writes a few
// dozen entries and files a second, so the conversion to local time (which
// re-reads the time zone each time) and the formatting are done once a second.
struct LocalSecond {
    qint64 second = -1;
    QDate date;
    QByteArray entryTime;  // "yyyy-MM-dd hh:mm:ss"
    QString stamp;         // "yyyyMMddhhmmss"
};

const LocalSecond &localSecond(qint64 msecs)
{
    static LocalSecond now;
    const qint64 second = msecs / 1000;
    if (second != now.second) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(second * 1000);
        now.second = second;
        now.date = local.date();
        now.entryTime = local.toString("yyyy-MM-dd hh:mm:ss").toLatin1();
        now.stamp = local.toString("yyyyMMddhhmmss");
    }
    return now;
}

const LocalSecond &localSecond()
{
    return localSecond(QDateTime::currentMSecsSinceEpoch());
}

QString xmlRoot()
{
    return homePath("XML");
}

QString monthFolderPath(const QString &xmlRoot, const QDate &month, bool test)
{
    return xmlRoot + QLatin1Char('/') + navMonthFolderName(month, test);
}

// The folders of the working folder and month the archive was last written
// in, and which of them were made: each is made once, not for every entry.
// A folder removed behind the program's back is made again when a write into
// it fails (see XMLLOGV3 and LogFile::append).
struct Folders {
    QString home;
    QDate month;
    QString root;          // "XML" as found in the working folder
    QString monthPath[2];  // production, test
    std::vector<QString> madeSubFolders[2];
    bool allMade = false;
    bool stale = true;   // nothing made yet, or made again at the next use
    int generation = 0;  // changes whenever the paths above may have changed
};

Folders &folders()
{
    static Folders f;
    return f;
}

// The month folders' "LOG": what every writer needs.
void makeLogFolders(Folders &f)
{
    ensurePrivateFolder(f.root);
    for (bool test : {false, true})
        ensurePrivateFolder(f.monthPath[test] + QStringLiteral("/LOG"));
}

void resetFolders(Folders &f, const QString &home, const QDate &month)
{
    f.home = home;
    f.month = month;
    f.root = xmlRoot();
    for (bool test : {false, true}) {
        f.monthPath[test] = monthFolderPath(f.root, month, test);
        f.madeSubFolders[test].clear();
    }
    f.allMade = false;
    f.stale = false;
    ++f.generation;
    makeLogFolders(f);
}

// The folders of the current working folder and month, their "LOG" folders made.
Folders &currentFolders(const QDate &today)
{
    Folders &f = folders();
    const QString home = homeDir();
    if (f.stale || home != f.home || today.year() != f.month.year() || today.month() != f.month.month())
        resetFolders(f, home, QDate(today.year(), today.month(), 1));
    return f;
}

// Forgets which folders were made, so the next write makes them again.
void forgetFolders()
{
    folders().stale = true;
}

// The folder an archive file goes into, made the first time it is used this month.
QString archiveFolder(const QString &subFolder)
{
    Folders &f = currentFolders(localSecond().date);
    const bool test = G.LDEV;
    if (subFolder.isEmpty())
        return f.monthPath[test];
    const QString path = f.monthPath[test] + QLatin1Char('/') + subFolder;
    auto &made = f.madeSubFolders[test];
    if (std::find(made.begin(), made.end(), subFolder) == made.end()) {
        ensurePrivateFolder(path);
        made.push_back(subFolder);
    }
    return path;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

// Creates or overwrites the file with the bytes; the error text, or "" when written.
// An existing file is removed and created anew rather than truncated: ext4
// writes a truncated-and-rewritten file out to disk when it is closed (its
// guard against losing data on a crash), which costs a quarter of a
// millisecond per file, and names stamped to the second repeat many times a
// second during a run.
QString writeWhole(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && ::unlink(name.constData()) == 0)
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const bool written = writeAll(fd, bytes);
    const int error = errno;
    ::close(fd);
    return written ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

// A log file kept open for appending while its path stays the same; each
// entry is one write. A file removed meanwhile (with its folder, or by the
// operator) is noticed before the write and created anew.
class LogFile {
public:
    explicit LogFile(QString kind) : kind_(std::move(kind)) {}
    ~LogFile() { close(); }

    // Appends the entry; the error text, or "" when written.
    QString append(const QDate &today, const QByteArray &entry)
    {
        if (fd_ >= 0 && !current(currentFolders(today)))
            close();
        if (fd_ >= 0 && stillLinked() && writeAll(fd_, entry))
            return {};
        close();
        if (!open(today)) {
            // The folders may have gone: make them again and try once more.
            forgetFolders();
            if (!open(today))
                return QString::fromLocal8Bit(std::strerror(errno));
        }
        if (writeAll(fd_, entry))
            return {};
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return error;
    }

    QString path() const { return path_; }

    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    // Still the file of these folders (working folder and month), mode and user.
    bool current(const Folders &f) const
    {
        return generation_ == f.generation && test_ == G.LDEV && user_ == G.AUSER.login;
    }

    bool stillLinked() const
    {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 && st.st_nlink > 0;
    }

    bool open(const QDate &today)
    {
        const Folders &f = currentFolders(today);
        generation_ = f.generation;
        test_ = G.LDEV;
        user_ = G.AUSER.login;
        path_ = f.monthPath[test_] + QStringLiteral("/LOG/")
                + navLogFileName(kind_, QString::fromStdString(user_), today);
        fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        return fd_ >= 0;
    }

    QString kind_;
    QString path_;
    int fd_ = -1;
    int generation_ = 0;
    bool test_ = false;
    std::string user_;
};

enum class LogKind { Trace, Error, Warning };

LogFile &logFile(LogKind kind)
{
    static LogFile trace{QString()}, error{QStringLiteral("ERROR_")}, warning{QStringLiteral("WARNING_")};
    return kind == LogKind::Error ? error : kind == LogKind::Warning ? warning : trace;
}

// The user name as it goes into the entries, converted once per login.
const QByteArray &userText()
{
    static std::string login;
    static QByteArray text;
    if (text.isNull() || login != G.AUSER.login) {
        login = G.AUSER.login;
        text = QString::fromStdString(login).toUtf8();
    }
    return text;
}

// The message on one line: every line break becomes a blank.
QString oneLine(QString message)
{
    message.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    message.replace(QLatin1Char('\r'), QLatin1Char(' '));
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return message;
}

void appendEntry(LogKind kind, const QString &tag, const QString &message)
{
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    const LocalSecond &now = localSecond(msecs);
    const int ms = int(msecs % 1000);
    const char millis[] = {'.', char('0' + ms / 100), char('0' + ms / 10 % 10), char('0' + ms % 10)};
    const QByteArray &user = userText();
    const QByteArray text = oneLine(message).toUtf8();
    QByteArray entry;
    entry.reserve(now.entryTime.size() + user.size() + text.size() + 12);
    entry += '\n';
    entry += now.entryTime;
    entry.append(millis, sizeof millis);
    entry += ": ";
    entry += user;
    entry += " : ";
    entry += text;

    LogFile &log = logFile(kind);
    const QString error = log.append(now.date, entry);
    if (error.isEmpty())
        return;
    ui::MSGBOX(tag + "\n- Ole2TxtError(): " + error + "\n- oErr:description: " + log.path(),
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
    return currentFolders(localSecond().date).monthPath[G.LDEV];
}

QString navLogFileName(const QString &kind, const QString &user, const QDate &month)
{
    return QStringLiteral("NavRestApiV3_") + kind + user + QStringLiteral("_%1_%2.log").arg(month.year(), 5).arg(month.month(), 3);
}

// The archive holds the operator's invoices and the client's exchanges: its
// folders are created for their owner only.
void createNavLogFolders()
{
    currentFolders(localSecond().date);
}

void createNavFolders()
{
    Folders &f = currentFolders(localSecond().date);
    if (f.allMade) {
        // One look per run at whether the month folders are still there.
        struct stat st {};
        if (::stat(QFile::encodeName(f.monthPath[0]).constData(), &st) == 0
            && ::stat(QFile::encodeName(f.monthPath[1]).constData(), &st) == 0)
            return;
        resetFolders(f, f.home, f.month);
    }
    for (bool test : {false, true}) {
        auto &made = f.madeSubFolders[test];
        made.clear();
        for (const char *sub : NAV_XML_FOLDERS) {
            ensurePrivateFolder(f.monthPath[test] + QLatin1Char('/') + QLatin1String(sub));
            made.push_back(QString::fromLatin1(sub));
        }
    }
    ensureFolder(homePath("LOG"));
    ensureFolder(homePath("LOG-TESZT"));
    f.allMade = true;
}

void closeNavLogs()
{
    for (LogKind kind : {LogKind::Trace, LogKind::Error, LogKind::Warning})
        logFile(kind).close();
}

void NAVLOGV3(const QString &message)
{
    appendEntry(LogKind::Trace, QStringLiteral("NavLog: "), message);
}

void NAVERRORLOGV3(const QString &message)
{
    G.LGLOBALNAVERROR = true;
    appendEntry(LogKind::Error, QStringLiteral("NavErrorLog: "), message);
}

void NAVWARNINGLOGV3(const QString &message)
{
    G.LGLOBALNAVWARNING = true;
    appendEntry(LogKind::Warning, QStringLiteral("NavWarningLog: "), message);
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
    // Most documents (answers, invoice data) hold none of the secrets: no search for them.
    if (!xml.contains(QLatin1String("passwordHash")) && !xml.contains(QLatin1String("xchangeToken")))
        return xml;
    static const QRegularExpression secret(
        QStringLiteral("(<(?:[\\w.-]+:)?(passwordHash|exchangeToken|encodedExchangeToken)(?:\\s[^>]*)?>)[^<]*(</)"));
    QString out = xml;
    out.replace(secret, QStringLiteral("\\1********\\3"));
    return out;
}

QString navFileStamp()
{
    return localSecond().stamp;
}

void XMLLOGV3(const QString &fileName, const QString &xml, const QString &subFolder)
{
    QString text = maskNavSecrets(xml);
    if (G.LDEV)
        text.replace(QStringLiteral("><"), QStringLiteral(">\n<"));
    const QByteArray bytes = text.toUtf8();
    QString path = archiveFolder(subFolder) + QLatin1Char('/') + fileName;
    QString error = writeWhole(path, bytes);
    if (!error.isEmpty()) {
        // The folders may have gone (or the month changed): make them again and try once more.
        forgetFolders();
        path = archiveFolder(subFolder) + QLatin1Char('/') + fileName;
        error = writeWhole(path, bytes);
    }
    if (!error.isEmpty())
        NAVSTEPERROR(QStringLiteral("TRY-CACHE ERROR in UTIL: XmlLogV3()"), error, path);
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
