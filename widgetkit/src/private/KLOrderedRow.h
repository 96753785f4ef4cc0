#pragma once
// One row of widgets in a grid layout, ordered by caller-given position
// numbers; shared by the tool bar and the tool bar containers.

#include <QtCore/QList>
#include <QtCore/QPointer>

class QGridLayout;
class QObject;
class QWidget;

class KLOrderedRow
{
public:
    explicit KLOrderedRow(QGridLayout* layout);

    // Places `widget` at `position` (-1: after the last entry) behind the
    // entries of equal position; false for a null or already placed widget.
    bool Insert(QWidget* widget, int position);
    // Takes the widget out of the layout and drops its entries; the cells of
    // the following widgets are re-packed by the next placement.
    void Remove(QWidget* widget);
    bool Contains(const QObject* widget) const;
    // The placed widgets in their order.
    QList<QWidget*> Widgets() const;
    QList<int> Positions() const;
    // Drops the entries of widgets that have been destroyed.
    void DropDestroyed();

private:
    struct Entry
    {
        int position;
        QPointer<QWidget> widget;
    };

    // Makes cell (0, i) hold entry i's widget from the first cell that does
    // not, so that no placed widget is ever left out of the row.
    void LayOut(int from);

    QGridLayout* m_layout;
    QList<Entry> m_entries;
};
