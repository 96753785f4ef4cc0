#pragma once
// The settings of the watermark adjustment, which writes a line of text,
// turned by an angle, once into the centre of every cell of a grid over the
// picture: the text, its font and colour, the angle, the cell counts, the
// margins inside each cell, the blend mode and the opacity, and the record
// that styles and batch files store. The widget computes no preview.

#include "adjustpanels_export.h"
#include "KLAdjustmentWidget.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QDataStream;

namespace Ui
{
class WatermarkWidget;
}

class ADJUSTPANELS_EXPORT KLWatermarkWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    struct ADJUSTPANELS_EXPORT Params
    {
        // The text is "Watermark" as translated for this class.
        Params();
        Params(const Params& other) = default;
        Params& operator=(const Params& other) = default;

        // The tag "VNWatermark 1.00000" as raw bytes, then angle, margins,
        // text, font, colour, blend mode, opacity and the two counts; the font
        // and the colour in the stream's own version. False when the tag was
        // not taken whole or the stream failed.
        bool Write(QDataStream& stream) const;
        // False for a short or foreign tag (another version included), a
        // stream error in the fields, or a font size that is neither unset
        // nor within 1 to a picture's largest side (the stream is then
        // marked corrupt); no other field is checked against a range.
        bool Read(QDataStream& stream);

        // Degrees; positive turns the text counter-clockwise on the screen.
        qint32 angle;
        // left(), top(), right() and bottom() are the margins inside a cell.
        QRect margins;
        QString text;
        QFont font;
        QColor color;
        qint32 blendMode;
        // Percent.
        qint32 opacity;
        qint32 horizontalCount;
        qint32 verticalCount;
    };

    explicit KLWatermarkWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLWatermarkWidget() override;

    Params GetValue() const;
    // Stores the values unchanged and shows them as far as the controls can;
    // emits nothing.
    void SetValue(const Params& params);

    // Back to the defaults, notifying once even when nothing changed.
    void Reset() override;
    // No preview: nothing to start.
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

signals:
    void ValueChanged();

private slots:
    void OnSelectFont();
    void OnSelectColor();
    void OnAnglechanged(int value);
    void OnTextChanged(const QString& text);
    void OnLeftMarginChanged(int value);
    void OnTopMarginChanged(int value);
    void OnRightMarginChanged(int value);
    void OnBottomMarginChanged(int value);
    void OnOpacityChanged(int value);
    void OnBlendingModeChanged(int index);
    void OnHrzTilesChanged(int value);
    void OnVrtTilesChanged(int value);

private:
    void Connect();
    void Disconnect();
    void Notify();
    void SetColor(const QColor& color);
    int BlendingIndexToMode(int index) const;
    int BlendingModeToIndex(unsigned mode) const;

    Ui::WatermarkWidget* m_ui;
    Params m_params;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLWatermarkWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLWatermarkWidget::Params& params);
