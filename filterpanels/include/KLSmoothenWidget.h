#pragma once
// The smoothen settings: the amount with a slider and a spin box, kept in the
// smoothen record, and the preview computed with the smoothen processing over
// the layer grown by a pixel where the canvas allows. The controls show 0
// until the filter's SetValue while the record holds 10.

#include "filterpanels_export.h"
#include "KLFilterProcessingDetail.h"
#include "KLSingleValueFilterWidget.h"

namespace Ui
{
class SmoothenWidget;
}

class FILTERPANELS_EXPORT KLSmoothenWidget : public KLSingleValueFilterWidget
{
    Q_OBJECT
public:
    KLSmoothenWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLSmoothenWidget() override;

    KLSmoothenProcessing::Params GetValue() const;
    // Emits nothing.
    void SetValue(const KLSmoothenProcessing::Params& params);
    void Reset() override;

    // How far the current values carry a pixel beyond where it lies.
    int Spread() const override;

protected:
    void StartWatching(QFutureWatcher<Image>* watcher) override;

private:
    Image Process(KLSmoothenProcessing::SmoothenData data, const QRect& area);

    Ui::SmoothenWidget* m_ui;
};
