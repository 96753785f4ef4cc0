#pragma once
// Support for the levels and curves adjustment tests: the adjustment of a
// kind by name, records of either kind written by their stream operators,
// session blocks holding them, and pictures as 32-bit QImages.

#include "AdjustmentsTestSupport.h"
#include "KLAdjustmentConstants.h"
#include "KLCurves.h"
#include "KLCurvesWidget.h"
#include "KLLevels.h"
#include "KLLevelsWidget.h"

#include <QtGui/QImage>

#include <memory>

namespace LevelsCurvesTest
{
using AdjustmentsTest::Image;

inline std::unique_ptr<KLHistogramAdjustment> Make(const QString& kind)
{
    if (kind == QLatin1String("levels"))
        return std::make_unique<KLLevels>();
    return std::make_unique<KLCurves>();
}

template <class Record>
QByteArray Bytes(const Record& record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_5);
    stream << record;
    return bytes;
}

// A session block with role 0 and role 1 holding the record's bytes.
inline QByteArray RecordBlock(const QByteArray& record)
{
    return AdjustmentsTest::Block({{0, QVariant(1)}, {1, QVariant(record)}});
}

inline QImage ToQImage(const Image& image)
{
    QImage result(image.GetWidth(), image.GetHeight(), QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y)
        image.GetRow(quint32(y), 0, reinterpret_cast<KLRGBA32i*>(result.scanLine(y)), size_t(result.width()) * 4);
    return result;
}

inline QVector<quint32> Pixels(const QImage& image)
{
    QVector<quint32> words;
    for (int y = 0; y < image.height(); ++y)
    {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            words << row[x];
    }
    return words;
}
} // namespace LevelsCurvesTest
