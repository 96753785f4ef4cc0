#pragma once
// Paints pixels copied from another place of the document with the brush.
// Alt-click defines the source (a document, one of its layers or the
// composite, and a point); a stroke then shows the source displaced by the
// distance from the source point to the stroke's reference point, which is
// kept per target document while the aligned setting is on.

#include "VNPaintFunctionTool.h"
#include "VNStampPaintFunction.h"

#include <QtCore/QPointF>

#include <map>

class VNStampTool : public VNPaintFunctionTool<VNStampPaintFunction>
{
    Q_OBJECT
public:
    VNStampTool();

    void SaveSettings() override;
    void LoadSettings() override;
    int GetToolBoxIndex() override;
    void MousePress(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    VNBrushToolbarWidget* CreateToolbar() override;
    QKeySequence GetShortcut() override;
    bool PrepareStroke(const QPointF& imagePos) override;

    void SetSource(KLDocumentInterface* document, const QPointF& point, int layer);
    // Says why a stroke cannot use the source; false then.
    bool CanUseSource();
    void RememberReference(KLDocumentInterface* document, const QPointF& point);
    QPointF GetReference(KLDocumentInterface* document) const;
    void ClearReferences();

    KLDocumentInterface* GetSourceDocument() const { return sourceDocument; }
    int GetSourceLayer() const { return sourceLayer; }
    QPointF GetSourcePoint() const { return sourcePoint; }

private slots:
    void OnRemoveAligned(KLDocumentInterface* document);
    void OnRemoveStampSource(KLDocumentInterface* document);
    void OnSourceLayerDeleted(uint index);
    void OnSourceLayerCreated(uint index);

private:
    Q_DISABLE_COPY(VNStampTool)
    bool IsAllLayers() const;
    bool IsAligned() const;
    void ShowSourceError(const QString& text);

    KLDocumentInterface* sourceDocument = nullptr;
    int sourceLayer = -1;
    QPointF sourcePoint;
    std::map<KLDocumentInterface*, QPointF> references;
    double pixelRatio = 1.0;
};
