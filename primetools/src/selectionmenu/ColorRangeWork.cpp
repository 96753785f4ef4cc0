// The pixel work of the colour range selection: the match of a pixel against
// the samples, applied row by row to the preview picture and to the full-size
// mask, and the colour conversion of a picked sample. One row matcher serves
// the preview and the accept.

#include "ColorRangeSelect_p.h"

#include "KLColorTransformBase.h"
#include "KLImage"
#include "KLParallelFor.h"

#include <QtCore/QMutex>
#include <QtGui/QPainter>

#include <cstdlib>
#include <vector>

namespace
{
// Guards the gate returned by ColorRangeGate(), which SetWorkGate writes and worker threads read.
// Take it before touching that reference.
QMutex& ColorRangeGateMutex()
{
    static QMutex mutex;
    return mutex;
}

ColorRangeSelectPrivate::WorkGate& ColorRangeGate()
{
    static ColorRangeSelectPrivate::WorkGate gate;
    return gate;
}

// Copies the gate under the lock and calls the copy after the lock is released. A gate that blocks
// its worker therefore keeps neither SetWorkGate nor the other workers waiting on the mutex.
void ColorRangePassGate(const QString& function)
{
    ColorRangeSelectPrivate::WorkGate gate;
    {
        QMutexLocker locker(&ColorRangeGateMutex());
        gate = ColorRangeGate();
    }
    if (gate)
        gate(function);
}

// The samples' document colours as packed 0xAARRGGBB words, with the
// tolerance: a pixel matches when, for some sample, every channel differs by
// at most the tolerance.
class ColorRangeMatcher
{
public:
    // The colours are packed once here, so testing a pixel needs no QColor access. Only the second
    // colour of a pair counts; the display colour never takes part in the match.
    ColorRangeMatcher(const ColorRangeSelectPrivate::ColorPairs& colors, int tolerance)
        : m_tolerance(tolerance)
    {
        m_samples.reserve(size_t(colors.size()));
        for (const auto& pair : colors)
            m_samples.push_back(pair.second.rgba());
    }

    bool operator()(quint32 pixel) const
    {
        // One near sample is enough, and the loop stops there. Without samples nothing matches,
        // which gives an all-black preview and an empty mask.
        for (quint32 sample : m_samples)
        {
            if (Near(sample >> 16, pixel >> 16) && Near(sample >> 8, pixel >> 8) && Near(sample, pixel) &&
                Near(sample >> 24, pixel >> 24))
                return true;
        }
        return false;
    }

    // out[i] = on where in[i] matches, off elsewhere.
    void Row(const quint32* in, quint32* out, int count, quint32 on, quint32 off) const
    {
        for (int i = 0; i < count; ++i)
            out[i] = (*this)(in[i]) ? on : off;
    }

private:
    // Compares the lowest byte only, so callers shift the wanted channel down first. The casts to
    // int matter: an unsigned 190 - 200 would wrap instead of giving -10. With tolerance 10,
    // channel values 200 and 190 match, while 200 and 189 do not.
    bool Near(quint32 a, quint32 b) const { return std::abs(int(a & 0xFFu) - int(b & 0xFFu)) <= m_tolerance; }

    std::vector<quint32> m_samples;
    int m_tolerance;
};
} // namespace

void ColorRangeSelectPrivate::SetWorkGate(const WorkGate& gate)
{
    QMutexLocker locker(&ColorRangeGateMutex());
    ColorRangeGate() = gate;
}

bool ColorRangeSelectPrivate::MatchesColorRange(const ColorPairs& colors, int tolerance, quint32 pixel)
{
    return ColorRangeMatcher(colors, tolerance)(pixel);
}

ColorRangeSelectPrivate::ConvertResult ColorRangeSelectPrivate::ConvertColor(KLColorTransformBase* transform,
                                                                             QColor color)
{
    ColorRangePassGate(QStringLiteral("ConvertColor"));
    ConvertResult result;
    result.picked = color;
    // fromRgb ignores alpha, so without a transform the display colour is opaque; the transform
    // branch puts the picked alpha back explicitly.
    result.display = QColor::fromRgb(color.rgb());
    if (transform)
    {
        KLRGBA32i pixel(color.rgba());
        (*transform)(pixel);
        result.display = QColor(pixel.r, pixel.g, pixel.b, color.alpha());
    }
    return result;
}

ColorRangeSelectPrivate::ColorRangeResult ColorRangeSelectPrivate::ComputePreview(ColorPairs colors,
                                                                                  unsigned int tolerance, QRect label,
                                                                                  Image preview)
{
    ColorRangePassGate(QStringLiteral("ComputePreview"));
    const ColorRangeMatcher matcher(colors, int(tolerance));
    const int width = preview.GetWidth();
    const int height = preview.GetHeight();
    QImage picture(width, height, QImage::Format_ARGB32);
    // The clamp keeps a negative width from turning into a huge size_t.
    std::vector<quint32> row(size_t(qMax(width, 0)));
    for (int y = 0; y < height; ++y)
    {
        preview.GetRow(unsigned(y), row.data(), unsigned(width) * 4u);
        // Format_ARGB32 stores each pixel as a 0xAARRGGBB word, so the matcher can write white or
        // black straight into the scan line.
        matcher.Row(row.data(), reinterpret_cast<quint32*>(picture.scanLine(y)), width, 0xFFFFFFFFu, 0xFF000000u);
    }
    ColorRangeResult result;
    result.preview = QImage(label.size(), QImage::Format_ARGB32);
    result.preview.fill(Qt::transparent);
    QPainter painter(&result.preview);
    // Puts the middle of the picture on the middle of the label. For a label at the origin 200
    // wide and a picture 101 wide, x is (0 + 199) / 2 - 101 / 2 = 99 - 50 = 49.
    painter.drawImage(QPoint((label.left() + label.right()) / 2 - width / 2,
                             (label.top() + label.bottom()) / 2 - height / 2),
                      picture);
    return result;
}

ColorRangeSelectPrivate::Image ColorRangeSelectPrivate::MatchMask(const ColorPairs& colors, int tolerance,
                                                                  const Image& image)
{
    const ColorRangeMatcher matcher(colors, tolerance);
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    Image mask(static_cast<unsigned>(width), static_cast<unsigned>(height));
    // One band of tile rows a task: no two tasks write the same tile.
    QVector<int> bands;
    // Each entry is the first row of a band. A height of 300 gives 0, 128 and 256, and the last
    // band ends at row 299 through the qMin below.
    for (int top = 0; top < height; top += 128)
        bands << top;
    KLParallelMap(bands, [&](int top) {
        // The row buffers belong to the task, so bands running at the same time share only the
        // matcher and the source image, which they read, and the mask.
        std::vector<quint32> in(static_cast<size_t>(width));
        std::vector<quint32> out(static_cast<size_t>(width));
        const int bottom = qMin(top + 128, height);
        for (int y = top; y < bottom; ++y)
        {
            image.GetRow(unsigned(y), in.data(), unsigned(width) * 4u);
            matcher.Row(in.data(), out.data(), width, 0xFF000000u, 0u);
            mask.SetRow(unsigned(y), out.data(), unsigned(width) * 4u);
        }
    });
    return mask;
}
