// The services tree of the desk (Tree1): built by buildDeskTree, shown with
// its images and the warnings above it; a double click opens the row's form.
#include "desk/pult.h"

#include "data/globals.h"
#include "desk/dij.h"
#include "desk/hely.h"
#include "desk/pult_controls.h"
#include "desk/tree.h"
#include "desk/treeline.h"
#include "platform/ui.h"
#include "shell/login.h"
#include "shell/menu.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

namespace kelvos {

namespace {

// The tree's images, drawn here: a globe, a house, a box of goods, a handset, a set-top box.
QIcon drawnIcon(const QString &name)
{
    // Each image is drawn on a 16×16 transparent pixmap with antialiasing. A name not matched
    // below gets the last drawing.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    if (name == "Net") {
        p.setBrush(QColor(90, 160, 230));
        p.drawEllipse(1, 1, 14, 14);
        p.drawLine(1, 8, 15, 8);
        p.drawEllipse(5, 1, 6, 14);
    } else if (name == "Haz") {
        p.setBrush(QColor(200, 60, 40));
        p.drawPolygon(QPolygon({QPoint(1, 8), QPoint(8, 1), QPoint(15, 8)}));
        p.setBrush(QColor(240, 220, 160));
        p.drawRect(3, 8, 10, 7);
    } else if (name == "Termek") {
        p.setBrush(QColor(220, 180, 90));
        p.drawRect(2, 4, 12, 10);
        p.drawLine(2, 7, 14, 7);
    } else if (name == "Telefon") {
        p.setBrush(QColor(60, 60, 60));
        p.drawRoundedRect(2, 3, 12, 4, 2, 2);
        p.drawRect(5, 7, 6, 7);
    } else {
        p.setBrush(QColor(70, 70, 110));
        p.drawRect(1, 5, 14, 7);
        p.setBrush(QColor(80, 220, 80));
        p.drawEllipse(11, 7, 2, 2);
    }
    return QIcon(pixmap);
}

const QIcon &treeIcon(const QString &name)
{
    // Each name is drawn once; later calls for the same name return the cached icon from this
    // static hash.
    static QHash<QString, QIcon> icons;
    if (!icons.contains(name))
        icons.insert(name, drawnIcon(name));
    return icons[name];
}

void showTree(QTreeWidget *widget, const DeskTree &tree)
{
    // parents[k] holds the last item shown at level k. A node at level L is hung under
    // parents[L-1]; then the list is cut to L entries and the new item appended, so it becomes the
    // parent for level L+1. With levels 0, 1, 2, 1, the second level-1 node goes under the level-0
    // item and takes the place of the first at level 1.
    QList<QTreeWidgetItem *> parents;
    for (const TreeNode &node : tree.nodes) {
        auto *item = node.level == 0 ? new QTreeWidgetItem(widget) : new QTreeWidgetItem(parents.value(node.level - 1));
        item->setText(0, node.text);
        item->setIcon(0, treeIcon(node.image));
        parents = parents.mid(0, node.level);
        parents << item;
    }
    widget->expandAll();
}

}  // namespace

void TREETOLT()
{
    PultControls *d = pultControls();
    if (!d || !d->Tree1)
        return;
    d->Tree1->clear();
    d->Label_Warning->clear();
    // With no subscriber, the tree gets only a "Szolgáltatási helyek" root and the user is asked
    // to choose one.
    if (G.AKTPARTID.empty()) {
        auto *root = new QTreeWidgetItem(d->Tree1, {QStringLiteral("Szolgáltatási helyek")});
        root->setIcon(0, treeIcon(QStringLiteral("Net")));
        ui::MSGBOX(QStringLiteral("Válaszd ki az ügyfelet!"), QStringLiteral("!"));
        return;
    }
    // The state of the expiredItems box is handed to buildDeskTree along with the subscriber id.
    const DeskTree tree = buildDeskTree(G.AKTPARTID, d->expiredItems->isChecked());
    // The tree is shown before the error check, so whatever was built stays visible after an
    // error.
    showTree(d->Tree1, tree);
    if (!tree.error.empty()) {
        ui::MSGBOX("TreeTolt Szolg hely SQL hiba: " + QString::fromStdString(tree.error));
        // After an SQL error the message is shown and the user is logged out; the warning label is
        // left empty.
        LOGOUT();
        return;
    }
    d->Label_Warning->setText(tree.warning);
}

void TREEVISSZA()
{
    const TreeLine line = selectedTreeLine();
    // An id of 0 means no usable line is selected.
    if (line.id == 0)
        return;
    const QString id = QString::number(line.id);
    // The line's kind letter picks the action: H opens HELYFEL and C opens DIJFEL with the id. P,
    // B, K and E call FEJLESZTESALATT with a form name. Any other kind does nothing.
    if (line.kind == 'H')
        HELYFEL(id);
    else if (line.kind == 'C')
        DIJFEL(id);
    else if (line.kind == 'P')
        FEJLESZTESALATT(QStringLiteral("TELFEL"));
    else if (line.kind == 'B' || line.kind == 'K' || line.kind == 'E')
        FEJLESZTESALATT(QStringLiteral("BOXFEL"));
}

}  // namespace kelvos
