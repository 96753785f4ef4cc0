#pragma once
// The layers of one document as an item model: one row per real layer, row r
// showing layer index r + 1 (row 0 is the top layer). The model mirrors the
// document: changes are made in the document, which announces them, and the
// items follow from those signals. The model adds what the document does not
// hold: whether the layer or its mask is the user's edit target, and the
// layer, mask, document and styled thumbnails.
//
// Thumbnails are rendered by the document on the global thread pool, one job
// per kind (layer, mask, document, styled) at a time; requests that arrive
// while a job runs are gathered and served by one further job. Jobs are never
// cancelled: attaching another document, the document's AboutToClose and the
// destructor wait for them. Everything else runs on the GUI thread.

#include "document_export.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSharedPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QStandardItemModel>
#include <QtGui/QTransform>

class KLColorTransformBase;
class KLDocumentInterface;
class KLRGBA32ColorProfileTransform;
class QFutureWatcherBase;
class QMimeData;
template <typename T>
class QFutureWatcher;

class DOCUMENT_EXPORT KLDocumentModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Roles
    {
        LayerThumbnailRole = Qt::UserRole, // QImage
        OpacityRole,                       // double
        MaskThumbnailRole,                 // QImage
        BlendModeRole,                     // uint
        VisibleRole,                       // bool
        LockFlagsRole,                     // uint, low four bits of the layer flags
        MaskLinkedRole,                    // bool
        MaskEnabledRole,                   // bool
        MaskSelectedRole,                  // bool, the model's own
        LayerSelectedRole,                 // bool, the model's own
        LayerRectRole                      // QRect, canvas coordinates
    };

    // One thumbnail request, copied into the job that serves it.
    struct ThumbnailTask
    {
        QString layerUID;
        QSize size{-1, -1}; // device-independent pixels
        double pixelRatio = 1.0;
    };

    // One rendered thumbnail; rawImage is set by the document job only.
    struct ThumbnailResult
    {
        QString layerUID;
        QSharedPointer<QImage> image;
        QSharedPointer<QImage> rawImage;
    };

    explicit KLDocumentModel(QObject* parent = nullptr);
    ~KLDocumentModel() override;

    void SetDocument(KLDocumentInterface* document);
    KLDocumentInterface* GetDocument() const;

    // Forwarded to the document with layer index row + 1; nothing (or the
    // default) without a document. The items follow the document's signals.
    void CreateLayer(const QString& name, unsigned int row);
    void DeleteLayer(unsigned int row);
    void DuplicateLayer(unsigned int row);
    void CreateMask(unsigned int row, bool maskType);
    void RemoveMask(unsigned int row);
    void SetName(unsigned int row, const QString& name);
    void SetOpacity(unsigned int row, double opacity);
    void SetBlendingMode(unsigned int row, unsigned int mode);
    void SetLockFlags(unsigned int row, unsigned int flags);
    void SetVisible(unsigned int row, bool visible);
    void SetMaskLinked(unsigned int row, bool linked);
    void SetMaskEnabled(unsigned int row, bool enabled);
    void SetLayerOffset(unsigned int row, const QPoint& position);
    void SetMaskOffset(unsigned int row, const QPoint& position);
    void SetTextLayerOffset(unsigned int row, const QPoint& position);
    QString GetName(unsigned int row) const;
    unsigned int GetBlendingMode(unsigned int row) const;
    unsigned int GetLockFlags(unsigned int row) const;
    bool GetVisible(unsigned int row) const;
    bool GetMaskLinked(unsigned int row) const;
    bool GetMaskEnabled(unsigned int row) const;
    QPoint GetLayerOffset(unsigned int row) const;
    QPoint GetMaskOffset(unsigned int row) const;
    QTransform GetTextLayerTransformation(unsigned int row) const;

    // Read from and written to the items; a missing row gives the default.
    double GetOpacity(unsigned int row) const;
    bool GetLayerSelected(unsigned int row) const;
    bool GetMaskSelected(unsigned int row) const;
    void SetLayerSelected(unsigned int row, bool selected);
    void SetMaskSelected(unsigned int row, bool selected);

    // Thumbnails.
    QImage GetDocumentThumbnail() const;
    QImage GetRawDocumentThumbnail() const;
    QImage GetStyledThumbnail() const;
    void UpdateDocumentPreview();
    void UpdateLayerThumbnail(unsigned int row);
    void UpdateMaskThumbnail(unsigned int row);

    // A new transform stack, the caller's, showing the document as its view
    // does: a snapshot of the channel model's filter, then the conversion from
    // the document's profile to the working profile when the colour profile
    // manager exists. Empty without a document.
    KLColorTransformBase* CreateComplexFilter() const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

