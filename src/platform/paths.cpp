#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <array>
#include <mutex>

namespace kelvos {

namespace {

QString g_home;

// One spelling for each folder that the system writes in several ways.
struct Spelling {
    const char *variant;
    const char *canonical;
};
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
    if (fi.exists())
        return false;
    return QDir().mkpath(path);
}

QString iniPath()
{
    return QDir(homeDir()).filePath("kelvos.ini");
}

QString installSetting(const QString &key, const QString &defaultValue)
{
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
