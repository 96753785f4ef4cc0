/*
 * Draws a ruler with ticks and numbers on a worker thread and shows the finished picture in the
 * widget. A change of offset, spacing or size marks the content dirty, and StartNewTask copies the
 * settings into a job. One job runs at a time; changes made meanwhile are gathered into the next
 * one. The result passes from the job's image through m_pendingImage to the m_content pixmap, with
 * repaints limited by a 30 ms timer. The position line is painted live over the pixmap, so moving
 * it needs no job.
 */
#include "ScaleSlider.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QLocale>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>

#include <cmath>

namespace
{
const double kRulerEpsilon = 1e-5;

// Drawing runs along x; a vertical ruler swaps the axes.
const QTransform kRulerSwap(0, 1, 1, 0, 0, 0);
} // namespace

// Folds the distance from offset into one label period and picks the height from what remains.
// With labelPeriod 100 and offset 0, position 200 leaves 0 and gets the full length, 250 leaves 50
// and gets half, 230 leaves 30 and gets a third.
double ScaleSlider::TickParams::TickHeight(double position, double offset) const
{
    const double l = labelPeriod;
    double u = std::fabs(position - offset);
    if (u > l)
        u = u - std::trunc(u / l) * l;
    // Positions are running sums, so a labelled tick may land at 99.999995 instead of 100. The
    // nearest multiple is then compared within kRulerEpsilon, or its label would vanish.
    if (std::fabs(u - std::trunc(u / l + 0.5) * l) < kRulerEpsilon || u < kRulerEpsilon)
        return tickLength;
    if (std::fabs(u - l * 0.5) < kRulerEpsilon)
        return tickLength * 0.5;
    return tickLength / 3;
}

void ScaleSlider::DashScale::SetPattern(const QVector<double>& pattern)
{
    m_pattern = pattern;
    m_patternSum = 0.0;
    for (double entry : m_pattern)
        m_patternSum += entry;
}

// Lists the tick positions from at or just before pixel 0 up to m_length. The pattern entries are
// the gaps between ticks and repeat in turn. The loop ends only if the entries add up to more than
// 0, which setDashPattern and scale see to before they store a pattern.
QVector<double> ScaleSlider::DashScale::Positions() const
{
    QVector<double> positions;
    if (m_pattern.isEmpty())
        return positions;
    const double step = std::max(m_labelPeriod, m_patternSum);
    // Picks the whole number of steps that brings the start to 0 or below, while ticks stay
    // aligned with the offset. With step 100, offset 250 gives n = 3 and first = -50; offset -250
    // gives n = -2 and first = -50 as well.
    const double n = m_offset <= 0 ? std::trunc(m_offset / step) : std::trunc(m_offset / step) + 1;
    const double first = m_offset - step * n;
    // The accumulator starts at -step * n, so this bound lets it advance by m_length plus the part
    // before 0; position then ends at m_length.
    const double bound = m_length + std::fabs(first) - step * n;
    double accumulator = -step * n;
    double position = first;
    for (int i = 0; accumulator <= bound; ++i)
    {
        positions.append(position);
        const double entry = m_pattern.at(i % m_pattern.size());
        accumulator += entry;
        position += entry;
    }
    return positions;
}

ScaleSlider::ScaleSlider(QWidget* parent)
    : QWidget(parent)
    , m_watcher(new QFutureWatcher<QSharedPointer<QImage>>(this))
{
    connect(m_watcher, &QFutureWatcherBase::resultReadyAt, this, &ScaleSlider::OnContentReady);
    // For one job resultReadyAt arrives before finished, so the image is fetched before
    // OnContentFinished can put another future into the watcher.
    connect(m_watcher, &QFutureWatcherBase::finished, this, &ScaleSlider::OnContentFinished);
}

ScaleSlider::~ScaleSlider()
{
    // Waits out a running job, so none is left behind when the watcher goes.
    m_watcher->waitForFinished();
}

void ScaleSlider::move(double dx)
{
    // The offset is the pixel at which the label value equals m_base. move(10) shifts that pixel
    // 10 back, just as setOffset(10) places it at -10.
    m_scale.SetOffset(m_scale.Offset() - dx);
    Rerender();
}

void ScaleSlider::move(int dx)
{
    move(double(dx));
}

void ScaleSlider::setOffset(double x)
{
    m_scale.SetOffset(-x);
    Rerender();
}

void ScaleSlider::setOffset(int x)
{
    setOffset(double(x));
}

