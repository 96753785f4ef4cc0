// One rendering of the batch preview: what the batch server makes of a file,
// drawn at the scale of the view.

#include "KLBatchPreview.h"

#include "KLBatchOutputRules.h"
#include "KLBlurImagePasses.h"
#include "KLConvertImage.h"
#include "KLImage"
#include "KLLog.h"
#include "KLResample.h"
#include "VNAdjustment.h"
#include "VNAdjustmentManager.h"
#include "VNApplication.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

#include <cmath>

namespace
{
using BatchPreviewTiledImage = KLImage<KLRGBA32i, 128, 128>;

const char* const batchPreviewLogPath = "src\\KLBatchPreviewTransformation";

int BatchPreviewTrunc(double value)
{
    return int(std::trunc(value));
}

// The stored blend mode as a painter mode. Numbers past the painter's last
// mode compose as source over, as the server composes a number it does not
// know: the raster engine would index its mode tables with them.
QPainter::CompositionMode BatchPreviewCompositionMode(unsigned int mode)
{
    if (mode > unsigned(QPainter::RasterOp_NotDestination))
        return QPainter::CompositionMode_SourceOver;
    return QPainter::CompositionMode(mode);
}

void BatchPreviewSetHints(QPainter& painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
}

// The source placed in a transparent frame of the crop's proportions, at
// preview scale k0. The centre flags are tested before right and bottom.
QImage BatchPreviewCropFrame(const QImage& source, const KLBatchOutputSettings::Crop& crop, double k0)
{
    // With a source 400 by 300 from a file 4000 wide, k0 is 0.1, and a crop of 1000 by 500 gives a
    // frame of 100 by 50. A side that truncates to 0 gives a null image.
    QImage frame(BatchPreviewTrunc(crop.width * k0), BatchPreviewTrunc(crop.height * k0), QImage::Format_ARGB32);
    frame.fill(Qt::transparent);
    if (frame.isNull())
        return frame;
    // A source larger than the frame gets a negative offset and is cut; a smaller one leaves a
    // transparent border. Centring 400 in 100 gives -150.
    const auto offset = [](int frameSide, int sourceSide, bool centre, bool far) {
        if (centre)
            return (frameSide - sourceSide) * 0.5;
        return far ? double(frameSide - sourceSide) : 0.0;
    };
    const QPointF at(offset(frame.width(), source.width(), crop.alignment & Qt::AlignHCenter,
                            crop.alignment & Qt::AlignRight),
                     offset(frame.height(), source.height(), crop.alignment & Qt::AlignVCenter,
                            crop.alignment & Qt::AlignBottom));
    QPainter painter(&frame);
    painter.drawImage(at, source);
    return frame;
}

// The image scaled down to fit the view, aspect ratio kept; never enlarged.
QImage BatchPreviewFitted(const QImage& image, const QSize& viewSize)
{
    if (image.width() > viewSize.width() || image.height() > viewSize.height())
        return image.scaled(viewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The returned copy still shares its pixels with the argument, which the caller detects by
    // comparing constBits.
    return image;
}

// The silhouette of the placed picture, blurred and coloured.
QImage BatchPreviewShadow(const QImage& picture, const QSize& canvasSize, const QTransform& transform,
                          const QPoint& offset, int radius, QRgb color)
{
    BatchPreviewTiledImage tiled;
    {
        QImage placed(canvasSize, QImage::Format_ARGB32);
        placed.fill(Qt::transparent);
        QPainter painter(&placed);
        BatchPreviewSetHints(painter);
        // Set before the picture's transform is combined in, so the shift applies after rotation,
        // in canvas pixels, and the shadow's direction does not turn with the picture.
        painter.translate(offset);
        painter.setTransform(transform, true);
        painter.drawImage(0, 0, picture);
        // Painting has to end before the pixels are converted.
        painter.end();
        tiled = ConvertImage<QImage, BatchPreviewTiledImage>(placed);
    }
    // Four passes along the rows come first, then four along the columns. The row passes get only
    // the radius; the colour comes in with the column passes.
    for (int pass = 0; pass < 4; ++pass)
        BlurImageRows<KLAlphaBlurAccumulator>(radius, KLAlphaBlurAccumulator(radius))(tiled, QRect());
    for (int pass = 0; pass < 4; ++pass)
        BlurImageColumns<KLAlphaBlurAccumulatorWithRGBColorize>(
            radius, KLAlphaBlurAccumulatorWithRGBColorize(radius, KLRGBA32i(color)))(tiled, QRect());
    return ConvertImage<BatchPreviewTiledImage, QImage>(tiled);
}
} // namespace

KLBatchPreview::ApplyTransformation::ApplyTransformation(const QStringList& effectIds,
                                                         const QList<QByteArray>& effectParameters)
    : m_effectIds(effectIds)
    , m_effectParameters(effectParameters)
{
}

// Renders on a pool thread from arguments passed by value. The steps build on each other: crop and
// fit, first effects, canvas and scale, background, shadow, picture, and finally the finishing
// effects on the finished canvas. A null source gives a null pointer, while a canvas without area
// gives a null image.
QSharedPointer<QImage> KLBatchPreview::ApplyTransformation::operator()(
    QSharedPointer<QImage> source, QSize viewSize, QSize fullSize, KLBatchOutputSettings::Transformation transformation,
    KLBatchOutputSettings::Crop crop) const
{
    if (!source)
        return QSharedPointer<QImage>();

    // The reference size is the size of the finished output in image pixels.
    // A step that would divide by a side below 1 (no known file size, a crop
    // or canvas without area) is left out.
    QSize reference = fullSize;
    QImage working;
    // Only the width of the file is tested, because k0 is derived from the width alone.
    if (crop.enabled && fullSize.width() >= 1 && crop.width >= 1 && crop.height >= 1)
    {
        const double k0 = double(source->width()) / fullSize.width();
        reference = QSize(crop.width, crop.height);
        working = BatchPreviewFitted(BatchPreviewCropFrame(*source, crop, k0), viewSize);
    }
    else
    {
        working = BatchPreviewFitted(*source, viewSize);
        // An image that needed no fitting still shares its pixels with the source, which other
        // renderings use too. The deep copy separates them before the effects receive a writable
        // image.
        if (working.constBits() == source->constBits())
            working = source->copy();
    }
    // Smooth scaling can return another format, such as a premultiplied one, so the format is
    // settled before the effects run.
    if (working.format() != QImage::Format_ARGB32)
        working = working.convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);

