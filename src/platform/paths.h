#pragma once
// Where the program keeps its files: the working folder KELVOS_HOME, the
// folders the system names inside it, and the installation file kelvos.ini.

#include <QString>
#include <string>
#include <string_view>

namespace kelvos {

// The working folder: $KELVOS_HOME, or the folder the program started in.
QString homeDir();
// The root of the program's drive: $KELVOS_DRIVE_ROOT, or homeDir().
QString driveRoot();
// For tests and kelvos-admin: use this folder as the working folder.
void setHomeDir(const QString &dir);

// A path named the way the system names it ("LOG", "Xml\KSA", "Rendszer\Server.Dbf")
// inside the working folder. Backslashes become slashes, each folder gets its one
// canonical spelling, and an existing file or folder is found without regard to case.
QString homePath(std::string_view relative);
// The same at the root of the program's drive.
QString drivePath(std::string_view relative);
// Creates the folder (and its parents) when nothing of that name exists; true when it exists afterwards.
bool ensureFolder(const QString &path);

// Files and folders that hold secrets (kelvos.ini, the server list, the tax
// authority's XML archive) are their owner's only: 0600 files, 0700 folders.
// The same as ensureFolder, but every folder it creates is the owner's only.
bool ensurePrivateFolder(const QString &path);
// Creates an empty owner-only file when nothing of that name exists, so that
// whatever writes it later keeps those rights; true when the file exists afterwards.
bool ensurePrivateFile(const QString &path);
// The warning for an existing file or folder that others may read or enter
// ("" when it is the owner's only or does not exist).
QString widerRightsWarning(const QString &path);

// Installation constants of kelvos.ini (created on first use).
// The default is written into the file when the key is missing, so an
// administrator finds every setting there.
QString installSetting(const QString &key, const QString &defaultValue);
void setInstallSetting(const QString &key, const QString &value);
// The path of kelvos.ini; a missing file is created empty and owner-only first.
QString iniPath();

}  // namespace kelvos
