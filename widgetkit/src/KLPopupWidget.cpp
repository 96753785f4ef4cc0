/*
 * Wraps a one-column list and a footer bar in a window and reports what happens in the list as
 * signals that carry plain row numbers. The current row is held both in the private data and in
 * the list's selection model, and SetCurrentIndex keeps the two equal whichever side changes
 * first.
 */
#include "KLPopupWidget.h"

#include "KLFooterBar.h"
#include "KLPopupItemArea.h"
#include "KLPopupWidgetPrivate.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QToolButton>

KLPopupItemArea::KLPopupItemArea(QWidget* parent)
    : QListView(parent)
{
}

// QListView keeps viewOptions() protected; this makes it callable from outside.
QStyleOptionViewItem KLPopupItemArea::ViewOptions() const
{
    return viewOptions();
}

KLPopupWidget::KLPopupWidget(QWidget* parent)
    : KLWidget(parent, Qt::Window)
    , d(new KLPopupWidgetPrivate(this))
{
    auto* grid = new QGridLayout(Content());
    grid->setMargin(0);
    grid->setSpacing(0);
    d->itemArea = new KLPopupItemArea(Content());
    d->itemArea->setObjectName(QStringLiteral("KLCOMBOBOXPOPUPWIDGETITEMAREA"));
    d->itemArea->setMinimumSize(0, 0);
    // The list is the model's parent, so the model dies with it.
    d->model = new QStandardItemModel(0, 1, d->itemArea);
    d->itemArea->setModel(d->model);
    grid->addWidget(d->itemArea, 0, 0);
    d->footerBar = new KLFooterBar(Content());
    d->footerBar->setObjectName(QStringLiteral("KLCOMBOBOXPOPUPWIDGETFOOTER"));
    grid->addWidget(d->footerBar, 1, 0);

    CloseButton()->hide();
    IgnoreResize(true);
    IgnoreTitleMove(true);
    // setModel() creates the selection model, so this connection has to come after it. Setting
    // another model later would bring a new selection model without this connection.
    connect(d->itemArea->selectionModel(), &QItemSelectionModel::currentChanged, this, &KLPopupWidget::OnCurrentChanged);
    connect(d->model, &QAbstractItemModel::dataChanged, this, &KLPopupWidget::OnDataChanged);
}

KLPopupWidget::~KLPopupWidget()
{
    // The list dies after this body; its selection must not call back.
    disconnect(d->itemArea->selectionModel(), nullptr, this, nullptr);
    disconnect(d->model, nullptr, this, nullptr);
    delete d;
    d = nullptr;
}

void KLPopupWidget::SetCurrentIndex(int index)
{
    if (index == d->currentIndex)
        return;
    const int old = d->currentIndex;
    // Stored before the list is touched, because that call comes back through OnCurrentChanged.
    // Going from row 0 to 2, the nested SetCurrentIndex(2) finds 2 already stored and returns, so
    // CurrentIndexChanged(0, 2) is emitted once.
    d->currentIndex = index;
    const QModelIndex modelIndex = d->model->index(index, 0);
    if (modelIndex != d->itemArea->currentIndex())
        d->itemArea->setCurrentIndex(modelIndex);
    emit CurrentIndexChanged(old, index);
}

void KLPopupWidget::OnCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    SetCurrentIndex(current.row());
}

void KLPopupWidget::OnClicked(const QModelIndex& index)
{
    emit ItemClicked(index.row());
}

void KLPopupWidget::OnDoubleClicked(const QModelIndex& index)
{
    emit ItemDoubleClicked(index.row());
}

void KLPopupWidget::OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    emit ItemDataChanged(topLeft.row(), bottomRight.row());
}

void KLPopupWidget::keyPressEvent(QKeyEvent* event)
{
    // Escape hides the window rather than closing it. The event then goes straight to QWidget,
    // passing over any handling in KLWidget.
    if (event->key() == Qt::Key_Escape && isVisible())
        hide();
    QWidget::keyPressEvent(event);
}
