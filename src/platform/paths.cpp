/*
 * Turns the program's folder names into real paths under the working folder or drive root,
 * tolerating differences in letter case. It also creates owner-only files and folders and reads
 * and writes the kelvos.ini settings. The working folder is read once and cached in g_home.
 * resolveUnder walks each path part through canonicalPart and then a case-insensitive directory
 * match. installSetting goes through iniPath, which creates the file owner-only before QSettings
 * writes it.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <array>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvos {

namespace {

// Empty until homeDir first computes it or setHomeDir sets it, so later changes to $KELVOS_HOME
// are ignored.
QString g_home;

// One spelling for each folder that the system writes in several ways.
struct Spelling {
    const char *variant;
    const char *canonical;
};
// Matched against the lower-cased part, so "log" and "Log" both become "LOG", and "SZERZODÉSEK"
// lowers to "szerzodések".
constexpr std::array<Spelling, 6> kCanonical = {{
    {"xml", "Xml"},
    {"log", "LOG"},
    {"kepek", "Kepek"},
    {"szerzodesek", "Szerzodések"},
    {"szerzodések", "Szerzodések"},
    {"dokumentumok", "Dokumentumok"},
}};

QString canonicalPart(const QString &part)
{
    const QString lower = part.toLower();
    for (const auto &s : kCanonical)
        if (lower == QString::fromUtf8(s.variant))
            return QString::fromUtf8(s.canonical);
    return part;
}

// Joins `relative` to `base` part by part, reusing an existing entry whose
// name differs only in letter case.
QString resolveUnder(const QString &base, std::string_view relative)
{
    QString rel = QString::fromUtf8(relative.data(), qsizetype(relative.size()));
    rel.replace('\\', '/');
    QString path = base;
    const QStringList parts = rel.split('/', Qt::SkipEmptyParts);
    for (const QString &raw : parts) {
        const QString part = canonicalPart(raw);
        QDir dir(path);
        QString chosen = part;
        // The directory is scanned only when the exact name is missing, and the first
        // case-insensitive match wins. Otherwise the canonical spelling is kept, so missing paths
        // are built with it. For example, "Xml\\KSA" becomes base/Xml/KSA, or base/xml/ksa if that
        // already exists.
        if (!QFileInfo::exists(dir.filePath(part)) && dir.exists()) {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString &e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    chosen = e;
                    break;
                }
            }
        }
        path = dir.filePath(chosen);
    }
    return path;
}

}  // namespace

QString homeDir()
{
    if (g_home.isEmpty()) {
        const QByteArray env = qgetenv("KELVOS_HOME");
        // A relative $KELVOS_HOME is made absolute against the current folder.
        g_home = env.isEmpty() ? QDir::currentPath() : QDir(QString::fromLocal8Bit(env)).absolutePath();
    }
    return g_home;
}

void setHomeDir(const QString &dir)
{
    g_home = QDir(dir).absolutePath();
}

QString driveRoot()
{
    const QByteArray env = qgetenv("KELVOS_DRIVE_ROOT");
    // Unlike homeDir, this is read from the environment on every call.
    return env.isEmpty() ? homeDir() : QDir(QString::fromLocal8Bit(env)).absolutePath();
}

QString homePath(std::string_view relative)
{
    return resolveUnder(homeDir(), relative);
}

QString drivePath(std::string_view relative)
{
    return resolveUnder(driveRoot(), relative);
}

bool ensureFolder(const QString &path)
{
    QFileInfo fi(path);
    if (fi.isDir())
        return true;
    // A file of that name means the folder cannot be made.
    if (fi.exists())
        return false;
    return QDir().mkpath(path);
}

bool ensurePrivateFolder(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.isDir())
        return true;
    if (fi.exists())
        return false;
    const QString parent = fi.absolutePath();
    // Missing parents are created first, each with 0700, and existing ones are left untouched.
    // Recursion stops at the root, whose parent is itself.
    if (parent != fi.absoluteFilePath() && !ensurePrivateFolder(parent))
        return false;
    // A failed mkdir still counts as success when the folder exists by now.
    return ::mkdir(QFile::encodeName(fi.absoluteFilePath()).constData(), 0700) == 0 || QFileInfo(path).isDir();
}

bool ensurePrivateFile(const QString &path)
{
    // O_EXCL means an existing file is never truncated and its rights are never changed. In that
    // case the result depends only on whether it is a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EEXIST && QFileInfo(path).isFile();
}

QString widerRightsWarning(const QString &path)
{
    struct stat st {};
    // Any group or other permission bit triggers the warning, for example mode 644 with advice to
    // chmod 600. A failed stat gives no warning.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || (st.st_mode & 077) == 0)
        return {};
    const bool folder = S_ISDIR(st.st_mode);
    return QStringLiteral("Figyelem: mások is hozzáférnek ehhez a titkot tartalmazó %1: %2 (jogai: %3). "
                          "Javítás: chmod %4 \"%2\"")
        .arg(folder ? QStringLiteral("mappához") : QStringLiteral("fájlhoz"), path,
             QString::number(st.st_mode & 0777, 8), folder ? QStringLiteral("700") : QStringLiteral("600"));
}

QString iniPath()
{
    // Every call makes sure the folder and an owner-only file exist before QSettings opens the
    // file.
    const QString path = QDir(homeDir()).filePath("kelvos.ini");
    // QSettings keeps the rights of the file it rewrites, so the file that
    // holds the installation's secrets is made the owner's only before the first write.
    ensureFolder(homeDir());
    ensurePrivateFile(path);
    return path;
}

QString installSetting(const QString &key, const QString &defaultValue)
{
    // Serialises the check and the default write, so concurrent first reads of a key write its
    // default once.
    static std::mutex lock;
    std::lock_guard guard(lock);
    QSettings ini(iniPath(), QSettings::IniFormat);
    if (!ini.contains(key)) {
        ini.setValue(key, defaultValue);
        ini.sync();
        return defaultValue;
    }
    return ini.value(key).toString();
}

void setInstallSetting(const QString &key, const QString &value)
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.setValue(key, value);
    ini.sync();
}

}  // namespace kelvos
