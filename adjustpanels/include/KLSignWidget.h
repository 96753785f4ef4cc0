#pragma once
// The settings of the sign adjustment, which stamps the picture of a file (a
// signature or a logo) onto an image inside margins, aligned, blended with a
// mode and an opacity: the path (never the pixels), the alignment, the four
// margins, the blend mode and the opacity, and the record that styles and
// batch files store. The widget computes no preview; the adjustment reads the
// file each time it applies the record.

#include "adjustpanels_export.h"
#include "KLAdjustmentWidget.h"

#include <QtCore/QRect>
#include <QtCore/QString>

class QDataStream;

namespace Ui
{
class SignWidget;
}

class ADJUSTPANELS_EXPORT KLSignWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    struct ADJUSTPANELS_EXPORT Params
    {
        Params();
        Params(const Params& other) = default;
        Params& operator=(const Params& other) = default;

        // The tag "VNSign 1.00000" as raw bytes, then alignment, the margins
        // as a QRect (left, top, right, bottom), the path, the blend mode and
        // the opacity: 46 + 2n bytes. False when the tag was not taken whole
        // or the stream failed.
        bool Write(QDataStream& stream) const;
        // False for a short or foreign tag (another version included) or a
        // stream error in the fields; no field is checked against a range.
        bool Read(QDataStream& stream);

        // Qt::Alignment bits: one horizontal and one vertical.
        qint32 alignment;
        QString fileName;
        // left(), top(), right() and bottom() are the four margins.
        QRect margins;
        qint32 blendMode;
        // Percent.
        qint32 opacity;
    };

    explicit KLSignWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLSignWidget() override;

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
    void OnSelectFileName();
    void OnHorizontalAlignmentChanged(int index);
    void OnVerticalAlignmentChanged(int index);
    void OnLeftMarginChanged(int value);
    void OnTopMarginChanged(int value);
    void OnRightMarginChanged(int value);
    void OnBottomMarginChanged(int value);
    void OnOpacityChanged(int value);
    void OnBlendingModeChanged(int index);

private:
    void Connect();
    void Disconnect();
    void Notify();
    QStringList GetOpenFileNames();
    int BlendingIndexToMode(int index) const;
    int BlendingModeToIndex(unsigned mode) const;

    Ui::SignWidget* m_ui;
    Params m_params;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLSignWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLSignWidget::Params& params);
