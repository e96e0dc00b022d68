#pragma once
// A local dBase table (the server list) read and written as raw bytes, so
// that scrambled values survive byte for byte, with dBase-style table and
// record locks taken as file locks.

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace kelvos {

struct DbfField {
    std::string name;
    int width = 10;  // character fields only
};

// One record: the raw bytes of each field (blank-padded to the field width).
struct DbfRecord {
    int number = 0;  // record number from 1
    bool deleted = false;
    std::vector<std::string> fields;
};

// Creates the table with character fields; false when it cannot be written.
bool dbfCreate(const QString &path, const std::vector<DbfField> &fields);
// The table's field names and widths (empty when the file cannot be read).
std::vector<DbfField> dbfFields(const QString &path);
// Every record, deleted ones included (callers skip them); nothing when unreadable.
std::optional<std::vector<DbfRecord>> dbfRead(const QString &path);

// Writes are made under a lock and give false when the lock or the write failed.
// Appends a record (table lock) and returns its number, 0 on failure.
int dbfAppend(const QString &path, const std::vector<std::string> &fields);
// Rewrites one record's fields (record lock); a field left nullopt keeps its bytes.
bool dbfWrite(const QString &path, int number, const std::vector<std::optional<std::string>> &fields);
// Marks a record deleted (record lock).
bool dbfDelete(const QString &path, int number);

// How locks are awaited: the number of attempts and the pause between them.
// Every failed attempt shows "Dolgoznak: <alias>-on Vár:NN" (table) or
// "Dolgoznak: <alias> tételen Vár:NN" (record) in the wait window.
struct LockPolicy {
    int attempts = 100;
    int pauseMs = 100;
};
void setLockPolicy(LockPolicy policy);

// A lock held until destroyed (used by tests to play the other workstation).
class DbfLock {
public:
    // record 0 locks the whole table.
    DbfLock(const QString &path, int record);
    ~DbfLock();
    DbfLock(const DbfLock &) = delete;
    DbfLock &operator=(const DbfLock &) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// ZLOCK: takes a table ("F") or record ("R") lock with the retries of the lock
// policy; -1 when it could not be had, else a descriptor to release with ZUNLOCK.
int ZLOCK(const QString &path, const QString &alias, char kind, int record);
void ZUNLOCK(int handle);

}  // namespace kelvos
