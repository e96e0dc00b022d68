// kelvos-admin desk-tree and account: the services tree and the running
// account of one subscriber, as the desk builds them, on standard output.
#include "desk/folyoszla.h"
#include "desk/tree.h"

#include "data/sqlfunc.h"

#include <cstdio>

namespace kelvos {

namespace {

// 0 for a known subscriber; 2 (with the reason on standard error) otherwise, or 1 when the look-up failed.
int checkSubscriber(const QString &subscriber)
{
    bool number = false;
    const long long id = subscriber.toLongLong(&number);
    // Text that is not a number, or an id of zero or below, returns 2 before any statement runs.
    if (!number || id <= 0) {
        std::fprintf(stderr, "Az előfizető azonosítója szám: %s\n", qPrintable(subscriber));
        return 2;
    }
    // The statement uses the parsed id, not the raw text.
    Result r = SQL("SELECT id FROM subs WHERE id=" + std::to_string(id));
    if (r.NETERR()) {
        std::fprintf(stderr, "SQL hiba: %s\n", r.errorText().c_str());
        return 1;
    }
    if (r.LASTREC() == 0) {
        std::fprintf(stderr, "Nincs ilyen előfizető: %lld\n", id);
        return 2;
    }
    return 0;
}

QString cellText(const AccountCell &cell)
{
    const QColor &c = cell.background;
    // An invalid or pure white background prints the text alone; otherwise the colour is appended,
    // so red behind "100" prints "100{255,0,0}".
    const bool white = !c.isValid() || c == QColor(255, 255, 255);
    return white ? cell.text : cell.text + QString("{%1,%2,%3}").arg(c.red()).arg(c.green()).arg(c.blue());
}

void printRows(const QStringList &headers, const QList<AccountRow> &rows)
{
    // The headers, then each row, are printed as one tab-separated line.
    std::printf("%s\n", qPrintable(headers.join('\t')));
    for (const AccountRow &row : rows) {
        QStringList cells;
        for (const AccountCell &cell : row)
            cells << cellText(cell);
        std::printf("%s\n", qPrintable(cells.join('\t')));
    }
}

}  // namespace

int deskTreeCommand(const QString &subscriber, bool expired)
{
    // Any nonzero result of the check is returned as it is.
    if (const int problem = checkSubscriber(subscriber))
        return problem;
    const DeskTree tree = buildDeskTree(subscriber.trimmed().toStdString(), expired);
    // Each level indents by two blanks, so a level 3 line starts with six.
    for (const TreeNode &node : tree.nodes)
        std::printf("%s%s\n", QString(node.level * 2, ' ').toUtf8().constData(), node.text.toUtf8().constData());
    // The nodes are printed even on an error, which leaves only the root line.
    if (!tree.error.empty()) {
        std::fprintf(stderr, "TreeTolt Szolg hely SQL hiba: %s\n", tree.error.c_str());
        return 1;
    }
    // The warning line is printed even when it is empty, giving a blank line.
    std::printf("%s\n", tree.warning.toUtf8().constData());
    return 0;
}

int accountCommand(const QString &subscriber, bool archive, const QString &order)
{
    // An empty value or "created" selects PaymentOrder::Created, and "date" selects
    // PaymentOrder::Date.
    if (!order.isEmpty() && order != "date" && order != "created") {
        std::fprintf(stderr, "A --order értéke date vagy created.\n");
        return 2;
    }
    if (const int problem = checkSubscriber(subscriber))
        return problem;
    const std::string id = subscriber.trimmed().toStdString();
    const AccountView view = buildAccount(id, archive, order == "date" ? PaymentOrder::Date : PaymentOrder::Created);
    if (!view.error.empty()) {
        std::fprintf(stderr, "Folyószámla SQL hiba: %s\n", view.error.c_str());
        return 1;
    }
    printRows(accountPaymentHeaders(), view.payments);
    printRows(accountInvoiceHeaders(), view.invoices);
    // The balance line comes from EGYENLEG for the same id.
    std::printf("%s\n", qPrintable(accountBalanceLine(EGYENLEG(id))));
    return 0;
}

}  // namespace kelvos
