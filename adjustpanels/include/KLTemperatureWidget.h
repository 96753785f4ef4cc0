#pragma once
// The colour temperature settings: temperature in kelvin, strength and tint
// (slider and spin box pairs), the record that documents, styles and batch
// files store, and the live preview, which takes its values from the spin
// boxes.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLAdjustmentWidget.h"

class QDataStream;

namespace Ui
{
class TemperatureWidget;
}

class ADJUSTPANELS_EXPORT KLTemperatureWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    struct ADJUSTPANELS_EXPORT Params
    {
        // 6500 K, tint 0, strength 50.
        Params();
        Params& operator=(const Params& other) = default;

        // The tag "VNTemperature 1.00000" as raw bytes, then temperature, tint
        // and strength as qint32: 33 bytes.
        bool Write(QDataStream& stream) const;
        // Refuses a short or foreign tag (another version included) without
        // reading further; no field is checked against a range.
        bool Read(QDataStream& stream);

        // Kelvin, 1000..40000 through the controls.
        int temperature;
        // Shift of green, -100..100 through the controls.
        int tint;
        // Percent, 0..100 through the controls.
        int strength;
    };

    struct TData : KLAdjustmentProcessing::JobData
    {
        Params params;
    };

    explicit KLTemperatureWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLTemperatureWidget() override;

    Params GetValue() const;
    // Stores the record as given and shows it within the controls' ranges;
    // emits nothing.
    void SetValue(const Params& params);

    // Back to the defaults through the controls: notifies once for every
    // value that differed, not at all when none did.
    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

signals:
    void ValueChanged();

public slots:
    void OnTemperatureChanged(int value);
    void OnTintChanged(int value);
    void OnStrengthChanged(int value);

private:
    void Connect();
    void Disconnect();
    Image Process(TData data);

    Ui::TemperatureWidget* m_ui;
    Params m_params;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLTemperatureWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLTemperatureWidget::Params& params);
