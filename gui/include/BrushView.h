#pragma once
// A wrapping grid of brush thumbnails in the order the brushes were added,
// with one selected brush. The brushes belong to the caller, who removes a
// brush from the view before destroying it.

#include "gui_export.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtWidgets/QGraphicsView>

class BrushGraphicsItem;
class IBrush;

class GUI_EXPORT BrushView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit BrushView(QWidget* parent = nullptr);
    ~BrushView() override;

    // False for a null or already shown brush.
    bool AddBrush(IBrush* brush);
    void RemoveBrush(IBrush* brush);
    void Clear();
    // A null or absent brush clears the selection.
    bool SelectBrush(const IBrush* brush);
    void SelectFirstBrush();
    void SelectLastBrush();
    void SelectNextBrush();
    void SelectPreviousBrush();
    void SetItemSize(const QSize& size);

signals:
    // The selection changed through the view; null when it was cleared.
    void BrushSelect(IBrush* brush);
    void BrushSelected(IBrush* brush);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void SlotBrushSelected(BrushGraphicsItem* item);

private:
    void LayoutItems();
    BrushGraphicsItem* ItemAt(const QPointF& scenePos) const;

    QMap<IBrush*, BrushGraphicsItem*> items;
    QList<IBrush*> order;
    QSize itemSize{48, 48};
    BrushGraphicsItem* current = nullptr;
};
