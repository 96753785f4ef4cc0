#pragma once
// Draws the presets of the image style panel: each preset's picture filling a
// landscape tile 43/30 as wide as the list's icons are high, the selection as
// a frame around it, a badge for a preset holding a filter, and the name at
// the bottom over a drop shadow.
//
// Exported for the library's tests only: the header is not public.

#include "gui_export.h"

#include <QtWidgets/QStyledItemDelegate>

class GUI_EXPORT KLStyleDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KLStyleDelegate(QObject* parent = nullptr);
    ~KLStyleDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The picture scaled smoothly to cover box and cut to it around its
    // centre; a null picture comes back unchanged.
    static QImage CropToFill(const QImage& picture, const QSize& box);
};
