#pragma once
// The levels settings: per channel (the composite and red, green, blue) an
// input range with its midtone gamma and an output range, edited with spin
// boxes and two multi-handle sliders over the histogram of the attached
// picture; the automatic setting of the colour channels from that histogram;
// the parameter record with its stream form, which documents, styles and
// batch files store; and the live preview of the levels transformation.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLAdjustmentWidget.h"
#include "KLSharedImage.h"

#include <QtGui/QImage>

#include <memory>

class QDataStream;
class KLHistogramSource;
class KeloCustomSlider;

namespace Ui
{
class LevelsWidget;
}

class ADJUSTPANELS_EXPORT KLLevelsWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    // Channel 0 is the composite, applied after the own channel of each of
    // red (1), green (2) and blue (3). The record carries whatever it was
    // given; SetValue brings it into the range the controls can show.
    struct ADJUSTPANELS_EXPORT Params
    {
        Params();
        Params(const Params& other) = default;
        Params& operator=(const Params& other);

        // The tag "VNLevels 1.00000" as raw bytes, then 116 bytes of fields
        // (132 in all). False when the tag could not be written whole or the
        // stream failed.
        bool Write(QDataStream& stream) const;
        // False when the tag is short or differs (the record is then left as
        // it was) or the fields could not be read whole. Each channel's middle
        // is derived from its levels and gamma as they are read.
        bool Read(QDataStream& stream);

        int channel;
        int input[4][2];
        int middle[4];
        int output[4][2];
        double gamma[4];
    };

    // What a preview computation works on: the attached images and a copy of
    // the stored record when it started.
    struct LevelsData : KLAdjustmentProcessing::JobData
    {
        Params params;
    };

    explicit KLLevelsWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // The histogram is given no source before the private one goes.
    ~KLLevelsWidget() override;

    Params GetValue() const;
    // Stores the record brought into range (a channel outside 0..3 becomes 0,
    // levels 0..255, gammas 0.01..9.99, an input range narrower than 2 levels
    // 0..255, middles between their input levels) and shows its channel;
    // emits nothing.
    void SetValue(const Params& params);

    // The histogram shows the given picture (none for null); the caller keeps
    // it alive until it attaches another or null. GUI thread.
    void AttachQImage(KLSharedImage<QImage>* image);
    void AttachRGB32iImage(KLSharedImage<Image>* image);
    // Counts the histogram's picture again.
    void UpdateHistogramm();

    // Puts every channel back to its defaults and shows the composite; always
    // emits the change signals.
    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

signals:
    void ValueChanged();

private slots:
    void OnSourceChanged();
    void OnChannelChanged(int index);
    void OnInputChanged(uint index, int value);
    void OnLowInputChanged(int value);
    void OnMiddleInputChanged(double value);
    void OnHighInputChanged(int value);
    void OnOutputChanged(uint index, int value);
    void OnLowOutputChanged(int value);
    void OnHighOutputChanged(int value);
    void OnHistogrammComplete();
    void OnAutoAdjust();

private:
    void SetChannel(int channel);
    void Connect();
    void Disconnect();
    // Emits the three change signals of a user edit.
    void EmitUserChange();
    using SliderSlot = void (KLLevelsWidget::*)(uint, int);
    void SetSliderConnected(KeloCustomSlider* slider, SliderSlot slot, bool connected);
    Image Process(LevelsData data);

    static int IndexToHistogrammChannel(int index);
    // The middle handle's input level for a gamma between the two levels.
    static int MiddleValue(int low, int high, double gamma);
    // The gamma for the middle handle at position; low <= high - 2.
    static double ToneValue(int low, int high, int position);

    Ui::LevelsWidget* m_ui;
    Params m_params;
    std::unique_ptr<KLHistogramSource> m_histogramSource;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLLevelsWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLLevelsWidget::Params& params);
