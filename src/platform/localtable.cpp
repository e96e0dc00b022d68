/*
 * Reads and writes a dBase table through shapelib as raw record tuples, and guards each write with
 * POSIX fcntl write locks on bytes far past the end of the file. The writers, dbfAppend, dbfWrite
 * and dbfDelete, first take a lock through ZLOCK on a descriptor of their own. They then open the
 * table with shapelib and build a full record buffer, splicing blank-padded field bytes in at
 * offsets computed from the header. They write that buffer, close the table and release the lock
 * with ZUNLOCK. g_policy, set by setLockPolicy, decides how often ZLOCK retries and how long it
 * pauses. The readers take no lock.
 */
#include "platform/localtable.h"

#include "platform/ui.h"

#include <shapefil.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cstring>

namespace kelvos {

namespace {

// Starts with the LockPolicy defaults until setLockPolicy replaces it, and ZLOCK reads it on every
// call.
LockPolicy g_policy;

// dBase programs lock bytes far beyond the end of the file: the table is the
// whole region, a record one byte in it, so the two kinds exclude each other.
constexpr off_t kLockBase = 1000000000;
constexpr off_t kLockSpan = 1000000000;

// Record 0 locks the whole region [kLockBase, kLockBase + kLockSpan), and record n locks the
// single byte kLockBase + n, so record 5 is byte 1000000005, inside the table region. F_SETLK
// fails at once on a conflict, while F_SETLKW waits. A write lock needs a descriptor opened for
// writing, which is why callers open with O_RDWR.
bool lockRange(int fd, int record, bool wait)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = record == 0 ? kLockBase : kLockBase + record;
    fl.l_len = record == 0 ? kLockSpan : 1;
    return fcntl(fd, wait ? F_SETLKW : F_SETLK, &fl) == 0;
}

// Offsets run on from byte 1 in header order, so fields of widths 10 and 5 start at bytes 1 and
// 11. Widths are collected only when the caller asks for them.
std::vector<int> fieldOffsets(DBFHandle h, std::vector<int> *widths)
{
    std::vector<int> offsets;
    int offset = 1;  // byte 0 of a record is the deletion flag
    for (int i = 0; i < DBFGetFieldCount(h); ++i) {
        int width = 0;
        char name[12];
        DBFGetFieldInfo(h, i, name, &width, nullptr);
        offsets.push_back(offset);
        if (widths)
            widths->push_back(width);
        offset += width;
    }
    return offsets;
}

// This must match the tuple length shapelib reads and writes: widths 10 and 5 give 1 + 10 + 5 = 16
// bytes.
int recordLength(const std::vector<int> &widths)
{
    int length = 1;
    for (int w : widths)
        length += w;
    return length;
}

// Truncates or blank-pads to exactly width bytes: "abc" at width 5 becomes "abc  ", and "abcdefg"
// becomes "abcde".
std::string fitted(std::string value, int width)
{
    value.resize(size_t(width), ' ');
    return value;
}

// shapelib keeps the extension of a table in lower or upper case (".dbf",
// ".DBF") whatever the caller writes; locks go to the file it really uses.
QString actualFile(const QString &path)
{
    // completeBaseName drops only the last suffix, so "/x/Server.Dbf" is tried as "/x/Server.dbf"
    // and then "/x/Server.DBF". If neither exists, the absolute given path is returned and the
    // later open without O_CREAT fails.
    const QFileInfo info(path);
    const QString base = info.absolutePath() + "/" + info.completeBaseName();
    for (const char *ext : {".dbf", ".DBF"})
        if (QFileInfo::exists(base + ext))
            return base + ext;
    return info.absoluteFilePath();
}

// Closes the table on every exit from the enclosing scope. h stays null when DBFOpen fails, and
// each user checks it.
struct Handle {
    DBFHandle h = nullptr;
    explicit Handle(const QString &path, const char *mode) : h(DBFOpen(QFileInfo(path).absoluteFilePath().toLocal8Bit().constData(), mode)) {}
    ~Handle()
    {
        if (h)
            DBFClose(h);
    }
};

}  // namespace

void setLockPolicy(LockPolicy policy)
{
    g_policy = policy;
}

// Makes one non-waiting attempt with no retries or pause, so held() is false when the file cannot
// be opened or the range is already locked.
DbfLock::DbfLock(const QString &path, int record)
{
    fd_ = ::open(actualFile(path).toLocal8Bit().constData(), O_RDWR);
    if (fd_ >= 0 && !lockRange(fd_, record, false)) {
        ::close(fd_);
        fd_ = -1;
    }
}

DbfLock::~DbfLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Kind 'F' ignores record and locks the table, and any other kind locks the given record. A record
// of 0 with kind 'R' therefore also locks the whole table.
int ZLOCK(const QString &path, const QString &alias, char kind, int record)
{
    const int fd = ::open(actualFile(path).toLocal8Bit().constData(), O_RDWR);
    if (fd < 0)
        return -1;
    const int target = kind == 'F' ? 0 : record;
    // Each failed try shows the wait text with the attempt number padded to two places, then tries
    // again. With attempts of 0 or less, no try is made and -1 is returned.
    for (int attempt = 1; attempt <= g_policy.attempts; ++attempt) {
        if (lockRange(fd, target, false))
            return fd;
        const QString where = kind == 'F' ? alias + "-on" : alias + " tételen";
        ui::PAUSE(QStringLiteral("Dolgoznak: %1 Vár:%2").arg(where).arg(attempt, 2), g_policy.pauseMs);
    }
    ::close(fd);
    return -1;
}

