#pragma once
// The colour enhancer settings: the amount and the share of each channel's
// own range ("affected"), the record that documents, styles and batch files
// store (affected first), and the live preview that stretches each channel
// between the levels that clip a tenth of a percent of the source's counts at
// either end. The ranges are counted once per source and kept for the
// previews that follow.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLAdjustmentWidget.h"

#include <QtCore/QtGlobal>

#include <memory>

class QDataStream;
class KLColorEnhancerRanges;

namespace Ui
{
class ColorEnhancer;
}

class ADJUSTPANELS_EXPORT KLColorEnhancerWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    struct ADJUSTPANELS_EXPORT Params
    {
        // Amount 100, affected 100.
        Params();
        Params& operator=(const Params& other) = default;

        // The tag "VNColorEnhancer 1.00000" as raw bytes, then affected and
        // amount (in that order) as qint32: 31 bytes.
        bool Write(QDataStream& stream) const;
        // Refuses a short or foreign tag (another version included) without
        // reading further; no field is checked against a range.
        bool Read(QDataStream& stream);

        // Percent of the stretched pixel mixed into the unchanged one.
        int amount;
        // Percent of each channel's own range against the common one.
        int affected;
    };

    // The stored values, and the number of the source the preview was
    // started on (its ranges are counted from that source only).
    struct EnhancerData : KLAdjustmentProcessing::JobData
    {
        Params params;
        quint64 sourceNumber = 0;
    };

    // Notifies once at the end (no source is attached yet, so nothing is
    // computed).
    explicit KLColorEnhancerWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLColorEnhancerWidget() override;

    Params GetValue() const;
    // Stores the record as given and shows it within the controls' ranges;
    // emits nothing.
    void SetValue(const Params& params);

    // Back to (100, 100), notifying once even when nothing changed.
    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

signals:
    void ValueChanged();

private slots:
    void OnAmountChanged(int value);
    void OnAffectedChanged(int value);
    void OnSourceChanged();

private:
    void Connect();
    void Disconnect();
    Image Process(EnhancerData data);

    Ui::ColorEnhancer* m_ui;
    Params m_params;
    std::unique_ptr<KLColorEnhancerRanges> m_ranges;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLColorEnhancerWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLColorEnhancerWidget::Params& params);
