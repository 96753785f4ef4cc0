#pragma once
// The hue and saturation settings: hue, saturation and lightness controls, a
// "Colorize" box, two colour bars (the reference spectrum and the spectrum as
// the settings render it), the parameter record with its stream form, and the
// live preview of the transformation. The controls are tied to the slots by
// the first SetValue, which the adjustment makes right after construction;
// until then the user's edits change nothing.

#include "adjustpanels_export.h"
#include "KLAdjustmentWidget.h"

#include <QtCore/QtGlobal>

class QDataStream;

namespace Ui
{
class HueSaturationParamWidget;
}

class ADJUSTPANELS_EXPORT KLHueSaturationWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    // Hue in degrees (0..359 from the controls), saturation and lightness in
    // percent (-100..100); the record clamps nothing.
    struct ADJUSTPANELS_EXPORT Params
    {
        Params();
        Params(const Params& other) = default;
        Params& operator=(const Params& other);

        // The tag "VNHueSaturation 1.00000" as raw bytes, then hue,
        // saturation, lightness and colorize (0 or 1) as qint32: 39 bytes.
        bool Write(QDataStream& stream) const;
        // Refuses a short or foreign tag (any other version included) without
        // reading further; any non-zero colorize reads as true.
        bool Read(QDataStream& stream);

        qint32 hue;
        qint32 saturation;
        qint32 lightness;
        bool colorize;
    };

    struct HSData : KLAdjustmentProcessing::JobData
    {
        int hue = 0;
        int saturation = 0;
        int lightness = 0;
        bool colorize = false;
    };

    explicit KLHueSaturationWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLHueSaturationWidget() override;

    Params GetValue() const;
    // Stores the record as given, shows it within the controls' ranges and
    // ties the controls to the slots; emits nothing.
    void SetValue(const Params& params);

    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

public slots:
    void OnHueChanged(int value);
    void OnSaturationChanged(int value);
    void OnLightnessChanged(int value);
    void OnColorizeChanged(bool value);

signals:
    void ValueChanged();

private:
    void Connect();
    void Disconnect();
    void Changed();
    void UpdateColorLabels();
    Image Process(HSData data);

    Ui::HueSaturationParamWidget* m_ui;
    Params m_params;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLHueSaturationWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLHueSaturationWidget::Params& params);