void ZUNLOCK(int handle)
{
    if (handle >= 0)
        ::close(handle);  // closing the descriptor releases its locks
}

bool dbfCreate(const QString &path, const std::vector<DbfField> &fields)
{
    // Every field is a character field with no decimals. If one DBFAddField fails, the rest are
    // skipped and chmod is not attempted.
    DBFHandle h = DBFCreateEx(QFileInfo(path).absoluteFilePath().toLocal8Bit().constData(), "LDID/200");
    if (!h)
        return false;
    bool ok = true;
    for (const DbfField &f : fields)
        ok = ok && DBFAddField(h, f.name.c_str(), FTString, f.width, 0) >= 0;
    DBFClose(h);
    // The table holds connection secrets: it becomes the owner's only before
    // any record is written (shapelib picks the extension's case itself).
    return ok && ::chmod(actualFile(path).toLocal8Bit().constData(), 0600) == 0;
}

std::vector<DbfField> dbfFields(const QString &path)
{
    Handle t(path, "rb");
    std::vector<DbfField> out;
    if (!t.h)
        return out;
    for (int i = 0; i < DBFGetFieldCount(t.h); ++i) {
        char name[12];
        int width = 0;
        DBFGetFieldInfo(t.h, i, name, &width, nullptr);
        out.push_back({name, width});
    }
    return out;
}

// Field bytes are returned untrimmed, and '*' in byte 0 marks a deleted record. A null tuple ends
// the loop, and the records read so far are still returned.
std::optional<std::vector<DbfRecord>> dbfRead(const QString &path)
{
    Handle t(path, "rb");
    if (!t.h)
        return std::nullopt;
    std::vector<int> widths;
    const std::vector<int> offsets = fieldOffsets(t.h, &widths);
    std::vector<DbfRecord> out;
    for (int i = 0; i < DBFGetRecordCount(t.h); ++i) {
        const char *raw = DBFReadTuple(t.h, i);
        if (!raw)
            break;
        DbfRecord rec;
        rec.number = i + 1;
        rec.deleted = raw[0] == '*';
        for (size_t f = 0; f < offsets.size(); ++f)
            rec.fields.emplace_back(raw + offsets[f], size_t(widths[f]));
        out.push_back(std::move(rec));
    }
    return out;
}

int dbfAppend(const QString &path, const std::vector<std::string> &fields)
{
    // A table lock is needed because the new record's index is the current count, so two appenders
    // cannot take the same index.
    const int lock = ZLOCK(path, QFileInfo(path).completeBaseName(), 'F', 0);
    if (lock < 0)
        return 0;
    int number = 0;
    {
        Handle t(path, "rb+");
        if (t.h) {
            std::vector<int> widths;
            const std::vector<int> offsets = fieldOffsets(t.h, &widths);
            // The buffer starts as all blanks, so byte 0 marks the record as not deleted and
            // fields the caller leaves out stay blank. Extra caller fields are ignored.
            std::string raw(size_t(recordLength(widths)), ' ');
            for (size_t f = 0; f < offsets.size() && f < fields.size(); ++f)
                raw.replace(size_t(offsets[f]), size_t(widths[f]), fitted(fields[f], widths[f]));
            const int at = DBFGetRecordCount(t.h);
            if (DBFWriteTuple(t.h, at, raw.data()))
                number = at + 1;
        }
    }
    ZUNLOCK(lock);
    return number;
}

bool dbfWrite(const QString &path, int number, const std::vector<std::optional<std::string>> &fields)
{
    const int lock = ZLOCK(path, QFileInfo(path).completeBaseName(), 'R', number);
    if (lock < 0)
        return false;
    bool ok = false;
    {
        Handle t(path, "rb+");
        if (t.h && number >= 1 && number <= DBFGetRecordCount(t.h)) {
            std::vector<int> widths;
            const std::vector<int> offsets = fieldOffsets(t.h, &widths);
            // Starting from the stored tuple keeps the deletion flag and every nullopt field byte
            // for byte.
            const char *current = DBFReadTuple(t.h, number - 1);
            if (current) {
                std::string raw(current, size_t(recordLength(widths)));
                for (size_t f = 0; f < offsets.size() && f < fields.size(); ++f)
                    if (fields[f])
                        raw.replace(size_t(offsets[f]), size_t(widths[f]), fitted(*fields[f], widths[f]));
                ok = DBFWriteTuple(t.h, number - 1, raw.data());
            }
        }
    }
    ZUNLOCK(lock);
    return ok;
}

bool dbfDelete(const QString &path, int number)
{
    const int lock = ZLOCK(path, QFileInfo(path).completeBaseName(), 'R', number);
    if (lock < 0)
        return false;
    bool ok = false;
    {
        Handle t(path, "rb+");
        // Only the deletion flag is set, so the record stays in the file and dbfRead reports it
        // with deleted true.
        ok = t.h && number >= 1 && number <= DBFGetRecordCount(t.h) && DBFMarkRecordDeleted(t.h, number - 1, 1);
    }
    ZUNLOCK(lock);
    return ok;
}

}  // namespace kelvos
