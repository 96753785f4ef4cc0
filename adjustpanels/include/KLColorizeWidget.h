#pragma once
// The colorize settings: the colour whose hue and saturation the picture
// takes (a colour button with a live colour dialog), the amount, the record
// that documents, styles and batch files store, and the live preview.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLAdjustmentWidget.h"

#include <QtGui/QColor>

class QDataStream;

namespace Ui
{
class ColorizeWidget;
}

class ADJUSTPANELS_EXPORT KLColorizeWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    struct ADJUSTPANELS_EXPORT Params
    {
        // Colour (255, 210, 255), amount 25.
        Params();
        Params(const Params& other) = default;
        Params& operator=(const Params& other) = default;

        // The tag "VNColorizeFilter 1.00000" as raw bytes, the colour as QColor
        // and the amount as qint32: 39 bytes.
        bool Write(QDataStream& stream) const;
        // Refuses a short or foreign tag (another version included, or
        // "VNColorize" alone) without reading further.
        bool Read(QDataStream& stream);

        QColor color;
        // Percent, 0..100 through the controls.
        int amount;
    };

    struct ColorizeData : KLAdjustmentProcessing::JobData
    {
        Params params;
    };

    explicit KLColorizeWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLColorizeWidget() override;

    Params GetValue() const;
    // Stores the record as given and shows it within the controls' ranges;
    // emits nothing.
    void SetValue(const Params& params);

    // Back to the defaults, notifying once even when nothing changed.
    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

signals:
    void ValueChanged();

private slots:
    void OnColor();
    void OnCurrentColorChanged(const QColor& color);
    void OnAmountChanged(int value);

private:
    void SetColor(const QColor& color);
    void Connect();
    void Disconnect();
    Image Process(ColorizeData data);

    Ui::ColorizeWidget* m_ui;
    Params m_params;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLColorizeWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLColorizeWidget::Params& params);
