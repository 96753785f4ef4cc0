#pragma once
// Support for the tests of the settings widgets with a histogram (levels,
// curves): pictures of given colour bands, the change signals in the order
// they came, and the global pool kept busy so that a count has to wait.

#include "AdjustmentWidgetFixture.h"
#include "KLAdjustmentWidget.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtCore/QVector>

namespace HistogramWidgetTest
{
using Image = KLAdjustmentWidget::Image;

inline quint32 Rgb(int red, int green, int blue)
{
    return 0xFF000000u | quint32(red) << 16 | quint32(green) << 8 | quint32(blue);
}

// Column x has the colour of band x % bands.size().
inline Image Bands(int width, int height, const QVector<quint32>& bands)
{
    Image image{unsigned(width), unsigned(height)};
    QVector<quint32> row(width);
    for (int x = 0; x < width; ++x)
        row[x] = bands[x % bands.size()];
    for (int y = 0; y < height; ++y)
        image.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), size_t(width) * 4);
    return image;
}

// The change signals of a settings widget, in order.
template <class Widget>
class Order : public QObject
{
public:
    explicit Order(Widget& widget)
    {
        connect(&widget, &VNAdjustmentWidget::AboutUserParamsChanged, this, [this] { order << QStringLiteral("about"); });
        connect(&widget, &Widget::ValueChanged, this, [this] { order << QStringLiteral("value"); });
        connect(&widget, &KLAdjustmentWidget::DataChanged, this, [this] { order << QStringLiteral("data"); });
    }
    QStringList Take()
    {
        const QStringList taken = order;
        order.clear();
        return taken;
    }
    QStringList order;
};

// Every thread of the global pool waits until the object goes.
class BusyPool
{
public:
    BusyPool()
    {
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            m_futures << QtConcurrent::run([this] {
                m_started.release();
                m_gate.acquire();
            });
        m_started.acquire(threads);
    }
    ~BusyPool()
    {
        m_gate.release(m_futures.size());
        for (QFuture<void>& future : m_futures)
            future.waitForFinished();
    }
    BusyPool(const BusyPool&) = delete;
    BusyPool& operator=(const BusyPool&) = delete;

private:
    QSemaphore m_started;
    QSemaphore m_gate;
    QVector<QFuture<void>> m_futures;
};
} // namespace HistogramWidgetTest
