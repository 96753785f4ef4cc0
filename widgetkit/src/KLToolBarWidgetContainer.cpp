/*
 * Holds widgets in one row and keeps that row free of dead entries. KLOrderedRow does the ordering
 * and placing; this class adds the QWidget that owns the layout, listens for destroyed widgets and
 * paints the styled background.
 */
#include "KLToolBarWidgetContainer.h"

#include "KLOrderedRow.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStyleOptionFrame>

namespace
{
QGridLayout* MakeRowLayout(QWidget* owner)
{
    auto* layout = new QGridLayout(owner);
    layout->setSpacing(5);
    layout->setMargin(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}
} // namespace

KLToolBarWidgetContainer::KLToolBarWidgetContainer(QWidget* parent)
    : QWidget(parent)
    , m_row(new KLOrderedRow(MakeRowLayout(this)))
{
}

KLToolBarWidgetContainer::~KLToolBarWidgetContainer()
{
    // Child widgets (placed or removed) die after this body; they must not call back.
    for (QObject* child : children())
        disconnect(child, nullptr, this, nullptr);
    for (QWidget* widget : m_row->Widgets())
        disconnect(widget, nullptr, this, nullptr);
    delete m_row;
}

bool KLToolBarWidgetContainer::Insert(QWidget* widget, int position)
{
    if (!widget || m_row->Contains(widget))
        return false;
    // Remove leaves the connection in place, so a widget that is taken out and put back would
    // otherwise be connected twice.
    connect(widget, &QObject::destroyed, this, &KLToolBarWidgetContainer::OnWidgetDestroyed, Qt::UniqueConnection);
    return m_row->Insert(widget, position);
}

void KLToolBarWidgetContainer::Remove(QWidget* widget)
{
    m_row->Remove(widget);
}

QList<QWidget*> KLToolBarWidgetContainer::Widgets() const
{
    return m_row->Widgets();
}

// The destroyed object is not looked at; the row is asked to clear out its dead entries itself.
void KLToolBarWidgetContainer::OnWidgetDestroyed(QObject*)
{
    m_row->DropDestroyed();
}

void KLToolBarWidgetContainer::paintEvent(QPaintEvent*)
{
    QStyleOptionFrame option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass does not draw a style sheet background by itself; this primitive
    // does it.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