    // Without a transformation there is no canvas, background or shadow, and both effect phases
    // run on the same picture.
    if (!transformation.state)
    {
        QSharedPointer<QImage> result(new QImage(working));
        ApplyEffects(*result, reference, false);
        ApplyEffects(*result, reference, true);
        return result;
    }

    ApplyEffects(working, reference, false);
    // Preview pixels per output pixel: 400 shown for a file 4000 wide gives 0.1. Margins, shadow
    // and pattern are multiplied by it to look as they do in the full output.
    double k = reference.width() >= 1 ? double(working.width()) / reference.width() : 1.0;

    QSize canvasSize = working.size();
    const QSize custom(transformation.backgroundCustomWidth, transformation.backgroundCustomHeight);
    if (transformation.backgroundCustomOutput && custom.width() >= 1 && custom.height() >= 1)
    {
        // Unlike BatchPreviewFitted, this also enlarges. An output of 2000 by 1000 in a view of
        // 400 by 300 gives a canvas of 400 by 200 and a scale of 0.2.
        canvasSize = custom.scaled(viewSize, Qt::KeepAspectRatio);
        reference = custom;
        const double customScale = double(canvasSize.width()) / custom.width();
        // The picture must follow the canvas to the same scale. Going from k 0.1 to 0.2, a picture
        // 400 wide becomes 800 wide. The test of k avoids dividing by 0.
        if (customScale != k)
        {
            if (!working.isNull() && k > 0.0)
                working = working.scaled(BatchPreviewTrunc(working.width() * customScale / k),
                                         BatchPreviewTrunc(working.height() * customScale / k),
                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            k = customScale;
        }
    }
    QSharedPointer<QImage> canvas(new QImage(canvasSize, QImage::Format_ARGB32));
    canvas->fill(Qt::transparent);

    // Adding 0.5 before truncating rounds positive values to the nearest pixel: 27 at scale 0.1
    // gives 3.2, hence 3.
    const auto scaled = [k](int value) { return BatchPreviewTrunc(value * k + 0.5); };
    const QMargins margins(scaled(transformation.margins.left()), scaled(transformation.margins.top()),
                           scaled(transformation.margins.right()), scaled(transformation.margins.bottom()));
    // The picture is drawn further down only if the calculation sets both sides to at least 1.
    QSize fitted(-1, -1);
    const QTransform transform = KLBatchOutputSettings::CalculateOutputTransformation(
        working.size(), -transformation.angle, margins, &fitted);

    // Nothing to draw on (a view or a picture without area).
    if (canvas->isNull())
        return canvas;

    if (transformation.backgroundOpacity != 0.0)
    {
        switch (transformation.backgroundType)
        {
        case 0:
            // fill overwrites pixels without blending, so the opacity goes into the colour's
            // alpha; the other two backgrounds use the painter's opacity.
            canvas->fill(GetBackgroundColor(transformation.backgroundColor, transformation.backgroundOpacity));
            break;
        case 1:
        {
            QPainter painter(canvas.data());
            painter.setOpacity(transformation.backgroundOpacity);
            painter.fillRect(canvas->rect(),
                             CreatePatternBrush(transformation.backgroundPattern,
                                                transformation.backgroundPatternOffset.x(),
                                                transformation.backgroundPatternOffset.y(), k));
            break;
        }
        case 2:
        {
            const QImage background = LoadBackgroundImage(transformation.backgroundImage, canvasSize);
            if (background.isNull())
                canvas->fill(0);
            else
            {
                QPainter painter(canvas.data());
                painter.setOpacity(transformation.backgroundOpacity);
                painter.drawImage(0, 0, background);
            }
            break;
        }
        default:
            break;
        }
    }

    // A small shadow can round away: size 4 at scale 0.1 gives 0.9, hence 0, and no shadow is
    // drawn at all.
    const int blur = scaled(transformation.shadowSize);
    if (transformation.shadowEnabled && blur != 0)
    {
        // Only the distance depends on the scale; the angle is the same at each size.
        const QPoint offset =
            KLBatchOutputRules::ShadowOffset(transformation.shadowDistance * k, transformation.shadowAngle);
        const QImage shadow =
            BatchPreviewShadow(working, canvasSize, transform, offset, blur, transformation.shadowColor.rgba());
        QPainter painter(canvas.data());
        BatchPreviewSetHints(painter);
        // The shadow is blended with the background before the picture is drawn, so the picture
        // lies on top of both.
        painter.setCompositionMode(BatchPreviewCompositionMode(transformation.shadowMode));
        painter.setOpacity(transformation.shadowOpacity);
        painter.drawImage(0, 0, shadow);
    }

    if (fitted.width() >= 1 && fitted.height() >= 1)
    {
        QPainter painter(canvas.data());
        painter.setCompositionMode(BatchPreviewCompositionMode(transformation.blending));
        painter.setOpacity(transformation.opacity);
        BatchPreviewSetHints(painter);
        painter.setWorldTransform(transform, false);
        painter.drawImage(0, 0, working);
    }

    // The reference is now the custom output size if one was used, otherwise still that of the
    // crop or file.
    ApplyEffects(*canvas, reference, true);
    return canvas;
}

// Runs the effects of one phase in list order. Since IsFinishingEffect is compared with lastPhase,
// an effect runs in one of the two phases and not in both. Unknown ids and effects without the
// batch flag are skipped, and a null image is left alone.
void KLBatchPreview::ApplyTransformation::ApplyEffects(QImage& image, const QSize& referenceSize,
                                                       bool lastPhase) const
{
    VNAdjustmentManager* adjustments = VNAdjustmentManager::GetInstance();
    if (!adjustments || image.isNull())
        return;
    for (int i = 0; i < m_effectIds.size(); ++i)
    {
        VNAdjustment* adjustment = adjustments->GetAdjustment(m_effectIds.at(i));
        if (!adjustment)
            continue;
        if (KLBatchOutputRules::IsFinishingEffect(adjustment->GetAdjustmentUID()) != lastPhase)
            continue;
        if (!(adjustment->GetFlags() & KLBatchOutputRules::BatchEffectFlag))
            continue;
        const QString session = adjustment->CreateSession();
        // The position pairs the parameters with the id, also after skipped effects. A missing
        // entry gives an empty byte array.
        adjustment->SetSessionData(session, m_effectParameters.value(i));
        bool applied = false;
        try
        {
            applied = adjustment->Apply(session, &image, image.rect(), referenceSize);
        }
        catch (...)
        {
            // The session must be released on this path as well before the exception goes on to
            // the caller.
            adjustment->ReleaseSession(session);
            throw;
        }
        adjustment->ReleaseSession(session);
        // A failed effect is only logged, and the following ones still run on the image.
        if (!applied)
            KL_LOG_ERROR(batchPreviewLogPath, QStringLiteral("Adjustment error."));
    }
}

// Draws the pattern once at preview scale into a tile and returns a brush that repeats it. Without
// a pattern file, or when the tile has no area, as 8 pixels at scale 0.1 truncate to 0, the
// default brush is returned, which paints nothing.
QBrush KLBatchPreview::ApplyTransformation::CreatePatternBrush(int index, int offsetX, int offsetY,
                                                               double scale) const
{
    const QString file = VNApplication::GetPatternFile(index);
    const QImage pattern = file.isEmpty() ? QImage() : QImage(file);
    if (pattern.isNull())
        return QBrush();
    QImage tile(BatchPreviewTrunc(pattern.width() * scale), BatchPreviewTrunc(pattern.height() * scale),
                QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    if (tile.isNull())
        return QBrush();
    QBrush brush(pattern);
    QTransform transform;
    transform.translate(offsetX, offsetY);
    transform.scale(scale, scale);
    brush.setTransform(transform);
    QPainter painter(&tile);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The whole tile, so that a tile larger than the pattern (a preview
    // scale above 1) has no transparent seam.
    painter.fillRect(tile.rect(), brush);
    // The painter must let go of the tile before it becomes the brush's texture.
    painter.end();
    QBrush result;
    result.setTextureImage(tile);
    return result;
}

QColor KLBatchPreview::ApplyTransformation::GetBackgroundColor(QColor color, double opacity) const
{
    // Replaces any alpha the colour had; the two are not multiplied.
    color.setAlphaF(opacity);
    return color;
}

// Returns the file stretched to exactly the given size, without keeping its proportions: 800 by
// 600 on a canvas of 400 by 200 is scaled by 0.5 and by one third. On failure the image is null,
// and the caller leaves the canvas transparent.
QImage KLBatchPreview::ApplyTransformation::LoadBackgroundImage(QString path, QSize size) const
{
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    if (!QFile::exists(path) || !files)
        return QImage();
    VNImageFileReader* reader = files->AcquireReader(QFileInfo(path).suffix());
    if (!reader)
        return QImage();
    const BatchPreviewTiledImage picture = reader->Read(path, false, nullptr);
    // Read before the release, after which the reader is no longer ours to ask.
    const int error = reader->GetLastError();
    files->ReleaseAcquiredReader(reader);
    // The size tests also keep the divisions below from dividing by 0.
    if (error != 0 || picture.GetWidth() < 1 || picture.GetHeight() < 1 || size.width() < 1 || size.height() < 1)
        return QImage();
    BatchPreviewTiledImage stretched(unsigned(size.width()), unsigned(size.height()));
    BilinearTransformImage(picture,
                           QTransform::fromScale(double(size.width()) / picture.GetWidth(),
                                                 double(size.height()) / picture.GetHeight()),
                           stretched, QRect());
    return ConvertImage<BatchPreviewTiledImage, QImage>(stretched);
}
