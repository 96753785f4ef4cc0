#pragma once
// The posterize settings: the number of levels per colour channel (2..255) in
// a spin box with a linked slider, and the live preview of the
// transformation. No record: the adjustment keeps the count as a plain int.

#include "adjustpanels_export.h"
#include "KLAdjustmentWidget.h"

namespace Ui
{
class PosterizeParamWidget;
}

class ADJUSTPANELS_EXPORT KLPosterizeWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    struct PosterizeData : KLAdjustmentProcessing::JobData
    {
        int levels = 4;
    };

    explicit KLPosterizeWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLPosterizeWidget() override;

    int GetPosterize() const;
    // Shows the count within 2..255; emits nothing.
    void SetPosterize(int levels);

    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

public slots:
    void OnPosterizeChanged(int value);

signals:
    void PosterizeChanged();

private:
    Image Process(PosterizeData data);

    Ui::PosterizeParamWidget* m_ui;
};
