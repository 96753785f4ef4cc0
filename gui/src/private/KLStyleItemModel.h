#pragma once
// The presets list of the image style panel: the Normal entry and one row per
// stored style, each with its own effect stack and a preview of the effects on
// a small picture of the active document. Previews are made in three stages
// off the GUI thread: a copy of the source picture into the picture every
// row's stack is attached to, the render of each row's stack (lazily, when a
// view reads the row's picture after a change), and a colour conversion of
// the rendered pictures in batches.
//
// Exported for the library's tests only: the header is not public.

#include "gui_export.h"

#include "KLRGBA32ColorProfileTransform.h"
#include "KLSharedImage.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QFutureWatcher>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QRect>
#include <QtCore/QSet>
#include <QtCore/QSharedPointer>
#include <QtCore/QVector>
#include <QtGui/QImage>

class KLStyle;
class KLStyleProxy;

// The Normal entry: the translated name and the untranslated uid "Normal".
GUI_EXPORT QString NormalStyleName();
GUI_EXPORT QString NormalStyleUID();

class GUI_EXPORT KLStyleItemModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // One rendered picture on its way to conversion. The row is named by its
    // serial, which no later row reuses: a proxy's address may come back for
    // another style's row once its own row is gone.
    struct ColorTask
    {
        QSharedPointer<QImage> image;
        quint64 row = 0;
    };

    // The conversion of one task with a copy of the transform taken when its
    // batch started.
    class ColorTransformation
    {
    public:
        using result_type = ColorTask;
        explicit ColorTransformation(const KLRGBA32ColorProfileTransform& transform);
        ColorTask operator()(const ColorTask& task) const;

    private:
        KLRGBA32ColorProfileTransform m_transform;
    };

    explicit KLStyleItemModel(QObject* parent = nullptr);
    ~KLStyleItemModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    // Reading the picture (decoration, or the converted preview once there is
    // one) of a row marked out of date renders it first.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Stores silently; the row's proxy can't be replaced.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    // count below 1: false.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // A range past the last row is clipped to it.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;

    // imageSize: the full size the picture stands for, handed to every render.
    void SetPreviewImage(QSharedPointer<QImage> image, const KLRGBA32ColorProfileTransform& transform,
                         const QSize& imageSize);
    void SetColorTransform(const KLRGBA32ColorProfileTransform& transform);

    void AddNormalStyle();
    // Nothing for a uid the style manager doesn't know (or without manager).
    void AddStyle(const QString& uid);
    void UpdateStyle(const QString& uid);
    void RemoveStyle(const QString& uid);
    // Leaves the effect out of the rows loaded afterwards.
    void AddExcludedEffect(const QString& effectUID);

    QModelIndex FindProxyIndex(QObject* proxy) const;
    QModelIndex FindStyleIndex(const QString& uid) const;

signals:
    void PreviewChanged(QModelIndex index);

private slots:
    void OnImageReady(QSharedPointer<QImage> image);
    void OnSharedPreviewComplete();
    void OnSharedPreviewReady(int index);
    void OnConvertReady(int index);
    void OnConvertComplete();

private:
    KLStyleProxy* ProxyAt(int row) const;
    int RowOfSerial(quint64 serial) const;
    // Loads the registered style's effects, less the excluded ones, and
    // renders them.
    void LoadStyle(KLStyleProxy* proxy, const KLStyle& style);
    void SetNames(int row, const QString& name, const QString& uid);
    void RenderIfDirty(const QModelIndex& index) const;
    void StartSharedPreview();
    QRect CopySharedPreview(QSharedPointer<QImage> source);

    QVector<QMap<int, QVariant>> m_rows;
    QSharedPointer<QImage> m_source;
    KLSharedImage<QImage> m_shared;
    QSize m_imageSize;
    bool m_busy = false;
    bool m_restartPending = false;
    mutable QVector<int> m_dirty;
    // Parallel to the rows: each row's serial for the conversion results.
    QVector<quint64> m_serials;
    quint64 m_lastSerial = 0;
    QSet<QString> m_excluded;
    QFutureWatcher<QRect>* m_copyWatcher;
    QFutureWatcher<ColorTask>* m_convertWatcher;
    QList<ColorTask> m_pending;
    QList<ColorTask> m_running;
    KLRGBA32ColorProfileTransform m_transform;
};
