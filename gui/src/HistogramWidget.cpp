/*
 * Counts the red, green, blue and luminance levels of a document, a tiled image or a plain image
 * on a worker thread and draws them as a histogram. Rebuild starts countColors, or marks it as
 * pending while a job runs or the widget is hidden. ProcessComplete copies the result into the
 * members, redraws m_picture and emits the changes. The three source pointers are shared with the
 * job under m_mutex, and setting one source clears the other two. The counts and the picture are
 * touched only by the widget's own thread.
 */
#include "HistogramWidget.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"
#include "KLTileData.h"

#include <QtConcurrent/QtConcurrent>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <exception>

namespace
{
// Counts one pixel stored as blue, green, red, alpha.
inline void HistogramCountPixel(HistogramWidget::ProcessResult& result, const uchar* pixel)
{
    const int blue = pixel[0];
    const int green = pixel[1];
    const int red = pixel[2];
    ++result.histograms[0][red];
    ++result.histograms[1][green];
    ++result.histograms[2][blue];
    // The weights add up to 100, so the level stays within 0 to 255. Red 200, green 100 and blue
    // 50 give 12450 / 100 = 124. Alpha is not looked at, so transparent pixels count too.
    ++result.histograms[3][(30 * red + 59 * green + 11 * blue) / 100];
}

void HistogramCountTiled(HistogramWidget::ProcessResult& result, const HistogramWidget::TiledImage& image)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            // The last tile of a row or column may be only partly used: a width of 300 takes 128,
            // 128 and 44 pixels. The rows in memory are still 128 pixels apart, so the index below
            // uses 128 and not w.
            const int w = std::min(128, width - int(tx) * 128);
            const int h = std::min(128, height - int(ty) * 128);
            if (w <= 0 || h <= 0)
                continue;
            const auto& tile = *image.GetTile(tx, ty);
            const uchar* memory = reinterpret_cast<const uchar*>(tile->GetMemory(false));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    HistogramCountPixel(result, memory + (y * 128 + x) * 4);
            tile->FreeMemory();
        }
    }
}

void HistogramCountImage(HistogramWidget::ProcessResult& result, const QImage& source)
{
    // Format_ARGB32 has four bytes per pixel, in the order blue, green, red, alpha on a
    // little-endian machine, which is what HistogramCountPixel reads. Other formats must be
    // converted first.
    const QImage image = source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);
    for (int y = 0; y < image.height(); ++y)
    {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            HistogramCountPixel(result, row + x * 4);
    }
}
} // namespace

HistogramWidget::HistogramWidget(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, move events would arrive only while a button is pressed, and the level
    // under the cursor would not be followed.
    setAttribute(Qt::WA_MouseTracking);
    m_watcher = new QFutureWatcher<ProcessResult>(this);
    connect(m_watcher, &QFutureWatcherBase::resultReadyAt, this, &HistogramWidget::ProcessComplete);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &HistogramWidget::ProcessFinished);
}

HistogramWidget::~HistogramWidget()
{
    // The job runs on this object and uses its mutex, so the members must outlive it.
    if (!m_idle)
    {
        m_pending = false;
        m_watcher->waitForFinished();
    }
}

void HistogramWidget::SetDocument(KLDocumentInterface* document)
{
    // The lock is held through Rebuild, so a job started there stops at the mutex until this
    // method returns. Nothing called from here may wait for the job, or both would hang.
    QMutexLocker locker(&m_mutex);
    if (m_document && m_document != document)
        disconnect(m_document, &KLDocumentInterface::AboutToClose, this, nullptr);
    m_tiledImage = nullptr;
    m_image = nullptr;
    // Connected only for a document that is not yet set, so setting the same one twice does not
    // call the slot twice.
    if (document && document != m_document)
        connect(document, &KLDocumentInterface::AboutToClose, this, &HistogramWidget::OnDocumentAboutToClose);
    m_document = document;
    Rebuild();
}

