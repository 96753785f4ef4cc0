#pragma once
// Support for the sign, watermark and replace colour tests: marker images
// whose every pixel tells where it came from, the bounds of what was drawn,
// and session records built from the settings records.

#include "AdjustmentsTestSupport.h"
#include "KLImageAdjustment.h"
#include "private/KLAdjustmentDataStream.h"

#include <QtCore/QRect>
#include <QtCore/QScopeGuard>
#include <QtCore/QThreadPool>

#include <functional>

namespace StampTest
{
using Image = AdjustmentsTest::Image;

// Opaque; red and green hold the column (12 bits), green and blue the row.
inline quint32 MarkerWord(int x, int y)
{
    return 0xFF000000u | quint32(x & 0xFFF) << 12 | quint32(y & 0xFFF);
}

inline QPoint MarkerPoint(quint32 word)
{
    return QPoint(int(word >> 12 & 0xFFF), int(word & 0xFFF));
}

inline Image Marker(int width, int height)
{
    Image image{unsigned(width), unsigned(height)};
    QVector<quint32> row(width);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            row[x] = MarkerWord(x, y);
        image.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), size_t(width) * 4);
    }
    return image;
}

// The bounding box of the pixels that are not 0, and how many there are.
inline QRect DrawnBounds(const Image& image, int* count = nullptr)
{
    QRect bounds;
    int drawn = 0;
    const QVector<quint32> words = AdjustmentsTest::Pixels(image);
    for (int y = 0; y < int(image.GetHeight()); ++y)
    {
        for (int x = 0; x < int(image.GetWidth()); ++x)
        {
            if (words[y * int(image.GetWidth()) + x] == 0)
                continue;
            bounds |= QRect(x, y, 1, 1);
            ++drawn;
        }
    }
    if (count)
        *count = drawn;
    return bounds;
}

// Stores a record as role 1 of a session through the session data, as a
// style or batch does.
template <class Params>
void StoreRecord(KLImageAdjustment& adjustment, const QString& session, const Params& params)
{
    QMap<int, QVariant> values;
    values.insert(0, QVariant(1));
    values.insert(1, QVariant(KLAdjustmentDataStream::WriteRecord(params)));
    adjustment.SetSessionData(session, KLAdjustmentDataStream::WriteSessionData(values));
}

// The marker picture of width by height after apply, first with the pool held
// to one thread (first), then to eight (second); an image whose apply
// failed is left empty. The pool's size is restored after.
inline std::pair<Image, Image> OneThreadAndPool(int width, int height, const std::function<bool(Image&)>& apply)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
    Image pictures[2] = {Marker(width, height), Marker(width, height)};
    for (int run = 0; run < 2; ++run)
    {
        pool->setMaxThreadCount(run == 0 ? 1 : 8);
        if (!apply(pictures[run]))
            pictures[run] = Image();
    }
    return {pictures[0], pictures[1]};
}
} // namespace StampTest
