#pragma once
// The lines of the desk's services tree (Tree1). The first character of a line
// tells its kind: "H " location, "C " fee item, "P " telephone number, "B "
// digital television device, "K " placed device, "E " sold device; characters
// 3 to 12 hold the row's id. The forms that edit or delete a row read the
// selected line through here.

#include <QChar>
#include <QString>

namespace kelvos {

struct TreeLine {
    QString text;      // the whole line as shown
    QChar kind;        // the first character; null for no line
    long long id = 0;  // the row id; 0 when the line holds no number there
};

TreeLine parseTreeLine(const QString &text);
// The current line of the open desk's Tree1 (an empty line when none).
TreeLine selectedTreeLine();

}  // namespace kelvos
