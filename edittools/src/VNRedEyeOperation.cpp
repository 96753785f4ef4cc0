/*
 * Corrects the layer copy held in the object, where the result stays for the caller to fetch.
 * Without a mask, Process corrects that image directly; with one, it corrects a second copy and
 * blends it back row by row through the mask. Both routes share the tile walk in CorrectTiles and
 * set the progress range before sending the first value.
 */
#include "VNRedEyeOperation.h"

#include "KLBlendFunctors.h"

#include <algorithm>
#include <vector>

VNRedEyeOperation::VNRedEyeOperation(double intensity, const Image& layerImage, const Image& selectionMask,
                                     const QRect& rect, const QPoint& selectionOffset, QWidget* parent)
    : KLOperationProgress(parent, Qt::WindowFlags())
    , intensity(intensity)
    , layerImage(layerImage)
    , selectionMask(selectionMask)
    , rect(rect)
    , selectionOffset(selectionOffset)
{
    SetCancelButtonVisible(false);
}

VNRedEyeOperation::~VNRedEyeOperation()
{
    // Process reads this object's members.
    WaitForFinished();
}

void VNRedEyeOperation::CorrectPixel(KLRGBA32i& pixel, double intensity)
{
    // With R 200, G 60 and B 40 the ratio is 200 / 80 = 2.5; at an intensity of 2 the pixel
    // qualifies and R drops to 60 + 20 = 80.
    const double ratio = double(pixel.r) / (0.5 * pixel.b + pixel.g);
    // R, G and B all 0 give no number and change nothing; R alone always qualifies.
    if (ratio > intensity)
        pixel.r = quint8(std::min(pixel.g + pixel.b / 2, 255));
}

QRect VNRedEyeOperation::TileSpan(const Image& image, const QRect& rect)
{
    const QRect area = rect & image.GetRect();
    if (area.isEmpty())
        return QRect();
    // QRect corners are inclusive, so columns 100 to 159 give tiles 0 to 1. The empty QRect
    // returned above makes loops over the span run zero times.
    return QRect(QPoint(area.left() / 128, area.top() / 128), QPoint(area.right() / 128, area.bottom() / 128));
}

int VNRedEyeOperation::CountTiles(const Image& image, const QRect& rect)
{
    const QRect span = TileSpan(image, rect);
    return span.isEmpty() ? 0 : span.width() * span.height();
}

void VNRedEyeOperation::Process()
{
    if (selectionMask.IsEmpty())
    {
        emit ChangeRange(0, CountTiles(layerImage, rect));
        CorrectTiles(layerImage, rect, intensity, [this](int k) { emit ChangedValue(k); });
        return;
    }
    const QRect selected(selectionOffset, selectionMask.GetSize());
    const QRect treated = rect & selected;
    const int n = CountTiles(layerImage, treated);
    if (n == 0)
        return;
    const QRect rows = treated & layerImage.GetRect();
    const int m = rows.height();
    emit ChangeRange(0, n + m);
    // The held image must stay uncorrected as the blend's target, so the correction goes into a
    // copy.
    Image corrected = layerImage;
    CorrectTiles(corrected, treated, intensity, [this](int k) { emit ChangedValue(k); });
    const int width = rows.width();
    const unsigned bytes = unsigned(width) * sizeof(KLRGBA32i);
    std::vector<KLRGBA32i> source(static_cast<size_t>(width));
    std::vector<KLRGBA32i> target(static_cast<size_t>(width));
    std::vector<KLRGBA32i> mask(static_cast<size_t>(width));
    const KLBlend::KLSourceBySelection blend;
    for (int j = 0; j < m; ++j)
    {
        const int y = rows.top() + j;
        corrected.GetRow(unsigned(y), unsigned(rows.left()), source.data(), bytes);
        layerImage.GetRow(unsigned(y), unsigned(rows.left()), target.data(), bytes);
        // With a selection offset of 30, layer column 50 is mask column 20; clipping to the
        // selected area keeps these indices inside the mask.
        selectionMask.GetRow(unsigned(y - selectionOffset.y()), unsigned(rows.left() - selectionOffset.x()),
                             mask.data(), bytes);
        for (int x = 0; x < width; ++x)
            blend(source[size_t(x)], target[size_t(x)], mask[size_t(x)]);
        layerImage.SetRow(unsigned(y), unsigned(rows.left()), target.data(), bytes);
        emit ChangedValue(n + j + 1);
    }
}
