// Printing and the page preview of the followed document's composite, in the
// working RGB profile, fitted into the printer's page.
#include "VNDocumentIO.h"

#include "KLConvertImage.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLPixelTypes.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"
#include "VNCMSTransform.h"
#include "VNDocumentView.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrinter>

// Converts in place the part of the rectangle that lies inside the image, so a rectangle reaching
// past the edges is harmless. The image comes out as ARGB32 whenever that part is not empty.
bool VNDocumentIO::ApplyColorTransform(QImage& image, const QRect& rect, const VNCMSTransform& transform)
{
    const QRect clipped = rect.intersected(image.rect());
    if (clipped.isEmpty())
        return true;
    // The loop reads each scan line as four-byte pixels, so any other layout has to be converted
    // before the first row is touched.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);
    // QRect's bottom and right are the last row and column inside it, hence <=: four rows from 0
    // give 0 to 3.
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
    {
        // ARGB32 words are blue, green, red, alpha in memory: the working pixel.
        auto* row = reinterpret_cast<KLRGBA32i*>(image.scanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            transform(row[x]);
    }
    return true;
}

// Returns a null image without a document or composite. The pixels and their profile are taken
// under one read lock, so they belong together; the conversion works on the copy after the lock is
// released.
QImage VNDocumentIO::PrepareComposite(KLDocumentInterface* document)
{
    if (!document)
        return QImage();
    QImage image;
    VNCMSProfile source;
    {
        // Writers of the composite wait only for the copy.
        KLDocumentLayerLockerForRead locker(document, 0);
        const KLDocumentInterface::Image* composite = document->GetLayerImage(0);
        if (!composite)
            return QImage();
        image = ConvertImage<KLDocumentInterface::Image, QImage>(*composite);
        source = composite->GetProfile();
    }
    VNCMSProfile target;
    if (VNCMSManager* profiles = VNCMSManager::GetInstance())
        target = profiles->GetRGBProfile(profiles->GetWorkingRGBIndex());
    // When either profile is empty, or both are equal, the pixels stay as they were copied.
    if (!source.IsEmpty() && !target.IsEmpty() && source != target)
        ApplyColorTransform(image, image.rect(), VNCMSTransform(source, target));
    return image;
}

void VNDocumentIO::DrawFitted(QPaintDevice* device, const QImage& image)
{
    QPainter painter(device);
    if (!painter.isActive())
        return;
    const QRect page = painter.viewport();
    // The largest size of the image's proportions that fits the page: 3000 x 2000 on a page of
    // 2400 x 3000 gives 2400 x 1600.
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    // The viewport is in device pixels and the window in image pixels, so drawing at 0, 0 without
    // a size fills the fitted area from the page's top left corner.
    painter.setViewport(QRect(page.topLeft(), size));
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
}

void VNDocumentIO::OnPrint()
{
    KLDocumentInterface* document = GetFollowedDocument();
    if (!document)
        return;
    QPrintDialog dialog(m_printer, GetFollowedView());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The composite is built only once the dialog is accepted, so cancelling costs no copy or
    // conversion.
    DrawFitted(m_printer, PrepareComposite(document));
}

void VNDocumentIO::OnPrintPreview()
{
    KLDocumentInterface* document = GetFollowedDocument();
    if (!document)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QImage image = PrepareComposite(document);
    QGuiApplication::restoreOverrideCursor();
    // Lends the local image to OnPreviewPaint, which can run repeatedly while the dialog is open.
    // The inner block destroys the dialog before the pointer is reset and the image goes away.
    m_previewImage = &image;
    {
        QPrintPreviewDialog dialog(m_printer);
        dialog.setWindowTitle(document->GetDocumentName());
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &VNDocumentIO::OnPreviewPaint);
        dialog.exec();
    }
    m_previewImage = nullptr;
}

void VNDocumentIO::OnPreviewPaint(QPrinter* printer)
{
    if (m_previewImage && printer)
        DrawFitted(printer, *m_previewImage);
}
