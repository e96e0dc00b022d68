/*
 * Splits a tree line into its kind letter and the id held in the ten characters after "X ".
 * selectedTreeLine feeds it the current item of the open desk's Tree1, or an empty text when there
 * is none.
 */
#include "desk/treeline.h"

#include "desk/pult_controls.h"

#include <QTreeWidget>

namespace kelvos {

TreeLine parseTreeLine(const QString &text)
{
    TreeLine line;
    line.text = text;
    if (text.isEmpty())
        return line;
    line.kind = text.at(0);
    bool number = false;
    // For "P 42        ...", characters 3 to 12 trim to "42", so id is 42; text that is not a
    // number, or a value of zero or below, leaves 0.
    const long long id = text.mid(2, 10).trimmed().toLongLong(&number);
    line.id = number && id > 0 ? id : 0;
    return line;
}

TreeLine selectedTreeLine()
{
    PultControls *d = pultControls();
    // With no desk, no Tree1 or no current item, an empty line is parsed: its kind is null and its
    // id is 0.
    const QTreeWidgetItem *item = d && d->Tree1 ? d->Tree1->currentItem() : nullptr;
    return parseTreeLine(item ? item->text(0) : QString());
}

}  // namespace kelvos
