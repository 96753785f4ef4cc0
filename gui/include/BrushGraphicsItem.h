#pragma once
// The thumbnail of one brush in a BrushView: the brush's icon in the theme's
// brush icon colour, centred in its cell, framed when selected.

#include "gui_export.h"

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsItem>

class IBrush;

class GUI_EXPORT BrushGraphicsItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    BrushGraphicsItem(IBrush* brush, const QSize& size);

    IBrush* AssocBrush() const;
    void SetSize(const QSize& size);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void Select(BrushGraphicsItem* item, bool selected);
    void Selected(BrushGraphicsItem* item);

private:
    void MakeThumbnail();

    IBrush* brush;
    QSize size;
    QPixmap pixmap;
};
