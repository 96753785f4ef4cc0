#pragma once
// The drop shadow settings: the drop shadow record in the "DropShadow" form;
// the preview is the shadow image, and GetOffset tells where it lies from
// the source's top-left.

#include "filterpanels_export.h"
#include "KLFilterProcessingShadows.h"
#include "KLShadowWidgetBase.h"

namespace Ui
{
class DropShadow;
}

class FILTERPANELS_EXPORT KLDropShadowWidget : public KLShadowWidgetBase
{
    Q_OBJECT
public:
    explicit KLDropShadowWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLDropShadowWidget() override;

    KLDropShadowProcessing::Params GetValue() const;
    // Emits nothing.
    void SetValue(const KLDropShadowProcessing::Params& params);

public slots:
    // No control is connected to it.
    void OnSpreadChanged(int value);

protected:
    void StartWatching(QFutureWatcher<Image>* watcher) override;

private:
    Image Process(KLDropShadowProcessing::DropShadowData data);

    Ui::DropShadow* m_ui;
};
