#pragma once
// The working copy of a layer style: its effect stack as a one-column item
// model, the style's name and uid, the picture its effects read, and the
// processing of images through the enabled effects.

#include "document_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KLSharedImage.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QRect>
#include <QtCore/QSize>

class KLStyle;

class DOCUMENT_EXPORT KLStyleProxy : public QAbstractItemModel
{
    Q_OBJECT

public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // style may be null: an empty effect stack.
    KLStyleProxy(KLStyle* style, QObject* parent);
    ~KLStyleProxy() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QString GetStyleName() const;
    void SetStyleName(const QString& name);
    QString GetStyleUID() const;
    void SetStyleUID(const QString& uid);

    void LoadFromStyle(const KLStyle* style);
    void SaveToStyle(KLStyle& style) const;

    // The picture the attached effects read; the proxy does not own it.
    void AttachImage(KLSharedImage<Image>* image);
    void DetachImage();
    void AttachedImageChanged(QRect rect);

    bool CancelProcessing();
    int GetEffectiveEffectCount() const;
    QRect GetProcessingRectangle(const QRect& rect) const;
    // Applies the enabled effects within rect (invalid: the whole image).
    bool ProcessImage(Image& image, const QSize& canvasSize, const QRect& rect);

signals:
    void ModelChanged();
    void StyleNameChanged(QString name);
    void StyleUIDChanged(QString uid);
    void JobRangeChanged(int minimum, int maximum);
    void JobValueChanged(int value);

private:
    class Private;
    Private* const d;
};
