#pragma once
// The colour balance settings: three colour axes (cyan to red, magenta to
// green, yellow to blue) edited for one tone range at a time (shadows,
// midtones, highlights), the parameter record with its stream form, and the
// live preview of the transformation, computed from the stored record. The
// tone-range buttons only choose what the value controls show, so they do not
// start a preview.

#include "adjustpanels_export.h"
#include "KLAdjustmentWidget.h"

#include <QtCore/QtGlobal>

class QDataStream;

namespace Ui
{
class ColorBalanceParamWidget;
}

class ADJUSTPANELS_EXPORT KLColorBalanceWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    struct ADJUSTPANELS_EXPORT Params
    {
        // All shifts 0, midtones, preserve luminosity on.
        Params();
        Params(const Params& other) = default;
        Params& operator=(const Params& other);

        // The tag "VNColorBalance 1.00000" as raw bytes, then as qint32 the
        // flag (0 or 1), the tone range and the nine shifts (cyan-red,
        // magenta-green, yellow-blue, each for shadows, midtones,
        // highlights): 66 bytes.
        bool Write(QDataStream& stream) const;
        // Refuses a short or foreign tag (any other version included) without
        // reading further. Any non-zero flag reads as true; a tone range
        // outside 0..3 reads as 0 (none), the shifts kept.
        bool Read(QDataStream& stream);

        // Shadows, midtones, highlights; -100..100 from the controls.
        qint32 cyanRed[3];
        qint32 magentaGreen[3];
        qint32 yellowBlue[3];
        // 1 shadows, 2 midtones, 3 highlights, 0 none.
        qint32 toneRange;
        bool preserveLuminosity;
    };

    struct CBData : KLAdjustmentProcessing::JobData
    {
        Params params;
    };

    explicit KLColorBalanceWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLColorBalanceWidget() override;

    Params GetValue() const;
    // Stores the record and shows its tone range; emits nothing.
    void SetValue(const Params& params);

    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

public slots:
    void OnCRChanged(int value);
    void OnMGChanged(int value);
    void OnYBChanged(int value);
    void OnShadowChanged(bool checked);
    void OnMidtoneChanged(bool checked);
    void OnHighLightChanged(bool checked);
    void OnLumChanged(bool value);

signals:
    void ValueChanged();

private:
    void Connect();
    void Disconnect();
    void ShiftChanged(qint32 (&shifts)[3], int value);
    void ToneRangeChosen(bool checked, int toneRange);
    // The spin boxes show the chosen tone range's shifts (0 for none) and are
    // enabled, with the luminosity box, only with a tone range.
    void ShowToneRange();
    Image Process(CBData data);

    Ui::ColorBalanceParamWidget* m_ui;
    Params m_params;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLColorBalanceWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLColorBalanceWidget::Params& params);
