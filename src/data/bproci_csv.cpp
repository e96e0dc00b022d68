// CSV records and the small text files the program reads line by line.
#include "data/bproci.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace kelvos {

namespace {

// A name the system gives relative to the working folder, or an absolute path.
QString resolve(const QString &fileName)
{
    if (QDir::isAbsolutePath(fileName))
        return fileName;
    return homePath(fileName.toStdString());
}

std::optional<QByteArray> readFile(const QString &fileName)
{
    QFile file(resolve(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Lines separated by LF; CR dropped; a Ctrl-Z ends the text; no empty line
// after a final line break.
std::vector<std::string> splitLines(QByteArray content)
{
    const qsizetype eof = content.indexOf('\x1a');
    if (eof >= 0)
        content.truncate(eof);
    content.replace("\r", "");
    std::vector<std::string> lines;
    for (const QByteArray &line : content.split('\n'))
        lines.push_back(line.toStdString());
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

}  // namespace

std::vector<std::string> EXTRACTCSVRECORD(std::string_view record, std::string_view separator)
{
    if (separator.empty())
        separator = ";";
    const std::string r = trim(record);
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at = r.find(separator); at != std::string::npos; at = r.find(separator, start)) {
        fields.push_back(r.substr(start, at - start));
        start = at + separator.size();
    }
    fields.push_back(r.substr(start));
    return fields;
}

std::string IMPORTCSVRECORD(const QString &fileName)
{
    QFile file(resolve(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        ui::MSGBOX("(1) FILE NYITÁSI HIBA! File: " + fileName, "Hiba:", ui::Icon::Error);
        return {};
    }
    ui::WAITON("TÜRELEM! Adatok legyűjtése: " + fileName);
    const std::vector<std::string> lines = splitLines(file.readAll());
    ui::WAITOFF();
    if (lines.empty())
        return {};
    // A lone header line comes back as it is.
    if (lines.size() == 1)
        return lines.front();
    std::string last = lines.back();
    for (char &c : last)
        if (c == '"' || c == '\'')
            c = '#';
    return last;
}

std::vector<std::string> TOMBTOLT(const QString &fileName)
{
    const auto content = readFile(fileName);
    if (!content) {
        ui::MSGBOX("Rendszerhiba! Hiányzó állomány: " + fileName);
        return {};
    }
    return splitLines(*content);
}

namespace {

// The invoice footer files are written by hand: UTF-8 when the file is valid
// UTF-8, else Windows-1250 as the older files are.
std::vector<std::string> footerLines(const char *fileName)
{
    QByteArray content = readFile(fileName).value_or(QByteArray());
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(content));
    if (utf8.hasError())
        content = QByteArray::fromStdString(fromCp1250(content.toStdString()));
    return splitLines(content);
}

}  // namespace

std::vector<std::string> SZLADUMA()
{
    return footerLines("SZAMLA.TXT");
}

std::vector<std::string> SZLADUMA2()
{
    return footerLines("SZAMLA2.TXT");
}

}  // namespace kelvos