void ScaleSlider::scale(double z)
{
    // Computed in float, so a z too large or too small for that type ends as a reciprocal of 0 or
    // infinity and is turned away by the test below.
    const float reciprocal = 1.0f / float(z);
    // At 0 the spacing loop below would never end, and a negative or NaN
    // spacing would leave the job's tick loop endless.
    if (!std::isfinite(z) || z <= 0 || !std::isfinite(reciprocal) || reciprocal <= 0)
        return;
    const double v = double(reciprocal);
    double s;
    if (v <= 1)
    {
        // At most one unit per pixel: a tick stands for 1 unit if that gives more than 5 pixels,
        // otherwise for 10. z = 8 gives s = 8; z = 3 gives 3, too tight, so s = 30.
        s = 1 / v;
        if (s <= 5)
            s = 10 / v;
    }
    else
    {
        // More than one unit per pixel: a tick stands for 10 units, then 50, 100, 150 and so on
        // until ticks are at least 5 pixels apart. For v = 4 the first try is 2.5 and k = 5 gives
        // 12.5 pixels, which is 50 units.
        s = 100 / v / 10;
        int k = 0;
        while (s < 5)
        {
            k += 5;
            s = k * 100 / v / 10;
        }
    }
    m_valuePerPixel = v;
    m_scale.SetPattern({s});
    // Every tenth tick gets a label. The period is kept twice, here for the tick heights and in
    // m_scale for the start position; both must agree or labels and ticks drift apart.
    m_tickParams.labelPeriod = 10 * s;
    m_scale.SetLabelPeriod(10 * s);
    Rerender();
}

void ScaleSlider::scale(int z)
{
    scale(double(z));
}

void ScaleSlider::showRuler(bool show)
{
    m_showRuler = show;
    // Only the overlay changes, so a repaint is enough and the ruler picture is kept.
    UpdateContent();
}

void ScaleSlider::setRulerPos(double position)
{
    m_rulerPos = position;
    UpdateContent();
}

void ScaleSlider::setLabelPeriod(double period)
{
    m_tickParams.labelPeriod = period;
    m_scale.SetLabelPeriod(period);
    Rerender();
}

void ScaleSlider::setDashPattern(const QVector<double>& pattern)
{
    // A pattern with no entries or with one that is not positive and finite is refused whole,
    // since Positions could fail to advance with it.
    if (pattern.isEmpty())
        return;
    for (double entry : pattern)
        if (!std::isfinite(entry) || entry <= 0)
            return;
    m_scale.SetPattern(pattern);
    Rerender();
}

void ScaleSlider::setBase(double base)
{
    // Only stored; the labels show it once the next job copies it.
    m_base = base;
}

double ScaleSlider::base() const
{
    return m_base;
}

void ScaleSlider::setValuePerPixel(double value)
{
    m_valuePerPixel = value;
}

double ScaleSlider::valuePerPixel() const
{
    return m_valuePerPixel;
}

void ScaleSlider::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    update();
}

void ScaleSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_scale.SetLength(m_orientation == Qt::Horizontal ? event->size().width() : event->size().height());
    Rerender();
}

void ScaleSlider::Rerender()
{
    m_dirty = true;
    StartNewTask();
}

// Starts a job if something changed and none is running. While one runs m_dirty stays set and
// OnContentFinished comes back here, so ten changes during one job lead to a single further job
// with the latest values.
void ScaleSlider::StartNewTask()
{
    if (m_busy || !m_dirty)
        return;
    // The worker reads this copy and no widget member, so the setters may go on changing the
    // widget while it draws.
    TaskData data;
    data.width = width();
    data.height = height();
    data.orientation = m_orientation;
    data.palette = palette();
    data.scale = m_scale;
    data.tickParams = m_tickParams;
    data.base = m_base;
    data.valuePerPixel = m_valuePerPixel;
    m_watcher->setFuture(QtConcurrent::run(&ScaleSlider::CreateContent, data));
    m_dirty = false;
    // Set after setFuture, which is in time: the watcher reports through this thread's event loop,
    // so OnContentFinished cannot run before this method returns.
    m_busy = true;
}

void ScaleSlider::OnContentReady(int)
{
    m_pendingImage = m_watcher->resultAt(0);
    m_newContent = true;
    UpdateContent();
}

void ScaleSlider::OnContentFinished()
{
    m_busy = false;
    StartNewTask();
}

