#include "VNSelectionPainter.h"

#include "GeometryItem.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <cstring>

namespace
{
constexpr int kSelectionPatternSize = 8;
constexpr int kSelectionPatternInterval = 200;
} // namespace

VNSelectionPainter::VNSelectionPainter(GeometryItem* item)
    : QObject(nullptr)
    , CustomGeometryPaint(item)
    , m_pattern(kSelectionPatternSize, kSelectionPatternSize, QImage::Format_ARGB32)
{
    // Five black pixels and three white ones in every row, each row one pixel
    // to the right of the row above: stripes running down to the right.
    m_pattern.fill(QColor(255, 255, 255, 255));
    {
        QPainter painter(&m_pattern);
        const int last = kSelectionPatternSize - 1;
        for (int y = 0; y < kSelectionPatternSize; ++y)
        {
            painter.drawLine(y, y, qMin(y + 4, last), y);
            if (y >= 4)
                painter.drawLine(0, y, y - 4, y);
        }
    }
    m_timerId = startTimer(kSelectionPatternInterval, Qt::CoarseTimer);
}

VNSelectionPainter::~VNSelectionPainter()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
}

const QImage& VNSelectionPainter::GetPattern() const
{
    return m_pattern;
}

int VNSelectionPainter::GetTimerId() const
{
    return m_timerId;
}

void VNSelectionPainter::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*, int)
{
    if (!painter || !item())
        return;
    const QPainterPath& path = item()->geometryPath();
    if (path.isEmpty())
        return;
    QPen pen(QBrush(m_pattern), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawPath(path);
}

void VNSelectionPainter::timerEvent(QTimerEvent* event)
{
    if (!event || event->timerId() != m_timerId || m_timerId == -1)
        return;
    // Every row moves down by one, the last one wrapping to the top.
    const QImage before = m_pattern.copy();
    const int bytes = int(before.bytesPerLine());
    for (int row = 0; row < kSelectionPatternSize; ++row)
    {
        const int from = (row + kSelectionPatternSize - 1) % kSelectionPatternSize;
        std::memcpy(m_pattern.scanLine(row), before.constScanLine(from), size_t(bytes));
    }
}
