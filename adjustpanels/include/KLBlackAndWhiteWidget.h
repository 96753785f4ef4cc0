#pragma once
// The black and white settings: five weightings of red, green and blue or
// three custom weights, the record that documents, styles and batch files
// store (read under its older desaturate tag too), the weights the record
// stands for, and the live preview of the grey picture.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLAdjustmentWidget.h"

class QDataStream;

namespace Ui
{
class BlackAndWhiteWidget;
}

class ADJUSTPANELS_EXPORT KLBlackAndWhiteWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    struct ADJUSTPANELS_EXPORT Params
    {
        // Weights 0.333 each, mode 0.
        Params();
        Params& operator=(const Params& other) = default;

        // The tag "VNBlackAndWhite 1.00000" as raw bytes, the mode as qint32,
        // then red, green and blue at the stream's floating-point precision
        // (8-byte doubles): 51 bytes.
        bool Write(QDataStream& stream) const;
        // Takes this tag or "VNDesaturate 1.00000" followed by the same
        // fields; with neither, reads no field (the tag bytes stay consumed).
        bool Read(QDataStream& stream);

        // The weights of the mode: 0 Average (0.333 each), 1 Luminance and
        // 2 D65 (0.212671, 0.71516, 0.072169), 3 NTSC (0.3, 0.59, 0.11), 4 CIE
        // (as 1, over CIE lightness), 5 and any other mode the custom fields.
        float GetR() const;
        float GetG() const;
        float GetB() const;

        float red;
        float green;
        float blue;
        int mode;
    };

    struct BlackAndWhiteData : KLAdjustmentProcessing::JobData
    {
        Params params;
    };

    explicit KLBlackAndWhiteWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLBlackAndWhiteWidget() override;

    Params GetValue() const;
    // Stores the record as given, checks the mode's radio button (an unknown
    // mode keeps the checked one) and shows the mode's weights within 0..1;
    // emits nothing.
    void SetValue(const Params& params);

    // Back to the defaults, notifying once even when nothing changed.
    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

signals:
    void ValueChanged();

public slots:
    void OnAverage(bool checked);
    void OnLuminance(bool checked);
    void OnD65(bool checked);
    void OnNTSC(bool checked);
    void OnCIE(bool checked);
    void OnCustom(bool checked);
    void OnRedChanged(double value);
    void OnGreenChanged(double value);
    void OnBlueChanged(double value);

private:
    void Connect();
    void Disconnect();
    void ChooseMode(bool checked, int mode);
    void ChangeWeight(float& weight, double value);
    void ShowWeights();
    Image Process(BlackAndWhiteData data);

    Ui::BlackAndWhiteWidget* m_ui;
    Params m_params;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLBlackAndWhiteWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLBlackAndWhiteWidget::Params& params);
