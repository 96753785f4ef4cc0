// The output transformation of a file task: the picture turned and fitted
// inside the margins, over a background, with a blurred drop shadow, blended
// onto the canvas.

#include "ProcessFile.h"

#include "KLBandedCompositing.h"
#include "KLBatchOutputRules.h"
#include "KLBatchOutputSettings.h"
#include "KLBlendModes.h"
#include "KLBlurImagePasses.h"
#include "KLDrawHelpers.h"
#include "KLLog.h"
#include "KLResample.h"
#include "KLTileBands.h"

#include <QtGui/QPainterPath>

#include <algorithm>

namespace
{
const char* const transformationLogPath = "src\\ProcessFileTransformation";
} // namespace

// Builds the result on a canvas of its own, from the bottom up: background, shadow, picture. The
// picture is replaced only as the last step, so an exception on the way leaves it unchanged.
void ProcessFile::ApplyTransformation(Image& picture) const
{
    if (!m_document || !m_settings)
        return;
    const KLBatchOutputSettings::Transformation t = m_settings->GetTransformationSettings();
    if (!t.state)
        return;
    // Full turns count as no turn: 720 % 360 is 0, and so is -360 % 360.
    if (t.angle % 360 == 0 && t.margins.isNull() && t.blending == 0 && t.opacity == 1.0)
        return;
    try
    {
        const int width = picture.GetWidth();
        const int height = picture.GetHeight();
        // Filled by the calculation below; a side under 1 later means that nothing of the picture
        // is placed, and the canvas keeps its background alone.
        QSize fitted(-1, -1);
        const QTransform transform = KLBatchOutputSettings::CalculateOutputTransformation(
            QSize(width, height), -t.angle, t.margins, &fitted);
        const QSize canvasSize = t.backgroundCustomOutput ? QSize(t.backgroundCustomWidth, t.backgroundCustomHeight)
                                                          : QSize(width, height);
        Image canvas(unsigned(std::max(0, canvasSize.width())), unsigned(std::max(0, canvasSize.height())));
        const QRect canvasRect = canvas.GetRect();

        // An opacity of 0 goes before the type: the canvas is cleared to zero in all channels, and
        // no background is fetched or stretched.
        if (t.backgroundOpacity == 0.0)
            canvas.Fill(KLRGBA32i(0u));
        else if (t.backgroundType == 0)
            canvas.Fill(m_shared->GetBackgroundPixel());
        else if (t.backgroundType == 1)
        {
            QPainterPath path;
            path.addRect(QRectF(canvasRect));
            FillPath(canvas, KLBlendMode::Source, path, m_shared->GetBackgroundBrush());
        }
        else if (t.backgroundType == 2)
        {
            const Image& background = m_shared->GetBackgroundImage();
            // The shared picture is empty when, for one, the room had no space for it; the canvas
            // is then transparent instead of the file failing.
            if (background.IsEmpty())
                canvas.Fill(KLRGBA32i(0u));
            else if (background.GetSize() == canvas.GetSize())
                BlendOnInBands(background, background.GetRect(), KLBlendMode::Source, canvas, canvasRect,
                               t.backgroundOpacity, false);
            else
            {
                // Held by value: the shared object keeps only its last stretch, which a call with
                // another size may replace.
                const Image stretched = m_shared->StretchedBackground(canvas.GetSize());
                BlendOnInBands(stretched, stretched.GetRect(), KLBlendMode::Source, canvas, canvasRect,
                               t.backgroundOpacity, false);
            }
        }

        if (fitted.width() >= 1 && fitted.height() >= 1)
        {
            // The layer is as large as the canvas, with the turned and scaled picture already in
            // its place, so shadow and picture can be laid on the canvas without further offsets.
            Image placed(unsigned(canvas.GetWidth()), unsigned(canvas.GetHeight()));
            BicubicTransformImage(picture, transform, placed, QRect());
            if (t.shadowEnabled)
            {
                const QPoint offset = KLBatchOutputRules::ShadowOffset(t.shadowDistance, t.shadowAngle);
                Image shadow(unsigned(canvas.GetWidth()), unsigned(canvas.GetHeight()));
                // The shadow starts as a shifted copy of the placed picture. What the offset moves
                // beyond the canvas is lost before the blur.
                BlendOnInBands(placed, placed.GetRect(), KLBlendMode::Source, shadow,
                               QRect(offset, placed.GetSize()), 1.0, false);
                // A row pass reads and writes only its own rows, a column
                // pass its own columns: each tile row (column) is a band.
                const int r = t.shadowSize;
                const QRect whole = shadow.GetRect();
                // The blur is split into rows and columns, four passes each. Each pass works on
                // the result of the one before, so the passes follow one another and only the
                // bands within a pass run in parallel. The band height of 128 is that of the
                // image's tiles.
                for (int pass = 0; pass < 4; ++pass)
                    KLParallelTileRows(whole, 128, [&](const QRect& band) {
                        BlurImageRows<KLAlphaBlurAccumulator>(r, KLAlphaBlurAccumulator(r))(shadow, band);
                    });
                const KLRGBA32i color(t.shadowColor.rgba());
                // The shadow's colour enters only with the column passes; the row passes above
                // take no colour. Their order can therefore not be swapped without moving the
                // colouring too.
                for (int pass = 0; pass < 4; ++pass)
                    KLParallelTileColumns(whole, 128, [&](const QRect& band) {
                        BlurImageColumns<KLAlphaBlurAccumulatorWithRGBColorize>(
                            r, KLAlphaBlurAccumulatorWithRGBColorize(r, color))(shadow, band);
                    });
                // Goes onto the canvas before the picture, so that the picture covers its own
                // shadow.
                BlendOnInBands(shadow, shadow.GetRect(), t.shadowMode, canvas, canvasRect, t.shadowOpacity, false);
            }
            // Blending mode and opacity of the picture act on what the canvas holds by now,
            // background and shadow together.
            BlendOnInBands(placed, placed.GetRect(), t.blending, canvas, canvasRect, t.opacity, false);
        }
        picture = canvas;
    }
    catch (...)
    {
        // The file goes on with the picture as it was.
        KL_LOG_ERROR(transformationLogPath, QStringLiteral("Unhandled exception."));
    }
}
