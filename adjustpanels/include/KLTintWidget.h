#pragma once
// The tint settings: the black and white tones (colour buttons with a live
// colour dialog), the amount and the weighting of the grey level, the record
// that documents, styles and batch files store, and the live preview that
// maps the grey ramp onto the ramp between the two tones.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLAdjustmentWidget.h"

#include <QtGui/QColor>

class QDataStream;

namespace Ui
{
class TintWidget;
}

class ADJUSTPANELS_EXPORT KLTintWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    // The weighting of the grey level; a combo index equals its type. Stored
    // as a qint32, so a record may hold any value (one outside 0..3 previews
    // the source unchanged).
    enum Type : qint32
    {
        Average = 0,
        NTSC = 1,
        LUMA = 2,
        RGB = 3
    };

    struct ADJUSTPANELS_EXPORT Params
    {
        // Black tone (5, 6, 8), white tone (170, 209, 255), amount 75, Average.
        Params();
        Params(const Params& other) = default;
        Params& operator=(const Params& other) = default;

        // The tag "VNTint 1.00000" as raw bytes, the two tones as QColor, the
        // amount and the type as qint32: 44 bytes.
        bool Write(QDataStream& stream) const;
        // Refuses a short or foreign tag (another version included) without
        // reading further; no field is checked against a range.
        bool Read(QDataStream& stream);

        QColor blackTone;
        QColor whiteTone;
        // Percent, 0..100 through the controls.
        int amount;
        Type type;
    };

    // What a preview works on: the attached images and the stored values.
    struct TintData : KLAdjustmentProcessing::JobData
    {
        Params params;
    };

    explicit KLTintWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLTintWidget() override;

    Params GetValue() const;
    // Stores the record as given and shows it as far as the controls can (an
    // unknown type leaves the combo box without a current entry); emits
    // nothing.
    void SetValue(const Params& params);

    // Back to the defaults, notifying once even when nothing changed.
    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

    static int IndexByType(Type type);
    static Type TypeByIndex(int index);

signals:
    void ValueChanged();

private slots:
    void OnBlackTone();
    void OnWhiteTone();
    void OnCurrentBlackToneChanged(const QColor& color);
    void OnCurrentWhiteToneChanged(const QColor& color);
    void OnAmountChanged(int value);
    void OnTypeChanged(int index);

private:
    void SetBlackTone(const QColor& color);
    void SetWhiteTone(const QColor& color);
    void FillTintTypes();
    void Connect();
    void Disconnect();
    Image Process(TintData data);

    Ui::TintWidget* m_ui;
    Params m_params;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLTintWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLTintWidget::Params& params);
