/*
 * Keeps widgets sorted by position in row 0 of a grid layout supplied by the caller. The entry
 * list holds the intended order, and LayOut moves widgets until the grid's columns match the
 * list's indexes. Insert first drops entries whose widget has become null, so LayOut works on live
 * widgets.
 */
#include "KLOrderedRow.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QWidget>

#include <algorithm>

KLOrderedRow::KLOrderedRow(QGridLayout* layout)
    : m_layout(layout)
{
}

bool KLOrderedRow::Insert(QWidget* widget, int position)
{
    DropDestroyed();
    if (!widget || Contains(widget))
        return false;
    if (position == -1)
        position = m_entries.isEmpty() ? 0 : m_entries.last().position + 1;
    // Equal positions keep their order of insertion: with 10, 20, 20 a new 20 goes to index 3 and
    // a 15 to index 1.
    const auto place = std::upper_bound(m_entries.begin(), m_entries.end(), position,
                                        [](int p, const Entry& entry) { return p < entry.position; });
    const int index = int(place - m_entries.begin());
    m_entries.insert(index, Entry{position, widget});
    LayOut(index);
    return true;
}

void KLOrderedRow::Remove(QWidget* widget)
{
    if (!widget)
        return;
    // The freed column stays empty until the next Insert closes the gap.
    m_layout->removeWidget(widget);
    for (int i = m_entries.size() - 1; i >= 0; --i)
        if (m_entries.at(i).widget == widget)
            m_entries.removeAt(i);
}

bool KLOrderedRow::Contains(const QObject* widget) const
{
    for (const Entry& entry : m_entries)
        if (entry.widget == widget)
            return true;
    return false;
}

QList<QWidget*> KLOrderedRow::Widgets() const
{
    QList<QWidget*> widgets;
    for (const Entry& entry : m_entries)
        if (entry.widget)
            widgets.append(entry.widget);
    return widgets;
}

QList<int> KLOrderedRow::Positions() const
{
    QList<int> positions;
    for (const Entry& entry : m_entries)
        if (entry.widget)
            positions.append(entry.position);
    return positions;
}

void KLOrderedRow::DropDestroyed()
{
    for (int i = m_entries.size() - 1; i >= 0; --i)
        if (!m_entries.at(i).widget)
            m_entries.removeAt(i);
}

void KLOrderedRow::LayOut(int from)
{
    // Starts earlier if a column before the insertion point no longer matches. After A is removed
    // from A, B, C, appending D finds column 0 empty, so B, C and D move to columns 0, 1 and 2.
    for (int i = 0; i < from; ++i)
    {
        QLayoutItem* item = m_layout->itemAtPosition(0, i);
        if (!item || item->widget() != m_entries.at(i).widget)
        {
            from = i;
            break;
        }
    }
    for (int i = from; i < m_entries.size(); ++i)
    {
        QWidget* widget = m_entries.at(i).widget;
        QLayoutItem* item = m_layout->itemAtPosition(0, i);
        if (item && item->widget() == widget)
            continue;
        // A displaced widget that comes later in the list is added again on its own turn.
        if (item && item->widget())
            m_layout->removeWidget(item->widget());
        if (m_layout->indexOf(widget) >= 0)
            m_layout->removeWidget(widget);
        m_layout->addWidget(widget, 0, i);
    }
}
