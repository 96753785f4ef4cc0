#pragma once
// The photo filter settings: the filter colour (a colour button with a live
// colour dialog, and a list of named filters plus "Custom"), the density, the
// record that documents, styles and batch files store, and the live preview
// of the coloured filter.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLAdjustmentWidget.h"

#include <QtGui/QColor>

class QDataStream;

namespace Ui
{
class PhotoFilterWidget;
}

class ADJUSTPANELS_EXPORT KLPhotoFilterWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    struct ADJUSTPANELS_EXPORT Params
    {
        // "#EBB113" (the colour of "Warming Filter (81)"), density 50.
        Params();
        Params(const Params& other) = default;
        Params& operator=(const Params& other) = default;

        // The tag "VNPhotoFilter 1.00000" as raw bytes, the colour as QColor
        // and the density as qint32: 36 bytes.
        bool Write(QDataStream& stream) const;
        // Refuses a short or foreign tag (another version included) without
        // reading further; no field is checked against a range.
        bool Read(QDataStream& stream);

        QColor color;
        // Percent, 0..100 through the controls.
        int density;
    };

    struct PhotoFilterData : KLAdjustmentProcessing::JobData
    {
        Params params;
    };

    explicit KLPhotoFilterWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLPhotoFilterWidget() override;

    Params GetValue() const;
    // Stores the record as given, shows it and selects the named filter of
    // exactly that colour, else "Custom"; emits nothing.
    void SetValue(const Params& params);

    // Back to the defaults, notifying once even when nothing changed.
    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

signals:
    void ValueChanged();

private slots:
    void OnColor();
    void OnCurrentColorChanged(const QColor& color);
    void OnDensityChanged(int value);
    void OnPresetChanged(int index);

private:
    void SetColor(const QColor& color);
    void UpdatePresetIndex(const QColor& color);
    // Stores the colour, shows it and its list entry, and notifies.
    void ChangeColor(const QColor& color);
    void FillPresets();
    void Connect();
    void Disconnect();
    Image Process(PhotoFilterData data);

    Ui::PhotoFilterWidget* m_ui;
    Params m_params;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLPhotoFilterWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLPhotoFilterWidget::Params& params);