void HistogramWidget::SetImage(KLSharedImage<TiledImage>* image)
{
    QMutexLocker locker(&m_mutex);
    if (m_document)
        disconnect(m_document, &KLDocumentInterface::AboutToClose, this, nullptr);
    m_document = nullptr;
    m_image = nullptr;
    m_tiledImage = image;
    Rebuild();
}

void HistogramWidget::SetImage(KLSharedImage<QImage>* image)
{
    QMutexLocker locker(&m_mutex);
    if (m_document)
        disconnect(m_document, &KLDocumentInterface::AboutToClose, this, nullptr);
    m_document = nullptr;
    m_tiledImage = nullptr;
    m_image = image;
    Rebuild();
}

void HistogramWidget::OnDocumentAboutToClose(KLDocumentInterface* document)
{
    // A running job must not read a closed document: drop it under the mutex
    // the job copies its source under.
    QMutexLocker locker(&m_mutex);
    if (m_document != document)
        return;
    // No rebuild is started here; only the pointer is dropped, so that later jobs do not use it.
    disconnect(m_document, &KLDocumentInterface::AboutToClose, this, nullptr);
    m_document = nullptr;
}

void HistogramWidget::RebuildHistogramm()
{
    Rebuild();
}

// A request made while hidden waits for showEvent, and one made during a job waits for
// ProcessFinished. Several requests collapse into one count.
void HistogramWidget::Rebuild()
{
    if (m_idle && isVisible())
        MakeNewHistogram();
    else
        m_pending = true;
}

void HistogramWidget::MakeNewHistogram()
{
    if (!m_watcher)
        return;
    m_watcher->setFuture(QtConcurrent::run(this, &HistogramWidget::countColors));
    m_idle = false;
    m_pending = false;
}

