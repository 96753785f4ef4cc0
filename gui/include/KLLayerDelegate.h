#pragma once
// Paints one row of the layer list: the visibility check, the layer
// thumbnail over a checker, the link icon and the mask thumbnail when the
// layer has a mask, the name and the lock icon. It tells which zone of a row
// a point hits and renames layers in place with an undoable command. The row
// geometry is fixed when the delegate is made (thumbnail size and document
// proportions); the list makes a new delegate when either changes. Nothing is
// cached between paints.

#include "gui_export.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtWidgets/QStyledItemDelegate>

class KLColorTransformBase;
class KeloUndoStack;
namespace Ui
{
class LayerDelegate;
}

class GUI_EXPORT KLLayerDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The thumbnail size; nominal sides 15, 32, 48 and 64 pixels. Any other
    // value is taken as MediumThumbnails.
    enum Type
    {
        NoThumbnails = 0,
        SmallThumbnails = 1,
        MediumThumbnails = 2,
        LargeThumbnails = 3
    };
    // Zones answered by MouseClick.
    enum Zone
    {
        NoZone = 0,
        VisibilityZone = 1,
        LayerThumbnailZone = 2,
        LinkZone = 3,
        MaskThumbnailZone = 4,
        NameZone = 5
    };

    // ratio: the document's width over its height. The transform, when set,
    // is applied to layer thumbnails and stays owned by the caller.
    KLLayerDelegate(double ratio, KLLayerDelegate::Type type, KLColorTransformBase* transform, QObject* parent);
    ~KLLayerDelegate() override;

    double GetRatio() const;
    KLLayerDelegate::Type GetType();
    // The row width the delegate reports; the list's viewport width.
    void SetWidth(int width);
    // Where renames go; without one the document is renamed directly.
    void SetHistoryStack(KeloUndoStack* stack);
    // The zone of a point in the row's own coordinates; rect is the row's
    // rectangle (only its size counts).
    int MouseClick(const QModelIndex& index, const QPoint& point, const QRect& rect) const;
    bool HasMask(const QModelIndex& index) const;
    void ShowLayerInfo(bool show);
    bool IsLayerInfoVisible() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Four L-shaped corner strokes on the outer edges of rect.
    static QPainterPath GetBorderPath(const QRect& rect);

private:
    // The zone rectangles of one row.
    struct Zones
    {
        QRect row;
        QRect visibility;
        QRect layer;
        QRect link;
        QRect mask;
        QRect name;
        QRect lock;
    };

    void UpdateThumbnailGeometry();
    // R is the item rectangle at the origin less one pixel on every side;
    // clamped to the row width W for painting and the editor.
    QRect RowRect(const QRect& itemRect, bool clampToWidth) const;
    Zones MakeZones(const QModelIndex& index, const QRect& row) const;
    QImage AdjustThumbnailLayerImage(const QImage& image, const QSize& size) const;
    static QImage AdjustThumbnailMaskImage(const QImage& image, const QSize& size);
    void PaintThumbnail(QPainter* painter, const QPixmap& pixmap, const QRect& area, bool target) const;

    Type m_type;
    bool m_layerInfo = false;
    double m_ratio;
    QWidget* m_pFormWidget;
    Ui::LayerDelegate* m_pForm;
    KLColorTransformBase* m_pTransform;
    mutable QMutex m_mutex;
    QImage m_checker;
    const int m_visibilityWidth = 32;
    const int m_lockWidth = 20;
    const int m_linkWidth = 9;
    const int m_linkHeight = 16;
    const int m_thumbnailGap = 3;
    const int m_verticalMargin = 3;
    int m_thumbnailWidthLimit = 0;
    int m_width = 0;
    int m_height = 0;
    QPointer<KeloUndoStack> m_pHistory;
};
