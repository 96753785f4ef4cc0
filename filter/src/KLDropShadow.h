#pragma once
// The drop shadow filter: a new layer directly below the source, holding the
// blurred shadow of the source's shape moved away from the light.

#include "KLDropShadowWidget.h"
#include "private/KLShadowFilter.h"

class KLDropShadow : public KLShadowFilter<KLDropShadowWidget, KLDropShadowProcessing::Params>
{
    Q_OBJECT
public:
    KLDropShadow();
    ~KLDropShadow() override;

protected:
    bool Above() const override;
    QString LayerName(const QString& source) const override;
    void AddShadowLayer(KLDocumentInterface* document, const QString& name, const QPoint& sourcePos,
                        const Look& look, uint n) override;
    void WriteResult(KLShadowWidgetBase* widget, KLDocumentInterface* document, uint n) override;
    void ClearWidgetResult(KLShadowWidgetBase* widget) override;
    void AnnounceChange(KLDocumentInterface* document, uint n) override;
    bool Place(KLDocumentInterface* document, uint n, const QPoint& position) override;
    void Record(KLDocumentInterface* document, uint n, NewRasterLayerData& data) override;
};
