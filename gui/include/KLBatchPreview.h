#pragma once
// The widget that shows what a batch makes of one input file: a small picture
// of the file rendered with a style's effects, the crop and the output
// transformation on the thread pool, painted centred.

#include "gui_export.h"

#include "KLBatchOutputSettings.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSharedPointer>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class KLBatchPreviewPrivate;
class KLStyleProxy;

class GUI_EXPORT KLBatchPreview : public QWidget
{
    Q_OBJECT

public:
    // What a load of an input file gives: a picture of at most the preview's
    // bounding size, and the size of the file itself.
    struct LoadResult
    {
        QSharedPointer<QImage> image;
        QSize size = QSize(-1, -1);
    };

    // One rendering of the preview: the crop, the first effects of the style,
    // the output transformation on its canvas (background, drop shadow,
    // rotation, margins, blending) and the effects that mark a finished
    // output, all at the scale of the view. Copied into its pool task and
    // called once there; every image it makes is its own.
    class GUI_EXPORT ApplyTransformation
    {
    public:
        // One parameter record per effect id, at the same position.
        ApplyTransformation(const QStringList& effectIds, const QList<QByteArray>& effectParameters);

        // A new image, or null when the source is null.
        QSharedPointer<QImage> operator()(QSharedPointer<QImage> source, QSize viewSize, QSize fullSize,
                                          KLBatchOutputSettings::Transformation transformation,
                                          KLBatchOutputSettings::Crop crop) const;

    private:
        // Applies the effects of one phase in order: the effects that mark a
        // finished output when lastPhase is set, all others when it is not.
        void ApplyEffects(QImage& image, const QSize& referenceSize, bool lastPhase) const;
        // A texture brush of the pattern scaled by scale and shifted by the
        // unscaled offset; an empty brush when the pattern does not load.
        QBrush CreatePatternBrush(int index, int offsetX, int offsetY, double scale) const;
        QColor GetBackgroundColor(QColor color, double opacity) const;
        // The picture stretched to size, or a null image.
        QImage LoadBackgroundImage(QString path, QSize size) const;

        QStringList m_effectIds;
        QList<QByteArray> m_effectParameters;
    };

    explicit KLBatchPreview(QWidget* parent);
    ~KLBatchPreview() override;

    void SetInputFile(const QString& path);
    void SetCropSettings(const KLBatchOutputSettings::Crop& crop);
    void SetTransformationSettings(const KLBatchOutputSettings::Transformation& transformation);
    // Not owned; may be null.
    void SetStyleProxy(KLStyleProxy* proxy);

    QSize sizeHint() const override;

signals:
    void PreviewHasLoaded(QImage image);
    // The input file whose rendering is now painted, when that changes; an
    // empty path for the default picture. Loads are coalesced, so this names
    // what is shown, which may lag the last path given.
    void ShownInputChanged(QString path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnLoadReadyAt(int index);
    void OnLoadFinished();
    void OnUpdateReadyAt(int index);
    void OnUpdateFinished();
    void OnProxyDestroyed();
    void OnModelChanged();
    void OnStyledImageReady(QSharedPointer<QImage> image);

private:
    void LoadInput(const QString& path);
    void UpdatePreview();
    void GetEffects(QStringList& effectIds, QList<QByteArray>& effectParameters) const;

    KLBatchPreviewPrivate* const d;
};
