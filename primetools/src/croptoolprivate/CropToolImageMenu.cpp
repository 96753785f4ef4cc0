/*
 * Changes a document's canvas as a whole: growing it to show layers that lie outside, turning it
 * by 90 degrees, mirroring it, or cropping a copy into a new document. The menu methods in place
 * first get their document from CropImageTarget, which refuses while a crop frame is up, then
 * build a transform and a canvas size and pass both to CropImageChange, which records them on the
 * view's history. OnCropToNewDocument goes the opposite way: it needs the frame and its locked
 * document, works on a copy without a history, and hands the copy to the document manager at the
 * end.
 */
#include "CropTool_p.h"

#include "ChangeCommandHelper.h"
#include "IDocumentView.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentManager.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"

#include <QtGui/QTransform>
#include <QtGui/QVector2D>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QRadioButton>

#include <exception>

namespace
{
const char* const kCropImageLogPath = "src/croptoolprivate/CropTool_p";

// The document of an Image-menu change: none without a view, and none while
// a crop frame is on the view, which only logs the change's error text.
KLDocumentInterface* CropImageTarget(bool framed, IDocumentView* view, const char* error)
{
    if (framed)
    {
        KL_LOG_ERROR(kCropImageLogPath, QLatin1String(error));
        return nullptr;
    }
    return view ? view->GetDocument() : nullptr;
}

void CropImageWarning(const QString& text)
{
    KLMessageBox::Warning(KLMdiArea::MainWindow(), CropToolPrivate::tr("Operation error"), text, KLMessageBox::Close,
                          KLMessageBox::Close);
}

// One whole-canvas change recorded as a crop that keeps every layer's pixels
// and places them without interpolation; a size the canvas cannot take
// changes nothing. Exceptions are told as the apply step tells them.
void CropImageChange(KLDocumentInterface* document, const QString& text, const QTransform& transform,
                     const QSize& size, KeloUndoStack* stack)
{
    try
    {
        ChangeCommandHelper::MakeCropCommand(document, text, transform, size, true, false, stack);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kCropImageLogPath, e);
        CropImageWarning(CropToolPrivate::tr("Cannot crop. Unexpected error occurred."));
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kCropImageLogPath);
        CropImageWarning(CropToolPrivate::tr("Cannot crop. Unexpected error occurred.\nApplication will stop!"));
        // A std::exception ends here after the warning, while an exception of another type goes on
        // to the caller once the user has been told.
        throw;
    }
}

