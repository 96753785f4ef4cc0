#pragma once
// A combo box of plain colours: the closed box shows the current colour over
// its whole label, the open list shows the colours as swatches in a
// wrapping grid.

#include "gui_export.h"

#include "KLCommonComboBox.h"

#include <QtCore/QList>
#include <QtGui/QColor>

class QListView;
class QStandardItemModel;

class GUI_EXPORT KLColorComboBox : public KLCommonComboBox
{
    Q_OBJECT
public:
    // The role under which every row holds its colour.
    static constexpr int ColorRole = Qt::UserRole + 1;

    explicit KLColorComboBox(QWidget* parent);
    ~KLColorComboBox() override;

    void AddItem(const QColor& color);
    void AddItems(const QList<QColor>& colors);
    // A row outside 0 to the row count inserts nothing.
    void InsertItem(int row, const QColor& color);
    void InsertItems(int row, const QList<QColor>& colors);
    // The first position of the colour, or -1.
    int FindColor(const QColor& color) const;
    // Invalid when nothing is current.
    QColor GetCurrentColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStandardItemModel* m_pModel;
    QListView* m_pView;
    QList<QColor> m_colors;
};
