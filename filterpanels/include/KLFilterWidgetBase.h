#pragma once
// The base of every filter settings widget: the settings widget of the image
// operations (KLOperationWidget.h), in the filter's dialog frame, with the
// layer's mask beside the layer pixels and the selection.
//
// KLFilterWidgetImp<T> (KLFilterWidgetImp.h) adds the watcher and the result
// of type T.

#include "filterpanels_export.h"
#include "KLOperationWidget.h"

class KLFilterWidgetBasePrivate;

class FILTERPANELS_EXPORT KLFilterWidgetBase : public KLOperationWidget
{
    Q_OBJECT
public:
    // A bare widget (dialog false) builds no dialog frame.
    KLFilterWidgetBase(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLFilterWidgetBase() override;

    // Keeps the images (tiles shared), without a layer mask, and starts a
    // computation at once.
    void SetImage(const Image& source, const Image& selection, const QPoint& selectionOffset,
                  const QRect& boundingRect);
    // The same with the layer's mask, its position and its type.
    void SetImage(const Image& source, const Image& mask, const Image& selection, const QPoint& maskOffset,
                  const QPoint& selectionOffset, const QRect& boundingRect, bool maskType);

    Image GetMask() const;
    QPoint GetMaskOffset() const;
    bool GetMaskType() const;

    void ClearResult();

private:
    Q_DISABLE_COPY(KLFilterWidgetBase)
    KLFilterWidgetBasePrivate* const d;
};
