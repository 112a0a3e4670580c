#include "lookup/listview/listview.h"

#include "lookup/listview/listrowsmodel.h"
#include "support/twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <numeric>

namespace vqts {

namespace {

// Cells drawn without a focus frame of their own: the list draws one around
// the whole current row.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

ListView::ListView(QWidget *parent)
    : QTableView(parent), m_ownModel(std::make_unique<ListRowsModel>())
{
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    // Every row as high as the first one, as a report list draws them.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setSortingEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(ScrollPerPixel);

    QHeaderView *head = header();
    head->setSectionsClickable(true);
    head->setSectionsMovable(false);
    head->setHighlightSections(false);
    head->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    head->setStretchLastSection(false);
    head->setMinimumSectionSize(0);
    connect(head, &QHeaderView::sectionClicked, this, &ListView::columnClicked);
    connect(head, &QHeaderView::sectionResized, this, &ListView::sectionResized);

    setRowsModel(m_ownModel.get());
}

ListView::~ListView()
{
    // The view lets go of the model before the model goes.
    setModel(nullptr);
}

void ListView::setRowsModel(ListRowsModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    m_widths.assign(std::size_t(model->columnCount()), 0);
    for (int column = 0; column < int(m_widths.size()); ++column)
        applyWidth(column);
    fitRowHeight();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsArrived(first, last); });
    // As a tree view with rows of one height does, the height follows the
    // first row.
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
        if (topLeft.row() == 0)
            fitRowHeight();
    });
    connect(model, &QAbstractItemModel::layoutChanged, this, &ListView::fitRowHeight);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ListView::columnsChanged);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ListView::columnsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &ListView::columnsChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ListView::sorted);
    connect(model, &ListRowsModel::sortChanged, this, &ListView::showSortIndicator);
    showSortIndicator();
}

void ListView::sorted()
{
    showSortIndicator();
    // The selected row keeps its highlight wherever the sort took it, and
    // stays in sight.
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (!selected.isEmpty())
        showPosition(selected.first().row());
}

void ListView::showSortIndicator()
{
    // The header's arrow: the column and direction of the sort.
    header()->setSortIndicatorShown(m_model->isSorted());
    header()->setSortIndicator(m_model->isSorted() ? m_model->sortKey() : -1,
                               m_model->sortDescending() ? Qt::DescendingOrder
                                                         : Qt::AscendingOrder);
}

void ListView::rowsArrived(int first, int last)
{
    if (first == 0)
        fitRowHeight();
    // The first rows of an empty list: the first one is selected.
    if (first == 0 && m_model->rowCount() == last + 1 && !selectionModel()->hasSelection())
        selectionModel()->setCurrentIndex(m_model->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect
                                              | QItemSelectionModel::Rows);
}

void ListView::fitRowHeight()
{
    // The height of the first row's tallest cell (a check box's, a bold
    // text's), or of a line of text in an empty list.
    const int height = m_model->rowCount() > 0 ? sizeHintForRow(0)
                                               : fontMetrics().height();
    verticalHeader()->setDefaultSectionSize(std::max(1, height));
}

void ListView::columnsChanged()
{
    m_widths.resize(std::size_t(m_model->columnCount()), 0);
    for (int column = 0; column < int(m_widths.size()); ++column)
        applyWidth(column);
    fitRowHeight();
}

// Columns ---------------------------------------------------------------------

void ListView::clearColumns()
{
    m_model->clearColumns();
    m_widths.clear();
}

int ListView::addColumn(const QString &caption, int widthTwips)
{
    if (widthTwips < 0)
        ListRowsModel::throwInvalidPropertyValue();
    const int column = m_model->addColumn(caption);
    m_widths.resize(std::size_t(column) + 1, 0);
    m_widths[std::size_t(column)] = widthTwips;
    applyWidth(column);
    return column;
}

int ListView::columnCount() const
{
    return m_model->columnCount();
}

int ListView::columnWidth(int column) const
{
    m_model->checkHeader(column);
    return m_widths[std::size_t(column)];
}

int ListView::columnLeft(int column) const
{
    m_model->checkHeader(column);
    return std::accumulate(m_widths.begin(), m_widths.begin() + column, 0);
}

int ListView::fittingWidth(int column, const QString &text) const
{
    m_model->checkHeader(column);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    if (column == 0 && m_model->checkBoxes())
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const int cell = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
    return std::max(cell, header()->sectionSizeHint(column)) * twips::PerPixel;
}

void ListView::setColumnWidth(int column, int widthTwips)
{
    m_model->checkHeader(column);
    if (widthTwips < 0)
        ListRowsModel::throwInvalidPropertyValue();
    m_widths[std::size_t(column)] = widthTwips;
    applyWidth(column);
}

void ListView::applyWidth(int column)
{
    header()->resizeSection(column, twips::toPixels(m_widths[std::size_t(column)]));
}

void ListView::sectionResized(int column, int, int newPixels)
{
    // A width the person dragged replaces the one set; ours stays as set.
    if (column < int(m_widths.size())
        && newPixels != twips::toPixels(m_widths[std::size_t(column)]))
        m_widths[std::size_t(column)] = newPixels * twips::PerPixel;
}

// Selection -------------------------------------------------------------------

int ListView::selectedPosition() const
{
    m_model->settle();
    const QItemSelection selection = selectionModel()->selection();
    return selection.isEmpty() ? -1 : selection.first().top();
}

void ListView::setSelectedPosition(int position)
{
    m_model->settle();
    if (position == -1) {
        selectionModel()->clear();
        return;
    }
    m_model->checkPosition(position);
    selectionModel()->setCurrentIndex(m_model->index(position, 0),
                                      QItemSelectionModel::ClearAndSelect
                                          | QItemSelectionModel::Rows);
}

void ListView::ensurePositionVisible(int position)
{
    m_model->settle();
    m_model->checkPosition(position);
    showPosition(position);
}

void ListView::showPosition(int position)
{
    // Up or down only: the sideways scroll stays as it is.
    const int left = horizontalScrollBar()->value();
    scrollTo(m_model->index(position, 0), EnsureVisible);
    horizontalScrollBar()->setValue(left);
}

// Keys ------------------------------------------------------------------------

void ListView::keyPressEvent(QKeyEvent *event)
{
    // Space toggles the check box of the current row whichever cell of the
    // row is current (the item delegate only toggles it on column 0).
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier
        && m_model->checkBoxes() && current.isValid() && current.column() != 0) {
        m_model->setChecked(current.row(), !m_model->isChecked(current.row()));
    }
    QTableView::keyPressEvent(event);
}

void ListView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // The focus frame goes around the current row, all its columns.
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.state |= QStyle::State_KeyboardFocusChange;
    const bool selected = selectionModel()->isRowSelected(current.row(), {});
    option.backgroundColor =
        palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled,
                        selected ? QPalette::Highlight : QPalette::Window);
    const QRect cell = visualRect(current);
    option.rect = QRect(-horizontalOffset(), cell.y(), header()->length(), cell.height());
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Rows are what moves: Home and End go to the first and last row; Left
    // and Right scroll sideways and stay on the row.
    switch (action) {
    case MoveHome:
    case MoveEnd:
        return QTableView::moveCursor(action, modifiers | Qt::ControlModifier);
    case MoveLeft:
    case MoveRight: {
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(bar->value() + (action == MoveLeft ? -bar->singleStep() : bar->singleStep()));
        return currentIndex();
    }
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

void ListView::keyboardSearch(const QString &)
{
    // No type-ahead: letters typed in the list belong to the window's own
    // search boxes.
}

} // namespace vqts