signals:
    void dropMimeDataSignal(const QMimeData* data, Qt::DropAction action, int row, int column,
                            const QModelIndex& parent);
    void MaskSelectedChanged(bool selected);
    void LayerSelectedChanged(bool selected);
    void DocumentThumbnailChanged();
    void StyledThumbnailChanged();

private slots:
    void DocumentDestroyed();
    void OnDocumentAboutToClose();
    void BlendingModeChanged(uint index, uint mode);
    void NameChanged(uint index, const QString& oldName, const QString& newName);
    void LocksChanged(uint index, uint flags);
    void OpacityChanged(uint index, double opacity);
    void VisibilityChanged(uint index, bool visible);
    void MaskEnabledChanged(uint index, bool enabled);
    void MaskLinkedChanged(uint index, bool linked);
    void LayerCreated(uint index);
    void LayerDeleted(uint index);
    void LayerDuplicated(uint index);
    void LayerMaskCreated(uint index, bool maskType);
    void LayerMaskDeleted(uint index);
    void LayerPositionChanged(uint index, const QPoint& position);
    void LayerMaskPositionChanged(uint index, const QPoint& position);
    void OnLayersSequenceChanged(const QList<uint>& order);
    void FillModel();

    void OnMakeDocumentThumbnailRadyAt(int position);
    void OnMakeLayerThumbnailRadyAt(int position);
    void OnMakeMaskThumbnailRadyAt(int position);
    void OnStyledThumbnailReadyAt(int position);
    void OnMakeDocumentThumbnailFinished();
    void OnMakeLayerThumbnailFinished();
    void OnMakeMaskThumbnailFinished();
    void OnStyledThumbnailFinished();
    void OnCompositionChanged(const QRect& rect);
    void OnStyledCompositionChanged(const QRect& rect);
    void OnDocumentSizeChanged(const QSize& size);
    void OnLayerDataChanged(uint index);
    void OnMaskDataChanged(uint index);
    void OnUpdateAllThumbnails(const QRect& rect = QRect());
    void OnWorkingRGBIndexChanged(int index);

private:
    // The item of the layer at a document index; null when that row is empty.
    QStandardItem* ItemOfIndex(uint index) const;
    void initializeItem(QStandardItem* item, uint index);
    void InsertItemForIndex(uint index);
    void ConnectDocument();
    void DisconnectDocument();
    // The document's channel model shows the document thumbnails.
    void ConnectChannelModel();
    void DisconnectChannelModel();
    void ConnectThumbnailWatchers();

    void PushLayerThumbnailTask(uint index);
    void PushMaskThumbnailTask(uint index);
    // Requests the document and the styled picture.
    void PushDocumentThumbnailTask();
    ThumbnailTask MakeTask(uint index, const QSize& size) const;
    KLRGBA32ColorProfileTransform CurrentTransform() const;
    // Thumbnail jobs start only for an attached document that is not closing.
    bool CanStartJobs() const;
    // Before another document is attached: waits for every job and drops
    // what is pending, leaving every kind idle.
    void QuiesceThumbnails();
    // Waits for every job and lets none start again until a document is attached.
    void StopThumbnails();
    // Waits for the watcher's job and drops the signals it has not delivered yet.
    static void WaitForJob(QFutureWatcherBase* watcher);
    void StoreItemThumbnail(QFutureWatcher<ThumbnailResult>* watcher, int position, int role);
    // The styled picture of the document at the pixel ratio, on a pool thread.
    QSharedPointer<QImage> MakeStyledThumbnail(double ratio, const QSize& size,
                                               const KLRGBA32ColorProfileTransform& transform);

    KLDocumentInterface* m_document = nullptr;

    int m_layerThumbWidth = 128;
    int m_layerThumbHeight = 128;
    const int m_documentThumbWidth = 196;
    const int m_documentThumbHeight = 196;
    QFutureWatcher<ThumbnailResult>* m_documentWatcher;
    QFutureWatcher<QSharedPointer<QImage>>* m_styledWatcher;
    QFutureWatcher<ThumbnailResult>* m_layerWatcher;
    QFutureWatcher<ThumbnailResult>* m_maskWatcher;
    bool m_documentRequested = false;
    bool m_styledRequested = false;
    QList<ThumbnailTask> m_layerTasks;
    QList<ThumbnailTask> m_maskTasks;
    bool m_documentIdle = true;
    bool m_styledIdle = true;
    bool m_layerIdle = true;
    bool m_maskIdle = true;
    // Set between the document's AboutToClose and the next attached document.
    bool m_documentClosing = false;
    QImage m_documentThumbnail;
    QImage m_rawDocumentThumbnail;
    QImage m_styledThumbnail;
    KLRGBA32ColorProfileTransform* m_thumbnailTransform = nullptr;
};
