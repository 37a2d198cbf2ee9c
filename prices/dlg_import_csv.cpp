#include "prices/dlg_import_csv.h"

#include "foundation/csvreader.h"
#include "foundation/uitexts.h"
#include "prices/preis.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/treelist.h"
#include "ui/plaintext.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace tarvio {

namespace {

constexpr int WeightColumn = 0;
constexpr int PriceColumn = 1;
// A whole line of text in one field would make the note unreadable.
constexpr qsizetype NoteValueLength = 40;
// Rows handed to the grid at a time while it fills, between two progress reports.
constexpr int FillChunk = 2048;

QString NoteValue(const QString &value)
{
    if (value.size() <= NoteValueLength)
        return value;
    return value.left(NoteValueLength) + QChar(0x2026);
}

// Weight and price cells keep the number their text reads as, beside the text it was
// read from: OK and the writing then need not read a hundred thousand texts again. A
// text changed since (by hand, say) is read afresh.
constexpr int ValueRole = Qt::UserRole;
constexpr int ValueTextRole = Qt::UserRole + 1;

void KeepValue(QTreeWidgetItem &item, int column)
{
    const QString text = item.text(column);
    const std::optional<double> value = ParsePriceValue(text);
    item.setData(column, ValueRole, value ? QVariant(*value) : QVariant());
    item.setData(column, ValueTextRole, text);
}

std::optional<double> CellValue(const QTreeWidgetItem &item, int column)
{
    const QString text = item.text(column);
    if (item.data(column, ValueTextRole).toString() == text) {
        const QVariant kept = item.data(column, ValueRole);
        return kept.isValid() ? std::optional<double>(kept.toDouble()) : std::nullopt;
    }
    return ParsePriceValue(text);
}

QString StopNote(const TImportStop &stop)
{
    const QString line = QString::number(stop.FileLine);
    // A line that ends before a field (or leaves it empty) is named by its column
    // instead of quoting an empty value as "not a number".
    if (stop.NoValue())
        return FillTemplate(UiText(111), QStringList{line, QString::number(stop.Field + 1)});
    if (stop.OutOfRange)
        return FillTemplate(UiText(ImportUnusableValueText),
                            QStringList{line, NoteValue(stop.Value), FormatAmount(MaxPriceValue)});
    return FillTemplate(UiText(110), QStringList{line, NoteValue(stop.Value)});
}

} // namespace

TDialog_ImportCSV::TDialog_ImportCSV(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(DialogTitle(80));
    resize(520, 420);

    CSVReader = new TCSVReader(this);
    SetupPriceReader(*CSVReader);

    FileLabel = PlainLabel(this);
    FileLabel->setWordWrap(true);
    FileLabel->hide();

    StopPanel = new QWidget(this);
    auto *stopIcon = PlainLabel(StopPanel);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    stopIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    StopText = PlainLabel(StopPanel);
    StopText->setWordWrap(true);
    StopText->setTextFormat(Qt::PlainText);
    auto *stopLayout = new QHBoxLayout(StopPanel);
    stopLayout->setContentsMargins(0, 0, 0, 0);
    stopLayout->addWidget(stopIcon, 0, Qt::AlignTop);
    stopLayout->addWidget(StopText, 1);
    StopPanel->hide();

    ElTree_CSV = new TTreeList(this);
    ElTree_CSV->setSelectionMode(QAbstractItemView::SingleSelection);

    auto button = [this](const QString &text) {
        auto *b = new QPushButton(text, this);
        SetPlainToolTip(b, text);
        b->setAutoDefault(false);
        return b;
    };
    ElPopupButton_Insert = button(DialogItemText(76));
    ElPopupButton_Update = button(DialogItemText(77));
    ElPopupButton_Update->setEnabled(false);
    ElPopupButton_Delete = button(UiText(78));
    ElPopupButton_Delete->setEnabled(false);
    ElPopupButton1 = button(UiText(29));
    ElPopupButton2 = button(UiText(30));

    auto *rowButtons = new QVBoxLayout;
    rowButtons->addWidget(ElPopupButton_Insert);
    rowButtons->addWidget(ElPopupButton_Update);
    rowButtons->addWidget(ElPopupButton_Delete);
    rowButtons->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(ElTree_CSV, 1);
    middle->addLayout(rowButtons);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ElPopupButton1);
    buttons->addWidget(ElPopupButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FileLabel);
    layout->addWidget(StopPanel);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    auto guarded = [this](void (TDialog_ImportCSV::*handler)()) {
        return [this, handler] { Guard(this, [&] { (this->*handler)(); }); };
    };
    connect(ElPopupButton_Insert, &QPushButton::clicked, this, guarded(&TDialog_ImportCSV::InsertRow));
    connect(ElPopupButton_Update, &QPushButton::clicked, this, guarded(&TDialog_ImportCSV::UpdateRow));
    connect(ElPopupButton_Delete, &QPushButton::clicked, this, guarded(&TDialog_ImportCSV::DeleteRow));
    connect(ElTree_CSV, &TTreeList::insertRequested, this, guarded(&TDialog_ImportCSV::InsertRow));
    connect(ElTree_CSV, &TTreeList::editRequested, this, guarded(&TDialog_ImportCSV::UpdateRow));
    connect(ElTree_CSV, &TTreeList::deleteRequested, this, guarded(&TDialog_ImportCSV::DeleteRow));
    // Edit and delete follow the current row, which is what they work on; a click, which
    // can also take the selection away from the current row, follows the selection.
    connect(ElTree_CSV, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { SetRowButtons(current != nullptr); });
    connect(ElTree_CSV, &TTreeList::listClicked, this, &TDialog_ImportCSV::RowClicked);
    connect(ElPopupButton1, &QPushButton::clicked, this, guarded(&TDialog_ImportCSV::OKClick));
    connect(ElPopupButton2, &QPushButton::clicked, this, &QDialog::reject);

    SetColumns({});
}

