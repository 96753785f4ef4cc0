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
#include <QtCore/QSharedPointer>
#include <QtCore/QSize>
#include <QtGui/QImage>

class KLStyle;
class VNAdjustmentWidget;

class DOCUMENT_EXPORT KLStyleProxy : public QAbstractItemModel
{
    Q_OBJECT

public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    using CMYKImage = KLImage<KLCMYKA, 128, 64>;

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
    // One record per valid index: row, parameters, uid and enabled flag.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Inserts each record's effect at the target row (-1: the end) and
    // announces every record with IndexMoved; only the move action.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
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
    void AttachImage(KLSharedImage<CMYKImage>* image);
    void AttachImage(KLSharedImage<QImage>* image);
    void DetachImage();
    void AttachedImageChanged(QRect rect);
    // Marks the effect as one that reads the attached picture.
    void AddAttachment(const QModelIndex& index);
    void RemoveAttachment(const QModelIndex& index);
    void ClearAttachments();

    // Runs a copy of image through the enabled effects on the pool; the copy
    // arrives as ImageReady. A request made while one runs waits, replacing
    // any request that waited before it.
    void ProcessImage(QSharedPointer<QImage> image, const QSize& size);
    // Applies the enabled effects in place within rect (invalid: the whole
    // image) on the calling thread; false when cancelled.
    bool ProcessImage(Image& image, const QSize& size, const QRect& rect);
    bool ProcessImage(QImage& image, const QSize& size, const QRect& rect);
    // CMYK pictures are left as they are.
    bool ProcessImage(CMYKImage& image, const QSize& size, const QRect& rect);
    // Stops the running jobs of every thread's synchronous processing;
    // callable from any thread.
    bool CancelProcessing();
    // The enabled effects, with or without an open session.
    int GetEffectiveEffectCount() const;
    // The area the enabled effects must read to produce rect.
    QRect GetProcessingRectangle(const QRect& rect) const;
    bool IsFilter() const;

signals:
    void ImageReady(QSharedPointer<QImage> image);
    void ModelChanged();
    void StyleNameChanged(QString name);
    void StyleUIDChanged(QString uid);
    void JobRangeChanged(int minimum, int maximum);
    void JobValueChanged(int value);
    // A drop with the move action inserted the effect at destination.
    void IndexMoved(int source, int destination, QString effectUID, QByteArray effectData, bool isEnabled);
    void InternalRangeChanged(int minimum, int maximum);
    void InternalJobNumberChanged(int number);

private slots:
    void OnAdjustmentDataChanged(QString uid);
    void OnProcessImageReadyAt(int index);
    void OnProcessImageFinished();
    void OnProgressRangeChanged(int minVal, int maxVal);
    void OnProgressChanged(int val);
    void OnInternalRangeChanged(int minimum, int maximum);
    void OnInternalJobNumberChanged(int number);

private:
    class Private;
    Private* const d;
};

Q_DECLARE_METATYPE(QSharedPointer<QImage>)
