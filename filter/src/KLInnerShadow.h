#pragma once
// The inner shadow filter: a new layer directly above the source, the shadow
// colour in the source's shape, shown through a mask made from the blurred
// inverse of that shape and moved away from the light.

#include "KLInnerShadowWidget.h"
#include "private/KLShadowFilter.h"

class KLInnerShadow : public KLShadowFilter<KLInnerShadowWidget, KLInnerShadowProcessing::Params>
{
    Q_OBJECT
public:
    KLInnerShadow();
    ~KLInnerShadow() override;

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
