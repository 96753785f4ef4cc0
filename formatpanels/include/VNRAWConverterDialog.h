#pragma once
// The modal dialog in which the user tunes the development of a camera raw
// file before it opens: white balance (as shot, automatic, grey card or
// custom multipliers with presets), exposure, gamma curve, wavelet noise
// reduction and chromatic aberration correction, on a live preview with a
// histogram and the camera's data. It drives the caller's processor, which
// has finished one development, and never changes its mode, cancels it or
// stores its settings: whatever settings the processor holds when the
// dialog closes are the ones the caller's final development uses.

#include "formatpanels_export.h"

#include "KLDialog.h"

#include <QtCore/QPointF>
#include <QtCore/QRect>

class QSlider;
class VNRAWConverterDialogPrivate;
class VNRAWProcessor;

class FORMATPANELS_EXPORT VNRAWConverterDialog : public KLDialog
{
    Q_OBJECT
public:
    // The processor stays the caller's and has finished one development.
    VNRAWConverterDialog(VNRAWProcessor& processor, QWidget* parent);
    // Waits for a running development first.
    ~VNRAWConverterDialog() override;

    // Blocks until a development that the dialog started has ended; the
    // dialog touches the processor no more afterwards.
    void WaitForFinished();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void OnReset();
    void OnBrightness(int value);
    void OnWhiteBalanceAsShot(bool on);
    void OnWhiteBalanceAuto(bool on);
    void OnWhiteBalanceGreyCard(bool on);
    void OnCustomBalance(bool on);
    void OnWBPreset(int index);
    void OnRedWB(double value);
    void OnGreenWB(double value);
    void OnBlueWB(double value);
    void OnRedWBSlider(int value);
    void OnGreenWBSlider(int value);
    void OnBlueWBSlider(int value);
    void OnGammaPreset(int index);
    void OnGammaG(double value);
    void OnGammaS(double value);
    void OnGammaGSlider(int value);
    void OnGammaSSlider(int value);
    void OnWavelet(int value);
    void OnAberrations(bool on);
    void OnAberrationRM(int value);
    void OnAberrationBM(int value);
    void OnProcessingFinished();
    void OnCompositionChanged(QRect rect);
    void OnDataChanged();

private:
    // The entries of the gamma preset list.
    enum GammaPreset
    {
        GammaDefault = 0,
        GammaAdobeRGB = 1,
        GammaProPhotoRGB = 2,
        GammaSRGB = 3,
        GammaBT709 = 4,
        GammaCustom = 5
    };

    Q_DISABLE_COPY(VNRAWConverterDialog)
    void SetupProcessor();
    void UpdateView();
    void UpdateGreyCardInfo();
    void SetWBFromPreset(int index);
    void SetGammaFromPreset(GammaPreset preset);
    void EnableMultipliers();
    void DisableMultipliers();
    void ScenePress(const QPointF& position);
    void SceneMove(const QPointF& position);
    void SceneRelease(const QPointF& position);
    // Rounds to the decimals and drops trailing zero decimals.
    static QString NumberToString(double value, int decimals);
    // The rectangle spanned by two points, each coordinate rounded to the
    // nearest integer, halves upward.
    static QRect CreateRectangle(const QPointF& first, const QPointF& second);

    // A multiplier field edited by hand: the list shows "Custom", the
    // slider follows, a development starts.
    void OnMultiplierEdited(double value, QSlider* slider);
    // A gamma field edited by hand, likewise; factor maps it to its slider.
    void OnGammaEdited(double value, QSlider* slider, double factor);
    // The candidate rectangle of a gesture, clipped to the picture; empty
    // when it lies wholly outside.
    QRect GestureRectangle(const QPointF& position) const;
    void ShowOutline(const QRect& rect);
    void HideOutline();

    VNRAWConverterDialogPrivate* d;
};
