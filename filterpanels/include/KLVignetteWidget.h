#pragma once
// The vignette settings: colour, amount, radius and curve, in the vignette
// record; the preview computed with the vignette processing. In the dialog a
// new source image limits the radius to twice its diagonal (at most 10000)
// and, while the reset flag is set, puts every value back to the defaults
// with the radius at a twentieth of width plus height, announced as a user's
// edit. The flag is set at construction and by Reset; a caller that wants the
// session's values kept over a new source clears it first.

#include "filterpanels_export.h"
#include "KLFilterProcessingVignette.h"
#include "KLFilterRecordWidget.h"

namespace Ui
{
class VignetteWidget;
}

class FILTERPANELS_EXPORT KLVignetteWidget : public KLFilterRecordWidget
{
    Q_OBJECT
public:
    KLVignetteWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLVignetteWidget() override;

    KLVignetteProcessing::Params GetValue() const;
    // Emits nothing.
    void SetValue(const KLVignetteProcessing::Params& params);
    // The defaults of the current source image; sets the reset flag.
    void Reset() override;
    void SetInitials() override;
    void UnsetResetFlag();
    // Sets the flag again without touching the values.
    void SetResetFlag();
    bool IsResetFlag() const;

public slots:
    void OnRadiusChanged(int value);
    void OnCurveChanged(int index);
    void OnAmountChanged(int value);
    // Opens the colour dialog.
    void OnColor();

protected:
    void StartWatching(QFutureWatcher<Image>* watcher) override;

private slots:
    void OnSourceChanged();

private:
    Image Process(KLVignetteProcessing::VignetteData data);
    void Connect();
    void Disconnect();
    void CreateCurves();
    void SetColor(const QColor& color);
    static KLVignetteProcessing::Params::CurveType IndexToCurve(int index);
    static int CurveToIndex(KLVignetteProcessing::Params::CurveType curve);

    Ui::VignetteWidget* m_ui;
    KLVignetteProcessing::Params m_params;
    bool m_reset = true;
};
