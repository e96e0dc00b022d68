#pragma once
// The files and folders of the working folder that hold secrets, and the
// start-up check that none of them is open to other users.

#include <QStringList>

namespace kelvos {

// kelvos.ini, the server list, and the tax authority archive's month folders
// with their sub-folders, those that exist.
QStringList secretPaths();

// Writes a warning to standard error and the error log for every secret file
// or folder that others may read (no dialog: the program starts as usual).
// Returns the warnings.
QStringList warnAboutOpenSecrets();

}  // namespace kelvos
