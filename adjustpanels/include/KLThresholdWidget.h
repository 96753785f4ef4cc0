#pragma once
// The threshold settings: the level (a spin box and a marker over the
// luminosity histogram), the record that documents, styles and batch files
// store, and the live preview that turns each pixel black or white. The
// histogram shows the attached layer pixels, or a picture that the threshold
// adjustment attaches.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLAdjustmentWidget.h"
#include "KLSharedImage.h"

#include <QtGui/QImage>

#include <memory>

class QDataStream;
class KLHistogramSource;

namespace Ui
{
class Threshold;
}

class ADJUSTPANELS_EXPORT KLThresholdWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    struct ADJUSTPANELS_EXPORT Params
    {
        // Level 128.
        Params();
        Params& operator=(const Params& other) = default;

        // The tag "VNThreshold 1.00000" as raw bytes and the level as qint32:
        // 23 bytes.
        bool Write(QDataStream& stream) const;
        // Refuses a short or foreign tag (another version included) without
        // reading further; the level is not checked against a range.
        bool Read(QDataStream& stream);

        // Pixels whose grey level lies below it become black, the others
        // white; 1..255 through the controls.
        int level;
    };

    struct ThresholdData : KLAdjustmentProcessing::JobData
    {
        Params params;
    };

    // Notifies once at the end (no source is attached yet, so nothing is
    // computed).
    explicit KLThresholdWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // The histogram lets go of the cached source before the cache goes.
    ~KLThresholdWidget() override;

    Params GetValue() const;
    // Stores the level as given and moves the marker to it (the spin box shows
    // it within 1..255); emits nothing.
    void SetValue(const Params& params);

    // The histogram shows the given picture from now on; null shows nothing.
    // The caller keeps the picture alive until it attaches another or null.
    void AttachQImage(KLSharedImage<QImage>* image);
    void AttachRGB32iImage(KLSharedImage<Image>* image);
    // Counts the histogram's picture again (after it changed).
    void UpdateHistogramm();

    // Back to level 128, notifying once even when nothing changed.
    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

signals:
    void ValueChanged();

private slots:
    void OnLevelChanged(int value);
    void OnLevelChanged(unsigned int id, int value);
    void OnSourceChanged();

private:
    void Connect();
    void Disconnect();
    Image Process(ThresholdData data);

    Ui::Threshold* m_ui;
    Params m_params;
    std::unique_ptr<KLHistogramSource> m_histogramSource;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLThresholdWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLThresholdWidget::Params& params);
