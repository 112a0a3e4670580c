#include "lookup/listview/listview.h"

#include "lookup/listview/listrowsmodel.h"
#include "support/twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <numeric>

namespace vqts {

ListView::ListView(QWidget *parent)
    : QTreeView(parent), m_model(std::make_unique<ListRowsModel>())
{
    setModel(m_model.get());
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setSortingEnabled(false);

    QHeaderView *head = header();
    head->setSectionsClickable(true);
    head->setSectionsMovable(false);
    head->setStretchLastSection(false);
    head->setMinimumSectionSize(0);
    connect(head, &QHeaderView::sectionClicked, this, &ListView::columnClicked);
    connect(head, &QHeaderView::sectionResized, this, &ListView::sectionResized);
}

ListView::~ListView()
{
    // The view lets go of the model before the model goes.
    setModel(nullptr);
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
    m_widths.push_back(widthTwips);
    applyWidth(column);
    return column;
}

int ListView::columnCount() const
{
    return m_model->columnCount();
}

QString ListView::columnCaption(int column) const
{
    return m_model->columnCaption(column);
}

int ListView::columnWidth(int column) const
{
    m_model->checkHeader(column);
    return m_widths[column];
}

int ListView::columnLeft(int column) const
{
    m_model->checkHeader(column);
    return std::accumulate(m_widths.begin(), m_widths.begin() + column, 0);
}

void ListView::setColumnWidth(int column, int widthTwips)
{
    m_model->checkHeader(column);
    if (widthTwips < 0)
        ListRowsModel::throwInvalidPropertyValue();
    m_widths[column] = widthTwips;
    applyWidth(column);
}

void ListView::applyWidth(int column)
{
    header()->resizeSection(column, twips::toPixels(m_widths[column]));
}

void ListView::sectionResized(int column, int, int newPixels)
{
    // A width the person dragged replaces the one set; ours stays as set.
    if (column < int(m_widths.size()) && newPixels != twips::toPixels(m_widths[column]))
        m_widths[column] = newPixels * twips::PerPixel;
}

// Rows ------------------------------------------------------------------------

void ListView::clearRows()
{
    m_model->clearRows();
}

int ListView::addRow(const QString &text)
{
    return addRow(QStringList{text});
}

int ListView::addRow(QStringList cells)
{
    const bool first = m_model->rows() == 0;
    const int position = m_model->addRow(std::move(cells));
    if (first)
        setSelectedPosition(position);
    return position;
}

int ListView::rowCount() const
{
    return m_model->rows();
}

QString ListView::text(int position, int subItem) const
{
    return m_model->text(position, subItem);
}

int ListView::findPosition(int subItem, const std::function<bool(QStringView)> &match) const
{
    return m_model->findPosition(subItem, match);
}

void ListView::setText(int position, int subItem, const QString &text)
{
    m_model->setText(position, subItem, text);
}

bool ListView::isChecked(int position) const
{
    return m_model->isChecked(position);
}

void ListView::setChecked(int position, bool checked)
{
    m_model->setChecked(position, checked);
}

void ListView::setRowForeground(int position, const QColor &color)
{
    m_model->setRowForeground(position, color);
}

void ListView::setCellForeground(int position, int subItem, const QColor &color)
{
    m_model->setCellForeground(position, subItem, color);
}

void ListView::setCellBold(int position, int subItem, bool bold)
{
    m_model->setCellBold(position, subItem, bold);
}

bool ListView::checkBoxes() const
{
    return m_model->checkBoxes();
}

void ListView::setCheckBoxes(bool on)
{
    m_model->setCheckBoxes(on);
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
    // Up or down only: the sideways scroll stays as it is.
    const int left = horizontalScrollBar()->value();
    scrollTo(m_model->index(position, 0), EnsureVisible);
    horizontalScrollBar()->setValue(left);
}

// Sorted mode -----------------------------------------------------------------

bool ListView::isSorted() const
{
    return m_model->isSorted();
}

void ListView::setSorted(bool on)
{
    m_model->setSorted(on);
}

int ListView::sortKey() const
{
    return m_model->sortKey();
}

void ListView::setSortKey(int column)
{
    m_model->setSortKey(column);
}

ListView::SortOrder ListView::sortOrder() const
{
    return m_model->sortDescending() ? SortOrder::Descending : SortOrder::Ascending;
}

void ListView::setSortOrder(SortOrder order)
{
    m_model->setSortDescending(order == SortOrder::Descending);
}

ListRowsModel *ListView::rowsModel() const
{
    return m_model.get();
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
    QTreeView::keyPressEvent(event);
}

void ListView::keyboardSearch(const QString &)
{
    // No type-ahead: letters typed in the list belong to the window's own
    // search boxes.
}

} // namespace vqts