// Runs on the worker thread and returns everything by value; it writes no member. Exceptions are
// logged and not passed on, so a result is delivered in any case.
HistogramWidget::ProcessResult HistogramWidget::countColors()
{
    ProcessResult result = {};
    for (int channel = 0; channel < 4; ++channel)
        result.ranges[channel * 2] = 255;
    try
    {
        TiledImage tiled;
        QImage image;
        bool isTiled = false;
        bool hasSource = false;
        {
            // Held only while the source is copied into the locals. The long count runs without
            // it, so the setters do not have to wait for it, and the source pointers are not used
            // after this block.
            QMutexLocker locker(&m_mutex);
            try
            {
                if (m_document)
                {
                    isTiled = true;
                    hasSource = true;
                    if (m_document->GetStyleState())
                        tiled = m_document->GetComposition();
                    else
                    {
                        // Layer 0 is locked for reading only until its copy is made.
                        KLDocumentLayerLockerForRead layerLocker(m_document, 0);
                        if (const TiledImage* layer = m_document->GetLayerImage(0))
                            tiled = *layer;
                    }
                }
                else if (m_tiledImage)
                {
                    isTiled = true;
                    hasSource = true;
                    KLSharedImageLockerForRead<TiledImage> imageLocker(m_tiledImage);
                    tiled = *m_tiledImage;
                }
                else if (m_image)
                {
                    hasSource = true;
                    KLSharedImageLockerForRead<QImage> imageLocker(m_image);
                    image = m_image->copy();
                }
            }
            catch (const std::exception& e)
            {
                KL_LOG_EXCEPTION("src\\HistogramWidget", e);
            }
        }
        if (hasSource && isTiled)
        {
            HistogramCountTiled(result, tiled);
            result.pixelsCount = tiled.GetWidth() * tiled.GetHeight();
        }
        else if (hasSource)
        {
            HistogramCountImage(result, image);
            result.pixelsCount = image.width() * image.height();
        }
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION("src\\HistogramWidget", e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION("src\\HistogramWidget");
    }
    // Stores the lowest level that occurs at channel * 2 and the highest right after it. Counts at
    // 10, 40 and 200 alone give 10 and 200; a channel without counts gives 0 and 0.
    for (int channel = 0; channel < 4; ++channel)
    {
        int low = 255;
        int high = 0;
        bool any = false;
        for (int level = 0; level < 256; ++level)
        {
            if (!result.histograms[channel][level])
                continue;
            any = true;
            low = std::min(low, level);
            high = std::max(high, level);
        }
        result.ranges[channel * 2] = any ? low : 0;
        result.ranges[channel * 2 + 1] = any ? high : 0;
    }
    return result;
}

void HistogramWidget::ProcessComplete(int index)
{
    const ProcessResult result = m_watcher->resultAt(index);
    // The table is one contiguous block, so all 1024 counters are copied in one go. This and the
    // ranges must be in place before the updates below, which read them.
    std::copy(&result.histograms[0][0], &result.histograms[0][0] + 4 * 256, &m_histograms[0][0]);
    std::copy(result.ranges, result.ranges + 8, m_ranges);
    if (result.pixelsCount != m_pixelsCount)
    {
        m_pixelsCount = result.pixelsCount;
        emit CountChanged(m_pixelsCount);
    }
    UpdateStatsAtCursor();
    UpdateCurrentRange();
    UpdateHistogram();
    update();
    emit HistogrammComplete();
}

void HistogramWidget::ProcessFinished()
{
    m_idle = true;
    // If the widget is hidden by now, m_pending stays set and showEvent starts the count.
    if (m_pending && isVisible())
        MakeNewHistogram();
}

void HistogramWidget::UpdateStatsAtCursor()
{
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    if (!rect().contains(cursor))
        return;
    const int level = CalcLevel(cursor.x());
    const int count = CalcStats(level);
    // The count is compared as well as the level, because a new image can change the count under a
    // cursor that has not moved.
    if (level == m_currentLevel && count == m_currentCount)
        return;
    m_currentLevel = level;
    m_currentCount = count;
    emit StatsChanged(level, count);
}

void HistogramWidget::UpdateCurrentRange()
{
    int low = 0;
    int high = 0;
    GetRange(low, high);
    if (low == m_currentLow && high == m_currentHigh)
        return;
    m_currentLow = low;
    m_currentHigh = high;
    emit CurrentLevelRangeChanged(low, high);
}

// All four histograms are kept, so another channel needs a new drawing and new statistics but no
// new count.
void HistogramWidget::SetChannel(ColorChannel channel)
{
    if (channel == m_channel)
        return;
    m_channel = channel;
    UpdateHistogram();
    update();
    UpdateStatsAtCursor();
    UpdateCurrentRange();
}

int HistogramWidget::GetCount(int level) const
{
    return CalcStats(level);
}

// Both arguments index the table directly, so channel must be 0 to 3 and level 0 to 255. The
// version above returns 0 for a level outside that range.
int HistogramWidget::GetCount(HistogrammChannel channel, int level) const
{
    return m_histograms[channel][level];
}

void HistogramWidget::GetRange(int& lowest, int& highest) const
{
    lowest = 255;
    highest = 0;
    GetRange(m_channel, lowest, highest);
}

// channel is a bit mask: 1 is red, 2 green, 4 blue, and 0 means luminance. The result spans all
// chosen channels: for 3, red 10 to 200 and green 30 to 250 give 10 to 250. A value outside 0 to 7
// leaves both arguments unchanged.
void HistogramWidget::GetRange(ColorChannel channel, int& lowest, int& highest) const
{
    if (channel < 0 || channel >= 8)
        return;
    lowest = 255;
    highest = 0;
    const auto widen = [&](int index) {
        lowest = std::min(lowest, m_ranges[index * 2]);
        highest = std::max(highest, m_ranges[index * 2 + 1]);
    };
    if (channel == 0)
        widen(Luminance);
    for (int bit = 0; bit < 3; ++bit)
        if (channel & (1 << bit))
            widen(bit);
}

void HistogramWidget::GetRange(HistogrammChannel channel, int& lowest, int& highest) const
{
    lowest = m_ranges[channel * 2];
    highest = m_ranges[channel * 2 + 1];
}

void HistogramWidget::GetCurrentStats(int& level, int& count) const
{
    level = m_currentLevel;
    count = m_currentCount;
}

int HistogramWidget::GetPixelsCount() const
{
    return m_pixelsCount;
}

void HistogramWidget::UpdateHistogram()
{
    m_picture.fill(QColor(0, 0, 0, 128));
    // There is no picture to paint on before the first resize to a non-empty size.
    if (m_picture.isNull())
        return;
    QPainter painter(&m_picture);
    // Plus adds the colours where bars overlap, so red and green together show yellow.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    if (m_pixelsCount == 0)
        return;
    const int w = m_picture.width();
    const int h = m_picture.height();
    const auto draw = [&](int index, const QColor& colour) {
        // Each channel is scaled to its own peak, so heights cannot be compared between channels.
        // With height 100 and peak 60, a count of 30 gives y = 50. An empty channel returns before
        // the division.
        const double m = *std::max_element(m_histograms[index], m_histograms[index] + 256);
        if (m <= 0)
            return;
        painter.setPen(QPen(QBrush(colour), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        for (int j = 0; j < 256; ++j)
        {
            const int x = int(qint64(j) * w / 255);
            const int y = int(h - m_histograms[index][j] / m * h);
            painter.drawLine(x, h, x, y);
        }
    };
    if (m_channel & 1)
        draw(Red, Qt::red);
    if (m_channel & 2)
        draw(Green, Qt::green);
    if (m_channel & 4)
        draw(Blue, Qt::blue);
    if (m_channel == 0)
        draw(Luminance, Qt::white);
}

int HistogramWidget::CalcLevel(int x) const
{
    // The factor is 1 / 256, the width of one level. At width 512 the step is 2, so x = 101 gives
    // 50.5 and rounds to 51; x = 511 would round to 256, and the clamp makes it 255.
    const double step = m_picture.width() * 0.00390625;
    if (step <= 0)
        return 0;
    return std::clamp(qRound(x / step), 0, 255);
}

int HistogramWidget::CalcStats(int level) const
{
    if (level < 0 || level > 255)
        return 0;
    if (m_channel == 0)
        return m_histograms[Luminance][level];
    // The chosen channels are summed, so one pixel may be counted up to three times.
    int count = 0;
    for (int bit = 0; bit < 3; ++bit)
        if (m_channel & (1 << bit))
            count += m_histograms[bit][level];
    return count;
}

void HistogramWidget::enterEvent(QEvent* event)
{
    const int level = CalcLevel(mapFromGlobal(QCursor::pos()).x());
    if (level != m_currentLevel)
    {
        m_currentLevel = level;
        m_currentCount = CalcStats(level);
        emit StatsChanged(m_currentLevel, m_currentCount);
    }
    QWidget::enterEvent(event);
}

void HistogramWidget::leaveEvent(QEvent* event)
{
    // -1 is no valid level, so the next enter or move differs from it and StatsChanged is sent
    // again.
    m_currentLevel = -1;
    m_currentCount = -1;
    emit StatsNoInfo();
    QWidget::leaveEvent(event);
}

void HistogramWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int level = CalcLevel(event->x());
    // Several x positions can share a level, so the signal is sent only when the level changes.
    if (level != m_currentLevel)
    {
        m_currentLevel = level;
        m_currentCount = CalcStats(level);
        emit StatsChanged(m_currentLevel, m_currentCount);
    }
    QWidget::mouseMoveEvent(event);
}

void HistogramWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void HistogramWidget::resizeEvent(QResizeEvent* event)
{
    // The picture always has the widget's size and is redrawn from the stored counts, so resizing
    // needs no new job.
    m_picture = QImage(event->size(), QImage::Format_ARGB32);
    m_picture.fill(0);
    UpdateHistogram();
    QWidget::resizeEvent(event);
}

void HistogramWidget::showEvent(QShowEvent* event)
{
    if (m_pending && m_idle)
        MakeNewHistogram();
    QWidget::showEvent(event);
}
