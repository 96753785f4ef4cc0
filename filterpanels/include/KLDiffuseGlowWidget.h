#pragma once
// The diffuse glow settings: above or below, the glow colour, opacity, radius
// and level, in the diffuse glow record; the preview computed with the
// diffuse glow processing over the layer grown by the glow's reach where the
// canvas allows. While the user browses colours in the colour dialog the
// preview follows; cancelling the dialog brings the colour back.
// The level's slider reaches 0 while its spin box, and so every edit, stops
// at 1.

#include "filterpanels_export.h"
#include "KLFilterProcessingGlow.h"
#include "KLFilterRecordWidget.h"

namespace Ui
{
class DiffuseGlowWidget;
}

class FILTERPANELS_EXPORT KLDiffuseGlowWidget : public KLFilterRecordWidget
{
    Q_OBJECT
public:
    KLDiffuseGlowWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLDiffuseGlowWidget() override;

    KLDiffuseGlowProcessing::Params GetValue() const;
    // Emits nothing.
    void SetValue(const KLDiffuseGlowProcessing::Params& params);
    void Reset() override;

public slots:
    void OnOpacityChanged(int value);
    void OnLevelChanged(int value);
    void OnRadiusChanged(int value);
    void OnOrderChanged(int index);
    // Opens the colour dialog.
    void OnGlowColor();
    void OnGlowColorChanged(const QColor& color);

    // How far the current values carry a pixel beyond where it lies.
    int Spread() const override;

protected:
    void StartWatching(QFutureWatcher<Image>* watcher) override;

private:
    Image Process(KLDiffuseGlowProcessing::DiffuseGlowData data, const QRect& area);
    void Connect();
    void Disconnect();
    void CreateOrders();
    void SetGlowColor(const QColor& color);
    static KLDiffuseGlowProcessing::Params::GlowOrder IndexToOrder(int index);
    static int OrderToIndex(KLDiffuseGlowProcessing::Params::GlowOrder order);

    Ui::DiffuseGlowWidget* m_ui;
    KLDiffuseGlowProcessing::Params m_params;
};
