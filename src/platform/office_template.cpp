/*
 * Fills a template by copying it to the target and editing the copy's zip entries through libzip.
 * Each entry whose name ends in .xml is read whole, and every placeholder in it is replaced by its
 * value, both in XML-escaped form. Only changed entries are handed back as new sources, and
 * zip_close writes them. On any failure the archive changes are discarded and the target is
 * removed.
 */
#include "platform/office_template.h"

#include <QFile>
#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace kelvos::office {

namespace {

QByteArray xmlEscaped(const QString &text)
{
    // toHtmlEscaped covers &, <, > and double quotes, and apostrophes are added here. Placeholders
    // are escaped as well, so one containing & matches the way it appears in the XML.
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&apos;")).toUtf8();
}

// Reads the entry's full uncompressed size, and a short read counts as failure.
bool readEntry(zip_t *archive, zip_uint64_t index, QByteArray &data)
{
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        return false;
    zip_file_t *file = zip_fopen_index(archive, index, 0);
    if (!file)
        return false;
    data.resize(qsizetype(stat.size));
    const zip_int64_t got = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    return got == zip_int64_t(stat.size);
}

// Hands a copy of `data` to the archive, which frees it when written.
bool replaceEntry(zip_t *archive, zip_uint64_t index, const QByteArray &data)
{
    // At least one byte is allocated, so an empty part still gets a buffer.
    void *copy = std::malloc(size_t(std::max<qsizetype>(data.size(), 1)));
    if (!copy)
        return false;
    std::memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t *source = zip_source_buffer(archive, copy, zip_uint64_t(data.size()), 1);
    if (!source) {
        std::free(copy);
        return false;
    }
    // When the replacement fails, the source still belongs to this function, and freeing it also
    // frees the copy.
    if (zip_file_replace(archive, index, source, ZIP_FL_ENC_UTF_8) != 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

bool fillEntries(zip_t *archive, const Placeholders &values, QString &error)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        if (!name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            continue;
        QByteArray xml;
        if (!readEntry(archive, zip_uint64_t(i), xml)) {
            error = QStringLiteral("Olvashatatlan rész: ") + name;
            return false;
        }
        QByteArray filled = xml;
        // Replacements run in list order, so a value containing a later placeholder's text is
        // replaced too. Empty placeholders are skipped because they would match everywhere.
        for (const auto &[placeholder, value] : values)
            if (!placeholder.isEmpty())
                filled.replace(xmlEscaped(placeholder), xmlEscaped(value));
        if (filled != xml && !replaceEntry(archive, zip_uint64_t(i), filled)) {
            error = QStringLiteral("Nem írható rész: ") + name;
            return false;
        }
    }
    return true;
}

}  // namespace

bool fillTemplate(const QString &templatePath, const QString &target, const Placeholders &values, QString *error)
{
    QString reason;
    // The old target is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    if (!QFile::copy(templatePath, target)) {
        reason = QStringLiteral("A sablon nem másolható: ") + templatePath;
    } else {
        const QByteArray file = QFile::encodeName(target);
        int code = 0;
        zip_t *archive = zip_open(file.constData(), 0, &code);
        if (!archive) {
            reason = QStringLiteral("A sablon nem dokumentum: ") + templatePath;
        } else if (!fillEntries(archive, values, reason)) {
            zip_discard(archive);
        } else if (zip_close(archive) != 0) {
            reason = QString::fromUtf8(zip_strerror(archive)) + QStringLiteral(": ") + target;
            zip_discard(archive);
        }
    }
    if (reason.isEmpty())
        return true;
    QFile::remove(target);
    if (error)
        *error = reason;
    return false;
}

}  // namespace kelvos::office
