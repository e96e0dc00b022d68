#pragma once
// The services tree of a subscriber: its service locations with their fee
// items, telephone numbers and devices, one text line per node, and the
// consistency warnings about telephone packages. Built without any window, so
// the desk's Tree1 and the command line print the same lines.

#include <QDate>
#include <QList>
#include <QString>
#include <string>

namespace kelvos {

struct TreeNode {
    QString text;
    QString image;  // "Net", "Haz", "Termek", "Telefon" or "Box"
    int level = 0;  // 0 the root, 1 a location, 2 a group, 3 a row
};

struct DeskTree {
    QList<TreeNode> nodes;  // in display order, parents before their children
    QString warning;        // empty when all is well
    std::string error;      // the location statement failed: nothing else was read
};

// The tree of subscriber `subId` (digits). `expired` lists ended fee items and
// passive numbers too; `today` decides which telephone packages are in force.
DeskTree buildDeskTree(const std::string &subId, bool expired, const QDate &today = QDate::currentDate());

// kelvos-admin desk-tree SUBSCRIBER [--expired], on the open main connection:
// the lines (two blanks per level), then the warning text. 0 done, 1 a
// statement failed, 2 a bad argument or an unknown subscriber.
int deskTreeCommand(const QString &subscriber, bool expired);

}  // namespace kelvos
