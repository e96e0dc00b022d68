#pragma once
// What the program asks of the operating system.

#include <QString>
#include <cstdint>
#include <string>

namespace kelvos {

// The computer's name (upper case, as workstations are registered).
std::string computerName();
// The operating-system user running the program.
std::string osUserName();
// The workgroup: a setting of kelvos.ini ("WORKGROUP" by default).
std::string workgroup();
// The address the computer's own name resolves to ("" when it does not resolve).
std::string ownIpAddress();

struct DiskSpace {
    std::uint64_t total = 0;
    std::uint64_t free = 0;
};
DiskSpace diskSpace(const QString &path);

// Opens a file, web page or mail address with the desktop's associated program.
bool openWithAssociatedProgram(const QString &pathOrUrl);

}  // namespace kelvos