// The frame as the apply step sees it: the top and left side lengths in
// single precision and the transform of the corner nodes onto (0, 0, w, h).
bool CropFrameTransform(const CropFrameMath::Nodes& nodes, float& w, float& h, QTransform& transform)
{
    // The eight nodes run around the frame, so corners have even indices: 0 and 2 end the top
    // side, 0 and 6 the left one. The size test must come before these accesses.
    if (nodes.size() != 8)
        return false;
    w = QVector2D(nodes[2] - nodes[0]).length();
    h = QVector2D(nodes[6] - nodes[0]).length();
    const QPolygonF target({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
    // The result is false when no transform maps the quad onto the target, and then w and h are
    // already set but transform must not be used.
    return QTransform::quadToQuad(CropFrameMath::Corners(nodes), target, transform);
}

bool CropCanvasFits(const QSize& size)
{
    const int largest = int(KLDocumentInterface::MAX_DOC_DIMENSION);
    // Both limits are inclusive. Callers truncate to int first, so a frame 0.6 wide arrives as 0
    // and is refused.
    return size.width() >= 1 && size.height() >= 1 && size.width() <= largest && size.height() <= largest;
}
} // namespace

void CropToolPrivate::RevealAll()
{
    KLDocumentInterface* document =
        CropImageTarget(m_activated && m_cropState == TransformState, m_view, "Error Reveal all.");
    // A document here also means that m_view is not null, which is why GetHistory can be called on
    // it below.
    if (!document)
        return;
    const QRect canvas(QPoint(0, 0), document->GetSize());
    // Starting from the canvas means the result can grow but never shrink. With a 100 x 80 canvas
    // and a 50 x 50 layer at (-20, 10), the union starts at (-20, 0) and measures 120 x 80, so the
    // content moves right by 20.
    QRect united = canvas;
    // Layer 0 is left out of the union; the count starts at 1.
    for (uint index = 1; index < document->GetLayersCount(); ++index)
        united |= document->GetLayerOffset(index);
    // No layer reaches past the canvas, so no command is recorded.
    if (united == canvas)
        return;
    CropImageChange(document, tr("Reveal All"), QTransform::fromTranslate(-united.left(), -united.top()),
                    united.size(), m_view->GetHistory());
}

void CropToolPrivate::Rotate90CW()
{
    KLDocumentInterface* document =
        CropImageTarget(m_activated && m_cropState == TransformState, m_view, "Error Rotate90CW.");
    if (!document)
        return;
    const int w = document->GetWidth();
    const int h = document->GetHeight();
    // QTransform applies the last call first: points are turned about the origin, then moved right
    // by the old height to bring them back to positive x. (x, y) becomes (h - y, x), so on a 300 x
    // 200 image (0, 0) goes to (200, 0) and (0, 200) to (0, 0), on a canvas of 200 x 300.
    QTransform t;
    t.translate(h, 0);
    t.rotate(90);
    CropImageChange(document, tr("Rotate image 90 cw"), t, QSize(h, w), m_view->GetHistory());
}

void CropToolPrivate::Rotate90CCW()
{
    KLDocumentInterface* document =
        CropImageTarget(m_activated && m_cropState == TransformState, m_view, "Error Rotate90CCW.");
    if (!document)
        return;
    const int w = document->GetWidth();
    const int h = document->GetHeight();
    // Here (x, y) becomes (y, w - x). On a 300 x 200 image the top right corner (300, 0) goes to
    // (0, 0) and the origin to (0, 300), so the shift is by the old width.
    QTransform t;
    t.translate(0, w);
    t.rotate(-90);
    CropImageChange(document, tr("Rotate image 90 ccw"), t, QSize(h, w), m_view->GetHistory());
}

void CropToolPrivate::FlipV()
{
    KLDocumentInterface* document =
        CropImageTarget(m_activated && m_cropState == TransformState, m_view, "Error FlipV.");
    if (!document)
        return;
    // The mirror gives negative y, and the shift by the height brings it back: y becomes h - y,
    // while x and the canvas size stay.
    QTransform t;
    t.translate(0, document->GetHeight());
    t.scale(1, -1);
    CropImageChange(document, tr("FlipV"), t, document->GetSize(), m_view->GetHistory());
}

void CropToolPrivate::FlipH()
{
    KLDocumentInterface* document =
        CropImageTarget(m_activated && m_cropState == TransformState, m_view, "Error FlipH.");
    if (!document)
        return;
    // As in FlipV but across the other axis: x becomes w - x.
    QTransform t;
    t.translate(document->GetWidth(), 0);
    t.scale(-1, 1);
    CropImageChange(document, tr("FlipH"), t, document->GetSize(), m_view->GetHistory());
}

void CropToolPrivate::OnCropToNewDocument()
{
    float w = 0.0f;
    float h = 0.0f;
    QTransform t;
    // Without a locked document or a usable frame nothing has been changed yet, so the method can
    // simply leave.
    if (!m_lockedDocument || !CropFrameTransform(NodePositions(), w, h, t))
        return;
    // A size the canvas cannot take would open an uncropped copy: the user
    // is told as at the apply step, and the frame stays.
    const QSize size{int(w), int(h)};
    if (!CropCanvasFits(size))
    {
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Varnex"),
                              tr("Cannot crop. The corners are not properly selected."), KLMessageBox::Close,
                              KLMessageBox::Close);
        return;
    }
    // From here this method owns the copy and must release it on failure, until AddDocument
    // succeeds.
    KLDocumentInterface* copy = KLDocumentFactory::Instance()->Copy(m_lockedDocument);
    if (copy)
    {
        copy->SetDocumentName(KLMdiArea::MakeDefaultCopyName(m_lockedDocument));
        copy->SetDocumentState(1);
    }
    // At a quarter turn the crop is placed without interpolation; other angles use it.
    const bool bicubic = !CropFrameMath::IsQuarterTurn(m_cropForm.m_pAngle->value());
    try
    {
        // The null stack keeps the crop out of a history, so it cannot be undone in the new
        // document.
        ChangeCommandHelper::MakeCropCommand(copy, tr("Crop"), t, size, m_cropForm.m_pHideChb->isChecked(), bicubic,
                                             nullptr);
    }
    catch (const std::exception& e)
    {
        KLDocumentFactory::Instance()->Release(copy);
        // Clearing the pointer lets the code below still leave the transform state and then stop
        // before adding a released document.
        copy = nullptr;
        KL_LOG_EXCEPTION(kCropImageLogPath, e);
        CropImageWarning(tr("Cannot crop. Unexpected error occurred."));
    }
    catch (...)
    {
        KLDocumentFactory::Instance()->Release(copy);
        KL_LOG_UNKNOWN_EXCEPTION(kCropImageLogPath);
        CropImageWarning(tr("Cannot crop. Unexpected error occurred.\nApplication will stop!"));
        throw;
    }
    // The frame goes away after the form's angle and hide choice have been read, and even when the
    // crop failed with a std::exception.
    LeaveTransformState();
    if (!copy)
        return;
    KLDocumentManager* manager = KLDocumentManager::Instance();
    if (!manager || !manager->AddDocument(copy, QString(), QByteArray()))
    {
        KLDocumentFactory::Instance()->Release(copy);
        return;
    }
    copy->Recompose(QRect());
}
