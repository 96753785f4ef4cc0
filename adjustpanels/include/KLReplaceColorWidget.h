#pragma once
// The settings of the replace colour adjustment, which replaces the connected
// area of similar colour touching a chosen corner of the picture by one colour
// with an opacity: the corner, the tolerance, the colour and the opacity, and
// the record that styles and batch files store. In the dialog the widget
// previews the fill in the background, mixed into the layer through the
// selection; its colour dialog updates the preview while it is open.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLAdjustmentWidget.h"

#include <QtGui/QColor>

class QDataStream;

namespace Ui
{
class ReplaceColor;
}

class ADJUSTPANELS_EXPORT KLReplaceColorWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    // The corner whose pixel starts the fill.
    enum PositionType
    {
        LeftTop = 0,
        RightTop = 1,
        LeftBottom = 2,
        RightBottom = 3
    };

    struct ADJUSTPANELS_EXPORT Params
    {
        Params();
        Params(const Params& other) = default;
        Params& operator=(const Params& other) = default;

        // The tag "VNReplaceColor 1.00000" as raw bytes, then tolerance,
        // position, the colour and the opacity: 45 bytes. False when the tag
        // was not taken whole or the stream failed.
        bool Write(QDataStream& stream) const;
        // False for a short or foreign tag (another version included) or a
        // stream error in the fields; no field is checked against a range.
        bool Read(QDataStream& stream);

        // Largest difference per channel, 0..255 through the controls.
        qint32 tolerance;
        // A PositionType.
        qint32 position;
        // Only red, green and blue are used.
        QColor color;
        // Alpha of the replacement in percent.
        qint32 opacity;
    };

    // What a preview works on: the attached images and the fill's arguments
    // as stored when it started.
    struct RCData : KLAdjustmentProcessing::JobData
    {
        KLRGBA32i fill;
        QPoint start;
        int tolerance = 0;
    };

    explicit KLReplaceColorWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLReplaceColorWidget() override;

    Params GetValue() const;
    // Stores the values unchanged and shows them as far as the controls can
    // (a position not offered leaves the box without a current item); emits
    // nothing.
    void SetValue(const Params& params);

    // Back to the defaults, notifying once even when nothing changed.
    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

signals:
    void ValueChanged();

private slots:
    void OnSourceToleranceChanged(int value);
    void OnSourcePosTypeChanged(int index);
    void OnDestinationOpacityChanged(int value);
    void OnDestinationColor();
    void OnCurrentColorChanged(const QColor& color);

private:
    void Connect();
    void Disconnect();
    void Notify();
    void SetDestinationColor(const QColor& color);
    void FillSourcePositions();
    int GetPositionIndex(PositionType position) const;
    PositionType GetPositionType(int index);
    Image Process(RCData data);

    Ui::ReplaceColor* m_ui;
    Params m_params;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLReplaceColorWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLReplaceColorWidget::Params& params);
