/*
 * Shows one stored payment record of a bank source, field by field, in a modal dialog. The
 * source's record format is looked up by bank id; it converts the record to its file form and
 * splits it into named fields. fieldGrid lays those fields out as read-only rows of name, value
 * and remark, and a double click on a row copies that row's value. When no format exists, the
 * dialog still opens with an empty grid and an empty layout label.
 */
#include "banking/stmdetails.h"

#include "banking/bankfile.h"
#include "data/bproci.h"
#include "platform/ui.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvos {

namespace {

QTableWidget *fieldGrid(const std::vector<RecordField> &fields, QWidget *parent)
{
    auto *grid = new QTableWidget(int(fields.size()), 3, parent);
    grid->setObjectName("Grid_StmDetails");
    grid->setHorizontalHeaderLabels({"Megnevezés", "Érték", "Leírás"});
    grid->setColumnWidth(0, 250);
    grid->setColumnWidth(1, 250);
    grid->setColumnWidth(2, 500);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    for (int row = 0; row < int(fields.size()); ++row) {
        const RecordField &f = fields[size_t(row)];
        grid->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(f.name)));
        grid->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(f.value)));
        grid->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(f.remark)));
    }
    // The lambda reads column 1 of the clicked row, so a double click in any column copies the
    // value; a row with no item in that column copies nothing.
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, grid, [grid](int row, int) {
        if (const QTableWidgetItem *value = grid->item(row, 1))
            COPYTOCLIPBOARD(value->text());
    });
    return grid;
}

}  // namespace

void WIN_STMDETAILS(int bankId, const QString &record, QWidget *parent)
{
    // A null format is tolerated: fields stays empty and the label below gets an empty text.
    const BankRecordFormat *format = recordFormat(bankId);
    std::vector<RecordField> fields;
    if (format)
        fields = format->fields(format->toFileForm(record.toStdString()));

    QDialog w(parent);
    w.setObjectName("Win_StmDetails");
    w.setWindowTitle("Banki befizetések rekord részletezése");
    w.resize(1066, 548);
    auto *layout = new QVBoxLayout(&w);
    auto *name = new QLabel(format ? QString::fromUtf8(format->layoutName()) : QString(), &w);
    name->setObjectName("Label_RecordType");
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(name);
    layout->addWidget(fieldGrid(fields, &w), 1);
    auto *note = new QLabel("Dupla klikkelés az értéket a vágólapra másolja", &w);
    note->setObjectName("Label_Note");
    layout->addWidget(note);
    auto *ok = new QPushButton("Ok", &w);
    ok->setObjectName("Button_Ok");
    QObject::connect(ok, &QPushButton::clicked, &w, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    ui::EXEC(w);
}

}  // namespace kelvos
