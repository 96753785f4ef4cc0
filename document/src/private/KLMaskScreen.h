#pragma once
// The picture the viewport shows instead of the document while it is attached
// to a layer mask: the mask at the current scale as a blend between a
// background colour (mask value 0) and a foreground colour (255), the document
// outside the mask's rectangle in the colour the mask type implies, and a
// black frame around the document.

#include "KLRenderScreen.h"

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QSize>
#include <QtCore/QString>

class KLDocumentInterface;

class KLMaskScreen : public KLRenderScreen
{
    Q_OBJECT

public:
    KLMaskScreen();
    ~KLMaskScreen() override;

    void SetMask(KLDocumentInterface* document, int layerIndex);
    QString GetMaskLayer() const;
    void SetDocumentSize(const QSize& size);
    void SetForegroundColor(const QColor& colour);
    void SetBackgroundColor(const QColor& colour);

protected:
    QSharedPointer<QImage> Render(const QList<KLRenderTask*>& batch) override;
    void RenderStrip(const QRect& strip) override;

private slots:
    void OnAboutToClose(KLDocumentInterface* document);
    void OnCompositionChanged(QRect rect);
    void OnDocumentSizeChanged(QSize size);

private:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    void ApplyColours(const QList<KLRenderTask*>& batch);
    // The mask, its rectangle and its type as the job reads them once.
    void ReadMaskSource();
    QColor OutsideColor() const;
    void RenderRect(const QRect& rect);
    QImage GetScaledMask(const QRect& target) const;
    QRect DocumentRect() const { return QRect(QPoint(0, 0), m_documentSize); }

    KLDocumentInterface* m_document = nullptr;
    QString m_layerUID;
    const QColor m_frameColour = Qt::black;
    QColor m_foreground = Qt::white;
    QColor m_renderForeground = Qt::white;
    QColor m_background = Qt::black;
    QColor m_renderBackground = Qt::black;
    QSize m_documentSize = QSize(-1, -1);
    Image m_mask;
    QRect m_maskRect;
    bool m_maskType = false;
};
