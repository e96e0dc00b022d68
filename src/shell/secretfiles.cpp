/*
 * Collects the paths that hold secrets and reports those that widerRightsWarning flags.
 * secretPaths gives the ini file and the server table when they exist, then the month folders
 * under homePath("XML") with their direct sub-folders; warnAboutOpenSecrets walks that list and
 * sends each non-empty warning to standard error and the error log.
 */
#include "shell/secretfiles.h"

#include "data/sqllog.h"
#include "platform/paths.h"
#include "shell/szerverek_tabla.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace kelvos {

namespace {

// The month folders of the archive (" 2024_ 11_NAV3", " 2024_ 11_NAV3-TESZT") and their sub-folders.
QStringList archiveFolders()
{
    // Accepts optional spaces before each number and an optional "-TESZT" suffix; folders with
    // other names are skipped along with their contents.
    static const QRegularExpression month(QStringLiteral("^ *\\d+_ *\\d+_NAV3(-TESZT)?$"));
    QStringList folders;
    const QDir root(homePath("XML"));
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!month.match(name).hasMatch())
            continue;
        const QDir folder(root.filePath(name));
        folders << folder.path();
        // Only one level below each month folder is listed; deeper folders are not included.
        for (const QString &sub : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            folders << folder.filePath(sub);
    }
    return folders;
}

}  // namespace

QStringList secretPaths()
{
    QStringList paths;
    for (const QString &file : {iniPath(), serverTablePath()})
        if (QFileInfo::exists(file))
            paths << file;
    return paths + archiveFolders();
}

QStringList warnAboutOpenSecrets()
{
    QStringList warnings;
    for (const QString &path : secretPaths()) {
        const QString warning = widerRightsWarning(path);
        if (warning.isEmpty())
            continue;
        warnings << warning;
        std::fprintf(stderr, "%s\n", warning.toUtf8().constData());
        ERRORLOG(warning.toStdString());
    }
    return warnings;
}

}  // namespace kelvos
