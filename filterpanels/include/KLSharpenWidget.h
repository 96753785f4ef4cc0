#pragma once
// The sharpen settings: the amount with a slider and a spin box, kept in the
// sharpen record, and the preview computed with the sharpen processing. The
// controls show 0 until the filter's SetValue while the record holds 10.

#include "filterpanels_export.h"
#include "KLFilterProcessingDetail.h"
#include "KLSingleValueFilterWidget.h"

namespace Ui
{
class SharpenWidget;
}

class FILTERPANELS_EXPORT KLSharpenWidget : public KLSingleValueFilterWidget
{
    Q_OBJECT
public:
    KLSharpenWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLSharpenWidget() override;

    KLSharpenProcessing::Params GetValue() const;
    // Emits nothing.
    void SetValue(const KLSharpenProcessing::Params& params);
    void Reset() override;

protected:
    void StartWatching(QFutureWatcher<Image>* watcher) override;

private:
    Image Process(KLSharpenProcessing::SharpenData data);

    Ui::SharpenWidget* m_ui;
};
