/*
 * Appends lines to the log files in the user's "LOG" folder ("LOG-TESZT" when G.LDEV is set):
 * SQLLOG writes to a file named after the login, ERRORLOG to one shared error file. Each entry is
 * first shaped, then handed to appendLine, which makes sure the folder exists and opens the file
 * anew on every call, so no file stays open between entries.
 */
#include "data/sqllog.h"

#include "data/globals.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace kelvos {

namespace {

std::string entryText(std::string_view text, std::string_view mode)
{
    if (mode == "NoTime")
        return std::string(text);
    const std::string t = trim(text);
    if (t.empty())
        return " ";
    if (t == "-" || t == "=" || t == "#")
        return std::string(132, t[0]);
    const QDateTime now = QDateTime::currentDateTime();
    // The stamp goes in front of the original, untrimmed text.
    return now.toString("yyyy.MM.dd hh:mm:ss").toStdString() + ": " + std::string(text);
}

// Lines are separated by CR LF and a file never ends with a line break.
void appendLine(const QString &folder, const QString &fileName, const std::string &line)
{
    QString dir = folder;
    // When the home log folder cannot be made, the drive's folder of the same name is tried; if
    // that fails too, the entry is dropped silently.
    if (!ensureFolder(dir)) {
        dir = drivePath(G.LDEV ? "LOG-TESZT" : "LOG");
        if (!ensureFolder(dir))
            return;
    }
    QFile f(QDir(dir).filePath(fileName));
    if (!f.open(QIODevice::Append))
        return;
    // The break is written before each line rather than after it, so only a file that already has
    // content gets one.
    if (f.size() > 0)
        f.write("\r\n");
    f.write(line.data(), qint64(line.size()));
}

QString logFolder()
{
    return homePath(G.LDEV ? "LOG-TESZT" : "LOG");
}

}  // namespace

void SQLLOG(std::string_view text, std::string_view suffix, std::string_view mode)
{
    const std::string name = G.AUSER.login + (suffix.empty() ? std::string("_sql.log") : "_" + std::string(suffix));
    appendLine(logFolder(), QString::fromStdString(name), entryText(text, mode));
}

void ERRORLOG(std::string_view text, std::string_view mode)
{
    std::string line;
    if (mode == "NoTime")
        line = std::string(text);
    else
        line = QDateTime::currentDateTime().toString("yyyy.MM.dd hh:mm:ss").toStdString() + ": " + std::string(text);
    appendLine(logFolder(), QStringLiteral("kelvos_error.log"), line);
}

void LOGSTEPERROR(std::string_view label, std::string_view errorText, std::string_view description,
                  std::string_view suffix)
{
    SQLLOG(std::string(label) + " - Ole2TxtError(): " + std::string(errorText), suffix);
    SQLLOG(std::string(label) + " - oErr:description: " + std::string(description), suffix);
}

}  // namespace kelvos
