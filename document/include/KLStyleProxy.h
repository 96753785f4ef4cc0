#pragma once
// The working copy of a layer style: its effect stack as a one-column item
// model, the style's name and uid, the picture its effects read, and the
// processing of images through the enabled effects.

#include "document_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KLSharedImage.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtCore/QSize>

class KLStyle;
class VNAdjustmentWidget;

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
    // Only the check state of an effect can be set.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    // Removes up to count effects from row on (clipped to the stack) and
    // releases their sessions; always true.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Inserts the effect of the adjustment or filter uid (one that a style
    // can hold) at row, clamped into the stack, with a session loaded with
    // data; false, inserting nothing, for any other uid.
    bool InsertEffect(int row, const QString& uid, const QByteArray& data, bool enabled);
    bool AddEffect(const QString& uid, const QByteArray& data, bool enabled);
    void SetEnabled(const QModelIndex& index, bool enabled);
    bool IsEnabled(const QModelIndex& index) const;
    QString GetEffectUID(const QModelIndex& index) const;
    QString GetEffectName(const QModelIndex& index) const;

    // The effect's session in its adjustment, where its parameters live.
    bool StartSession(const QModelIndex& index);
    bool ReleaseSession(const QModelIndex& index);
    bool IsSesstionStarted(const QModelIndex& index) const;
    QByteArray GetSessionData(const QModelIndex& index) const;
    bool SetSessionData(const QModelIndex& index, const QByteArray& data);
    bool CreateSessionWidget(const QModelIndex& index);
    VNAdjustmentWidget* GetSessionWidget(const QModelIndex& index) const;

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
    // A drop with the move action inserted the effect at destination.
    void IndexMoved(int source, int destination, QString effectUID, QByteArray effectData, bool isEnabled);

private slots:
    void OnAdjustmentDataChanged(QString uid);

private:
    class Private;
    Private* const d;
};
