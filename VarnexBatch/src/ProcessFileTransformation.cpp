// The output transformation of a file task: the picture turned and fitted
// inside the margins, over a background, with a blurred drop shadow, blended
// onto the canvas.

#include "ProcessFile.h"

#include "KLBatchOutputRules.h"
#include "KLBatchOutputSettings.h"
#include "KLBlendModes.h"
#include "KLBlurImagePasses.h"
#include "KLCompositing.h"
#include "KLDrawHelpers.h"
#include "KLLog.h"
#include "KLResample.h"
#include "VNApplication.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace
{
const char* const transformationLogPath = "src\\ProcessFileTransformation";

quint8 TransformationOpacityByte(double opacity)
{
    const double value = std::trunc(opacity * 255.0 + 0.5);
    return quint8(std::min(255.0, std::max(0.0, value)));
}
} // namespace

void ProcessFile::PrepareBackground()
{
    const KLBatchOutputSettings::Transformation t = m_settings->GetTransformationSettings();
    switch (t.backgroundType)
    {
    case 0:
    {
        KLRGBA32i pixel(t.backgroundColor.rgba());
        pixel.a = TransformationOpacityByte(t.backgroundOpacity);
        m_backgroundPixel = pixel;
        break;
    }
    case 1:
    {
        if (t.backgroundPattern < 0 || t.backgroundPattern >= VNApplication::GetPatternCount())
            break;
        const QImage pattern(VNApplication::GetPatternFile(t.backgroundPattern));
        if (pattern.isNull())
            break;
        QImage tile(pattern.size(), QImage::Format_ARGB32);
        tile.fill(0);
        QPainter painter(&tile);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setOpacity(t.backgroundOpacity);
        QBrush brush(pattern);
        brush.setTransform(QTransform::fromTranslate(t.backgroundPatternOffset.x(), t.backgroundPatternOffset.y()));
        painter.fillRect(pattern.rect(), brush);
        painter.end();
        m_backgroundBrush = QBrush(tile);
        break;
    }
    case 2:
    {
        if (!QFile::exists(t.backgroundImage))
            break;
        VNImageFileManager* files = VNImageFileManager::GetInstance();
        VNImageFileReader* reader = files ? files->CreateReader(QFileInfo(t.backgroundImage).suffix()) : nullptr;
        if (!reader)
            break;
        m_backgroundImage = reader->Read(t.backgroundImage, false, nullptr);
        files->ReleaseReader(reader);
        break;
    }
    default:
        break;
    }
}

void ProcessFile::ApplyTransformation(Image& picture) const
{
    if (!m_document || !m_settings)
        return;
    const KLBatchOutputSettings::Transformation t = m_settings->GetTransformationSettings();
    if (!t.state)
        return;
    if (t.angle % 360 == 0 && t.margins.isNull() && t.blending == 0 && t.opacity == 1.0)
        return;
    try
    {
        const int width = picture.GetWidth();
        const int height = picture.GetHeight();
        QSize fitted(-1, -1);
        const QTransform transform = KLBatchOutputSettings::CalculateOutputTransformation(
            QSize(width, height), -t.angle, t.margins, &fitted);
        const QSize canvasSize = t.backgroundCustomOutput ? QSize(t.backgroundCustomWidth, t.backgroundCustomHeight)
                                                          : QSize(width, height);
        Image canvas(unsigned(std::max(0, canvasSize.width())), unsigned(std::max(0, canvasSize.height())));
        const QRect canvasRect = canvas.GetRect();

        if (t.backgroundOpacity == 0.0)
            canvas.Fill(KLRGBA32i(0u));
        else if (t.backgroundType == 0)
            canvas.Fill(m_backgroundPixel);
        else if (t.backgroundType == 1)
        {
            QPainterPath path;
            path.addRect(QRectF(canvasRect));
            FillPath(canvas, KLBlendMode::Source, path, m_backgroundBrush);
        }
        else if (t.backgroundType == 2)
        {
            if (m_backgroundImage.IsEmpty())
                canvas.Fill(KLRGBA32i(0u));
            else if (m_backgroundImage.GetSize() == canvas.GetSize())
                BlendOn(m_backgroundImage, m_backgroundImage.GetRect(), KLBlendMode::Source, canvas, canvasRect,
                        t.backgroundOpacity, false);
            else
            {
                Image stretched(unsigned(canvas.GetWidth()), unsigned(canvas.GetHeight()));
                BicubicTransformImage(m_backgroundImage,
                                      QTransform::fromScale(double(canvas.GetWidth()) / m_backgroundImage.GetWidth(),
                                                            double(canvas.GetHeight()) / m_backgroundImage.GetHeight()),
                                      stretched, QRect());
                BlendOn(stretched, stretched.GetRect(), KLBlendMode::Source, canvas, canvasRect, t.backgroundOpacity,
                        false);
            }
        }

        if (fitted.width() >= 1 && fitted.height() >= 1)
        {
            Image placed(unsigned(canvas.GetWidth()), unsigned(canvas.GetHeight()));
            BicubicTransformImage(picture, transform, placed, QRect());
            if (t.shadowEnabled)
            {
                const QPoint offset = KLBatchOutputRules::ShadowOffset(t.shadowDistance, t.shadowAngle);
                Image shadow(unsigned(canvas.GetWidth()), unsigned(canvas.GetHeight()));
                BlendOn(placed, placed.GetRect(), KLBlendMode::Source, shadow, QRect(offset, placed.GetSize()), 1.0,
                        false);
                const int r = t.shadowSize;
                for (int pass = 0; pass < 4; ++pass)
                    BlurImageRows<KLAlphaBlurAccumulator>(r, KLAlphaBlurAccumulator(r))(shadow, QRect());
                const KLRGBA32i color(t.shadowColor.rgba());
                for (int pass = 0; pass < 4; ++pass)
                    BlurImageColumns<KLAlphaBlurAccumulatorWithRGBColorize>(
                        r, KLAlphaBlurAccumulatorWithRGBColorize(r, color))(shadow, QRect());
                BlendOn(shadow, shadow.GetRect(), t.shadowMode, canvas, canvasRect, t.shadowOpacity, false);
            }
            BlendOn(placed, placed.GetRect(), t.blending, canvas, canvasRect, t.opacity, false);
        }
        picture = canvas;
    }
    catch (...)
    {
        // The file goes on with the picture as it was.
        KL_LOG_ERROR(transformationLogPath, QStringLiteral("Unhandled exception."));
    }
}
