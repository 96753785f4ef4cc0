#pragma once
// Paints one row of the channels list by filling a hidden form with the row's
// data and rendering it: the visibility check, the thumbnail, the name and
// the shortcut. It also tells which zone of a row a point hits and edits
// extra channel names in place. The form's layout decides the row geometry;
// every paint, hit test and size query loads the row into the one form, so
// the delegate belongs to the GUI thread.

#include "gui_export.h"

#include <QtGui/QImage>
#include <QtWidgets/QStyledItemDelegate>

class KLColorTransformBase;
namespace Ui
{
class ChannelDelegate;
}

class GUI_EXPORT KLChannelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The thumbnail size; nominal sides 0, 32, 48 and 64 pixels.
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
        NameZone = 3
    };

    // ratio: the document's width over its height. The transform, when set,
    // is applied to thumbnails and stays owned by the caller.
    KLChannelDelegate(double ratio, Type type, KLColorTransformBase* transform, QObject* parent);
    ~KLChannelDelegate() override;

    double GetRatio() const;
    Type GetType();
    // The list's viewport width: the form takes it less one pixel, and the
    // height its layout gives.
    void SetWidth(int width);
    // The zone of a point given in the row's own coordinates.
    int MouseClick(const QModelIndex& index, const QPoint& point) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    void UpdateThumbnailGeometry();
    void Setup(const QModelIndex& index) const;
    QImage AdjustThumbnailImage(const QImage& image) const;

    Type m_type;
    double m_ratio;
    QWidget* m_pFormWidget;
    Ui::ChannelDelegate* m_pForm;
    KLColorTransformBase* m_pTransform;
    QImage m_checker;
};
