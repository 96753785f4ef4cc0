#pragma once
// The inner shadow settings: the inner shadow record in the "InnerShadow"
// form; the preview is the shadow colour in the source's shape, and beside it
// the inner mask with its offset from the source's top-left (GetOffset).

#include "filterpanels_export.h"
#include "KLFilterProcessingShadows.h"
#include "KLShadowWidgetBase.h"

namespace Ui
{
class InnerShadow;
}

class FILTERPANELS_EXPORT KLInnerShadowWidget : public KLShadowWidgetBase
{
    Q_OBJECT
public:
    explicit KLInnerShadowWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLInnerShadowWidget() override;

    KLInnerShadowProcessing::Params GetValue() const;
    // Emits nothing.
    void SetValue(const KLInnerShadowProcessing::Params& params);
    Image GetInnerMask() const;
    // The result and the inner mask.
    void ClearResult();

public slots:
    // No control is connected to it.
    void OnChokeChanged(int value);

protected:
    void StartWatching(QFutureWatcher<Image>* watcher) override;

private:
    Image Process(KLInnerShadowProcessing::InnerShadowData data);

    Ui::InnerShadow* m_ui;
    Image m_innerMask;
};
