/*
 * Wraps the Qt and POSIX calls the program uses for host name, user, address, disk space and
 * opening files or URLs. The workgroup comes from kelvos.ini.
 */
#include "platform/os.h"

#include "platform/paths.h"

#include <QDesktopServices>
#include <QHostInfo>
#include <QStorageInfo>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

namespace kelvos {

std::string computerName()
{
    return QHostInfo::localHostName().toUpper().toStdString();
}

std::string osUserName()
{
    // Uses the effective user's account name, then $USER, and returns an empty string when neither
    // is set.
    if (const passwd *pw = getpwuid(geteuid()))
        return pw->pw_name;
    const QByteArray env = qgetenv("USER");
    return env.toStdString();
}

std::string workgroup()
{
    return installSetting("os/workgroup", "WORKGROUP").toStdString();
}

std::string ownIpAddress()
{
    // Resolves the host's own name, prefers the first IPv4 address, otherwise takes the first
    // address of any kind.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString().toStdString();
    return info.addresses().isEmpty() ? std::string() : info.addresses().first().toString().toStdString();
}

DiskSpace diskSpace(const QString &path)
{
    QStorageInfo info(path);
    return {std::uint64_t(info.bytesTotal()), std::uint64_t(info.bytesAvailable())};
}

bool openWithAssociatedProgram(const QString &pathOrUrl)
{
    // Text containing "://" or starting with "mailto:" is taken as a URL, and anything else as a
    // local file path.
    const QUrl url = pathOrUrl.contains("://") || pathOrUrl.startsWith("mailto:") ? QUrl(pathOrUrl)
                                                                                  : QUrl::fromLocalFile(pathOrUrl);
    return QDesktopServices::openUrl(url);
}

}  // namespace kelvos