// Limits repaints. The first request is served at once and starts the timer; requests within the
// next 30 ms only set the flag, and the next tick serves them together.
void ScaleSlider::UpdateContent()
{
    m_updateRequested = true;
    if (m_timerId != -1)
        return;
    m_timerId = startTimer(30, Qt::CoarseTimer);
    ServeUpdate();
}

void ScaleSlider::ServeUpdate()
{
    if (m_newContent)
    {
        // The conversion happens here because pixmaps belong to the GUI thread, while the worker
        // may paint on a QImage. A null image, from a widget without area, gives a null pixmap and
        // paintEvent draws nothing.
        m_content = m_pendingImage ? QPixmap::fromImage(*m_pendingImage, Qt::NoOpaqueDetection) : QPixmap();
        m_pendingImage.reset();
        m_newContent = false;
    }
    update();
    m_updateRequested = false;
}

void ScaleSlider::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
        return;
    // A full interval without a request ends the timer, so an idle ruler causes no wake-ups.
    if (!m_updateRequested)
    {
        killTimer(m_timerId);
        m_timerId = -1;
        return;
    }
    ServeUpdate();
}

void ScaleSlider::paintEvent(QPaintEvent*)
{
    if (m_content.isNull())
        return;
    QPainter painter(this);
    // The empty source rectangle stands for the whole pixmap. After a resize the old picture is
    // stretched to the new size until the next job delivers.
    painter.drawPixmap(QRect(0, 0, width(), height()), m_content, QRect());
    if (!m_showRuler)
        return;
    painter.setPen(QPen(palette().brush(QPalette::Current, QPalette::Window), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const bool vertical = m_orientation == Qt::Vertical;
    const double thickness = vertical ? width() : height();
    if (vertical)
        painter.setTransform(kRulerSwap);
    painter.drawLine(QPointF(m_rulerPos, 0), QPointF(m_rulerPos, thickness));
}

QString ScaleSlider::LabelText(double value)
{
    // Rounds halves away from zero, as the cast cuts off the fraction: 2.5 becomes 3 and -2.5
    // becomes -3.
    const double rounded = value > 0 ? value + 0.5 : value - 0.5;
    return QLocale().toString(int(rounded));
}

// Runs on the worker thread and must use nothing but data. Everything is laid out with x along the
// ruler and thickness across it; for a vertical ruler the transform swaps the axes.
QSharedPointer<QImage> ScaleSlider::CreateContent(const TaskData& data)
{
    if (data.width < 1 || data.height < 1)
        return QSharedPointer<QImage>();
    auto image = QSharedPointer<QImage>::create(data.width, data.height, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::transparent);
    QPainter painter(image.data());
    painter.setPen(QPen(data.palette.brush(QPalette::Current, QPalette::Text), 1.0, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    const bool vertical = data.orientation == Qt::Vertical;
    const double thickness = vertical ? data.width : data.height;
    const double length = vertical ? data.height : data.width;
    const double t = data.tickParams.tickLength;
    const double offset = data.scale.Offset();
    const QTransform base = vertical ? kRulerSwap : QTransform();
    painter.setTransform(base);

    QVector<QLineF> lines;
    const QVector<double> positions = data.scale.Positions();
    for (double p : positions)
    {
        const double h = data.tickParams.TickHeight(p, offset);
        lines.append(QLineF(p + 1, thickness - 2, p + 1, thickness - 2 - h));
        // TickHeight returns tickLength itself for a labelled position, so the exact comparison is
        // enough to tell it from a half or a third.
        if (h != t)
            continue;
        const QString text = LabelText(data.valuePerPixel * (p - offset) + data.base);
        if (!vertical)
        {
            painter.drawText(QPointF(p + 3, thickness - t * 0.5 - 1), text);
            continue;
        }
        const double w = QFontMetricsF(painter.font()).boundingRect(text).width();
        // The axis swap alone would mirror the glyphs. The extra mirroring along the text
        // direction undoes that, so the label reads from bottom to top; it starts w further on and
        // ends at p + 3.
        QTransform label = base;
        label.translate(p + 3 + w, thickness - t * 0.5);
        painter.setTransform(QTransform(1, 0, 0, -1, 0, 0).rotate(180) * label);
        painter.drawText(QPointF(0, 0), text);
        // Back to the plain swap, on which later labels and the lines after the loop rely.
        painter.setTransform(base);
    }
    painter.drawLines(lines);
    painter.drawLine(QPointF(0, thickness - 1), QPointF(length, thickness - 1));
    return image;
}
