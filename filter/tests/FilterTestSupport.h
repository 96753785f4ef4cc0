#pragma once
// Support for the filter tests: the tile store and the adjustment registry for
// one test, pixels read and written by hand, the stored forms built by hand,
// a gaussian blur computed by hand and by the processing, pushes that fail,
// and triggers that record when they fire
// (shared with the adjustments tests in ImageOperationTestSupport.h).

#include "ImageOperationTestSupport.h"
#include "KLFilterProcessingBlur.h"
#include "KLImage"
#include "KeloUndoStack.h"
#include "KLTileManager.h"
#include "VNAdjustmentManager.h"
#include "VNTrigger.h"

#include <QtCore/QDataStream>
#include <QtCore/QMutex>
#include <QtCore/QReadWriteLock>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVector>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace FilterTest
{
using Image = KLImage<KLRGBA32i, 128, 128>;

using ImageOperationTest::Fixture;
using ImageOperationTest::Filled;
using ImageOperationTest::PixelAt;
using ImageOperationTest::Pixels;

// Every pixel gets its own colour from its position, with hard edges.
inline quint32 PatternWord(int x, int y)
{
    if ((x / 7 + y / 5) % 3 == 0)
        return 0xFFF8F0E0u;
    return 0x80000000u | quint32(x * 13 % 256) << 16 | quint32(y * 7 % 256) << 8 | quint32((x * y) % 256);
}

inline Image Pattern(int width, int height)
{
    Image image{unsigned(width), unsigned(height)};
    QVector<quint32> row(width);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            row[x] = PatternWord(x, y);
        image.SetRow(quint32(y), 0, row.constData(), unsigned(width) * 4);
    }
    return image;
}

// The words of a plane of width w, row-major.
struct Plane
{
    int width = 0;
    int height = 0;
    QVector<quint32> words;
    quint32& At(int x, int y) { return words[y * width + x]; }
};

inline Plane PlaneOf(const Image& image)
{
    return Plane{image.GetWidth(), image.GetHeight(), Pixels(image)};
}

// One line of the gaussian of sigma: the destination first .. last from the
// source from .. to of the same line (the ends of that run repeat), each
// channel int(sum + 0.5) within 0 .. 255.
inline std::vector<quint32> GaussianLineByHand(const std::vector<quint32>& line, int from, int to, int first, int last,
                                               double sigma)
{
    // The weights summed and divided in the kernel's order, so that the
    // doubles round alike.
    const int reach = sigma > 0 ? std::max(1, int(3 * sigma)) : 1;
    std::vector<double> weights(size_t(2 * reach + 1), 0.0);
    if (sigma > 0)
    {
        const double norm = 2.0 * M_PI * sigma * sigma;
        double tail = 0;
        for (int i = 0; i <= reach; ++i)
        {
            const double w = std::exp(-double(i) * double(i) / (2.0 * sigma * sigma)) / norm;
            weights[size_t(reach - i)] = w;
            weights[size_t(reach + i)] = w;
            if (i > 0)
                tail += w;
        }
        const double total = weights[size_t(reach)] + 2.0 * tail;
        for (double& w : weights)
            w /= total;
    }
    else
    {
        weights[1] = 1.0;
    }
    std::vector<quint32> out(size_t(last - first + 1));
    for (int p = first; p <= last; ++p)
    {
        quint32 word = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            double value = 0;
            for (int i = -reach; i <= reach; ++i)
            {
                const int q = std::min(to, std::max(from, p + i));
                value += double(line[size_t(q)] >> shift & 0xFF) * weights[size_t(i + reach)];
            }
            const double rounded = value + 0.5;
            const int v = rounded <= 0.0 ? 0 : (rounded >= 255.0 ? 255 : int(rounded));
            word |= quint32(v) << shift;
        }
        out[size_t(p - first)] = word;
    }
    return out;
}

// The gaussian job by hand: rows of the requested rectangle widened by the
// reach, then columns of the requested rectangle, both cut to the plane; a
// null rectangle is the whole plane.
inline Plane GaussianJobByHand(Plane plane, QRect requested, double sigma)
{
    const QRect bounds(0, 0, plane.width, plane.height);
    if (!requested.isValid())
        requested = bounds;
    const int reach = sigma > 0 ? std::max(1, int(3 * sigma)) : 1;
    const QRect rows = requested.adjusted(-reach, -reach, reach, reach) & bounds;
    for (int y = rows.top(); !rows.isEmpty() && y <= rows.bottom(); ++y)
    {
        std::vector<quint32> line(size_t(plane.width));
        for (int x = 0; x < plane.width; ++x)
            line[size_t(x)] = plane.At(x, y);
        const int from = std::max(0, rows.left() - reach);
        const int to = std::min(plane.width - 1, rows.right() + reach);
        const std::vector<quint32> out = GaussianLineByHand(line, from, to, rows.left(), rows.right(), sigma);
        for (int x = rows.left(); x <= rows.right(); ++x)
            plane.At(x, y) = out[size_t(x - rows.left())];
    }
    const QRect columns = requested & bounds;
    for (int x = columns.left(); !columns.isEmpty() && x <= columns.right(); ++x)
    {
        std::vector<quint32> line(size_t(plane.height));
        for (int y = 0; y < plane.height; ++y)
            line[size_t(y)] = plane.At(x, y);
        const int from = std::max(0, columns.top() - reach);
        const int to = std::min(plane.height - 1, columns.bottom() + reach);
        const std::vector<quint32> out = GaussianLineByHand(line, from, to, columns.top(), columns.bottom(), sigma);
        for (int y = columns.top(); y <= columns.bottom(); ++y)
            plane.At(x, y) = out[size_t(y - columns.top())];
    }
    return plane;
}

// The gaussian blur record written by hand: the raw tag, then the radius.
inline QByteArray GaussianRecord(double radius)
{
    QByteArray bytes("VNGaussianBlur 1.00000");
    QDataStream stream(&bytes, QIODevice::Append);
    stream.setVersion(QDataStream::Qt_5_5);
    stream << radius;
    return bytes;
}

// An object whose life makes every push on the stack fail before the
// command reaches it: with an int when unknown, else with the
// std::runtime_error "no room".
inline std::unique_ptr<QObject> FailingPushes(KeloUndoStack* history, bool unknown)
{
    auto failing = std::make_unique<QObject>();
    QObject::connect(history, &KeloUndoStack::aboutIndexChanged, failing.get(), [unknown] {
        if (unknown)
            throw 7;
        throw std::runtime_error("no room");
    });
    return failing;
}

// The gaussian blur processing run by hand on a layer image.
inline Image GaussianByProcessing(const Image& source, double radius, const Image& selection = Image(),
                                  const QPoint& offset = QPoint(), const QRect& bounding = QRect())
{
    QReadWriteLock guard;
    bool stop = false;
    KLGaussianBlurProcessing processing(guard, stop);
    KLGaussianBlurProcessing::BlurData data;
    data.source = source;
    data.selection = selection;
    data.selectionOffset = offset;
    data.selectionRect = bounding;
    data.radius = radius;
    return processing.run(data);
}

using ImageOperationTest::Block;
using ImageOperationTest::Journal;
using ImageOperationTest::RecordingTrigger;
} // namespace FilterTest
