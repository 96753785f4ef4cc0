#pragma once
// The box blur settings: the radius in pixels with a slider and a spin box,
// kept in the box blur record, and the preview computed with the box blur
// processing over the layer grown by the radius where the canvas allows. The
// controls start at the form's 10 until the filter's SetValue; a stored
// radius outside 1 .. 300 stays in the record while the spin box shows the
// nearest bound.

#include "filterpanels_export.h"
#include "KLFilterProcessingBlur.h"
#include "KLSingleValueFilterWidget.h"

namespace Ui
{
class BoxBlur;
}

class FILTERPANELS_EXPORT KLBoxBlurWidget : public KLSingleValueFilterWidget
{
    Q_OBJECT
public:
    KLBoxBlurWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLBoxBlurWidget() override;

    KLBoxBlurProcessing::Params GetValue() const;
    // Emits nothing.
    void SetValue(const KLBoxBlurProcessing::Params& params);
    void Reset() override;

    // How far the current values carry a pixel beyond where it lies.
    int Spread() const override;

protected:
    void StartWatching(QFutureWatcher<Image>* watcher) override;

private:
    Image Process(KLBoxBlurProcessing::BlurData data, const QRect& area);

    Ui::BoxBlur* m_ui;
};