bool TDialog_ImportCSV::LoadFromFilename(const QString &fileName, const TImportProgress &progress)
{
    if (!Show(ReadPriceFile(*CSVReader, fileName, progress), progress))
        return false;
    // the name alone fits the line; the whole path is in the tooltip
    FileLabel->setText(
        FillTemplate(UiText(ImportFileText),
                     QStringList{QFileInfo(fileName).fileName(), QLocale().toString(ElTree_CSV->topLevelItemCount())}));
    SetPlainToolTip(FileLabel, QFileInfo(fileName).absoluteFilePath());
    FileLabel->show();
    return true;
}

bool TDialog_ImportCSV::LoadFromString(const QString &text, const TImportProgress &progress)
{
    FileLabel->hide();
    return Show(ReadPriceText(*CSVReader, text, progress), progress);
}

void TDialog_ImportCSV::SetColumns(const QStringList &fieldnames)
{
    // Weight and price are there whatever the file holds, so that a file without a
    // header, or with one column only, can still be filled through the insert button.
    QStringList titles = fieldnames;
    while (titles.size() < 2)
        titles.append(QString());
    titles[WeightColumn] = UnitText(21);
    titles[PriceColumn] = UnitText(22);
    ElTree_CSV->clear();
    SetRowButtons(false); // clearing drops the current row without a signal
    ElTree_CSV->setColumnCount(int(titles.size()));
    ElTree_CSV->setHeaderLabels(titles);
    for (int c = 0; c < titles.size(); ++c)
        ElTree_CSV->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

QTreeWidgetItem *TDialog_ImportCSV::NewRow(const QStringList &texts) const
{
    auto *item = new QTreeWidgetItem(texts);
    for (int c = 0; c < ElTree_CSV->columnCount(); ++c)
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    KeepValue(*item, WeightColumn);
    KeepValue(*item, PriceColumn);
    return item;
}

bool TDialog_ImportCSV::Show(const TPriceImportData &data, const TImportProgress &progress)
{
    SetColumns(data.Fieldnames);
    fContent = data.Content;
    fStop.reset();
    StopPanel->hide();
    if (data.Cancelled)
        return false;
    // The grid fills in chunks with a word to the progress between them: the second half
    // of the bar, after the reading.
    const qsizetype total = data.Rows.size();
    for (qsizetype start = 0; start < total; start += FillChunk) {
        if (progress && start > 0 && !progress(total + start, 2 * total)) {
            ElTree_CSV->clear();
            SetRowButtons(false);
            return false;
        }
        QList<QTreeWidgetItem *> items;
        const qsizetype end = std::min(total, start + FillChunk);
        items.reserve(end - start);
        for (qsizetype i = start; i < end; ++i)
            items.append(NewRow(data.Rows.at(i)));
        ElTree_CSV->addTopLevelItems(items);
    }
    fStop = data.Stop;
    if (fStop)
        StopText->setText(StopNote(*fStop));
    StopPanel->setVisible(fStop.has_value());
    // Start on the first row, so that Enter, Delete and the buttons agree from the start.
    if (QTreeWidgetItem *first = ElTree_CSV->topLevelItem(0))
        ElTree_CSV->setCurrentItem(first);
    return true;
}

void TDialog_ImportCSV::SetRowButtons(bool enabled)
{
    ElPopupButton_Update->setEnabled(enabled);
    ElPopupButton_Delete->setEnabled(enabled);
}

void TDialog_ImportCSV::RowClicked()
{
    SetRowButtons(!ElTree_CSV->selectedItems().isEmpty());
}

std::optional<TPricePoint> TDialog_ImportCSV::RowPoint(const QTreeWidgetItem &item)
{
    const std::optional<double> weight = CellValue(item, WeightColumn);
    const std::optional<double> price = CellValue(item, PriceColumn);
    if (!weight || !price || !UsablePriceValue(*weight) || !UsablePriceValue(*price))
        return std::nullopt;
    return TPricePoint{*weight, *price};
}

QString TDialog_ImportCSV::RowProblem(const QTreeWidgetItem &item, int row)
{
    const QString number = QString::number(row + 1);
    if (item.text(PriceColumn).trimmed().isEmpty())
        return FillTemplate(UiText(ImportNoPriceText), QStringList{number});
    for (const int column : {WeightColumn, PriceColumn}) {
        const QString text = item.text(column);
        const std::optional<double> value = CellValue(item, column);
        if (!value || !UsablePriceValue(*value))
            return FillTemplate(UiText(ImportBadValueText),
                                QStringList{number, NoteValue(text), FormatAmount(MaxPriceValue)});
    }
    return QString();
}

void TDialog_ImportCSV::InsertRow()
{
    TDialog_Preis dialog(this);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    QStringList texts(ElTree_CSV->columnCount());
    texts[WeightColumn] = FormatAmount(FromFixed4(dialog.Weight()));
    texts[PriceColumn] = FormatAmount(FromFixed4(dialog.Price()));
    QTreeWidgetItem *item = NewRow(texts);
    ElTree_CSV->addTopLevelItem(item);
    ElTree_CSV->setCurrentItem(item);
    ElTree_CSV->scrollToItem(item);
}

void TDialog_ImportCSV::UpdateRow()
{
    QTreeWidgetItem *item = ElTree_CSV->currentItem();
    if (!item)
        return;
    TDialog_Preis dialog(this);
    dialog.SetValues(ToFixed4(ParsePriceValue(item->text(WeightColumn)).value_or(0)),
                     ToFixed4(ParsePriceValue(item->text(PriceColumn)).value_or(0)));
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    item->setText(WeightColumn, FormatAmount(FromFixed4(dialog.Weight())));
    item->setText(PriceColumn, FormatAmount(FromFixed4(dialog.Price())));
    KeepValue(*item, WeightColumn);
    KeepValue(*item, PriceColumn);
    item->setTextAlignment(PriceColumn, Qt::AlignRight | Qt::AlignVCenter);
}

void TDialog_ImportCSV::DeleteRow()
{
    if (!TMessages::Ask(this, UiText(89, TTextPlace::PriceImport)))
        return;
    // the list moves the current row to a neighbour, and the buttons follow it
    if (QTreeWidgetItem *item = ElTree_CSV->currentItem())
        delete item;
}

QList<TPricePoint> TDialog_ImportCSV::PricePoints() const
{
    QList<TPricePoint> points;
    points.reserve(ElTree_CSV->topLevelItemCount());
    for (int i = 0; i < ElTree_CSV->topLevelItemCount(); ++i)
        if (const std::optional<TPricePoint> p = RowPoint(*ElTree_CSV->topLevelItem(i)))
            points.append(*p);
    return points;
}

void TDialog_ImportCSV::OKClick()
{
    // Reading a hundred thousand rows back takes a moment: show that something happens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // A row without a readable price (the line of the file ended early) would fail half
    // way through the writing; point at it while the user can still mend or remove it.
    for (int i = 0; i < ElTree_CSV->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ElTree_CSV->topLevelItem(i);
        if (RowPoint(*item))
            continue;
        restore.dismiss();
        QApplication::restoreOverrideCursor();
        ElTree_CSV->setCurrentItem(item);
        ElTree_CSV->scrollToItem(item);
        TMessages::Error(this, RowProblem(*item, i));
        return;
    }
    accept();
}

} // namespace tarvio
