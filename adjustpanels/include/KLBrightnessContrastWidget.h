#pragma once
// The brightness and contrast settings: two slider and spin box pairs, the
// parameter record with its stream form, which documents, styles and batch
// files store, and the live preview of the transformation.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLAdjustmentWidget.h"

#include <QtCore/QtGlobal>

class QDataStream;

namespace Ui
{
class BrightnessContrastParamWidget;
}

class ADJUSTPANELS_EXPORT KLBrightnessContrastWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    // Values as the controls give them, -127..127; the record clamps nothing.
    struct ADJUSTPANELS_EXPORT Params
    {
        Params();
        Params(const Params& other) = default;
        Params& operator=(const Params& other);

        // The tag "VNBrightnessContrast 1.00000" as raw bytes, then brightness
        // and contrast as qint32, in the stream's byte order (36 bytes in all).
        // False when the tag could not be written whole or the stream failed.
        bool Write(QDataStream& stream) const;
        // False when the tag is short or differs (any other version included;
        // the record is then left as it was and the integers are not read) or
        // when the integers could not be read.
        bool Read(QDataStream& stream);

        qint32 brightness;
        qint32 contrast;
    };

    // What a preview computation works on: the attached images and the values
    // of the spin boxes when it started.
    struct BCData : KLAdjustmentProcessing::JobData
    {
        int brightness = 0;
        int contrast = 0;
    };

    explicit KLBrightnessContrastWidget(bool dialog, QWidget* parent = nullptr,
                                        Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLBrightnessContrastWidget() override;

    Params GetValue() const;
    // Stores the values as given and shows them within the controls' range;
    // emits nothing, so no preview starts by itself.
    void SetValue(const Params& params);

    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

public slots:
    void OnBrightnessChanged(int value);
    void OnContrastChanged(int value);

signals:
    void ValueChanged();

private:
    void Connect();
    void Disconnect();
    Image Process(BCData data);

    Ui::BrightnessContrastParamWidget* m_ui;
    int m_brightness = 0;
    int m_contrast = 0;
};

// A record that cannot be read is logged and becomes the defaults (0, 0).
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLBrightnessContrastWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLBrightnessContrastWidget::Params& params);
