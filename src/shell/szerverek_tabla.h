#pragma once
// The local server list "Rendszer\Server.Dbf": one dBase record per database
// server, its connection fields scrambled with the installation's key.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace kelvos {

struct ServerEntry {
    int record = 0;    // record number in the table (0 for a new entry)
    std::string id;    // ServerId: the record number at creation, as text
    std::string name;  // ServerNev, plain text
    std::string host, database, user, password;  // unscrambled
};

// XOR of every byte with the 5-character key of kelvos.ini (serverlist/key),
// the key repeating along the text. Scrambling twice gives the text back.
std::string CRYPT(std::string_view text);
// The stored field back to plain text. Only the blank padding at the end is
// stripped: a scrambled byte may itself be a blank at the start of the value.
std::string DECRYPT(std::string_view stored);

// The table's path in the working folder (G.CSERVERTABLE).
QString serverTablePath();
// Creates the table with its one entry "Localhost" (empty connection fields)
// when it does not exist; true when the table exists afterwards.
bool ensureServerTable();
// The entries not marked deleted, sorted by name.
std::vector<ServerEntry> readServerTable();

// Why an entry cannot be stored so that it reads back unchanged ("" when it can):
// a value longer than its field, or one whose scrambled form ends in a blank,
// which the padding would swallow.
QString serverEntryProblem(const ServerEntry &entry);
// Appends (entry.record == 0, table lock) or rewrites (record lock) an entry.
// "" on success, else the message to show; nothing is written when the lock
// could not be had or the entry would not read back.
QString saveServerEntry(ServerEntry entry);
// Marks an entry deleted (record lock); false when the lock could not be had.
bool deleteServerEntry(int record);

}  // namespace kelvos
