/*
 * Turns the output settings into the parts that file tasks can share: the output profile and one
 * background, which is a plain pixel, a pattern tile or a picture. The constructor prepares them,
 * so the object can be used as const afterwards. Only the stretched copy of the picture is made
 * later, on demand and under a mutex. Where there is a room, the picture and its stretch are kept
 * only once their bytes have been claimed from it for the client.
 */
#include "ProcessFileShared.h"

#include "KLBatchOutputSettings.h"
#include "KLLog.h"
#include "KLResample.h"
#include "VNApplication.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <utility>

namespace
{
const char* const processFileSharedLogPath = "src\\ProcessFileShared";

// Rounds to the nearest step and clamps to a byte: 0.5 gives 127.5 + 0.5 = 128, while 1.2 gives
// 306, which is held to 255.
quint8 TransformationOpacityByte(double opacity)
{
    const double value = std::trunc(opacity * 255.0 + 0.5);
    return quint8(std::min(255.0, std::max(0.0, value)));
}
} // namespace

ProcessFileShared::ProcessFileShared(const KLBatchOutputSettings* settings, QSharedPointer<KLBatchRoom> room,
                                     const void* client)
    : m_room(std::move(room))
    , m_client(client)
{
    m_outputProfile.FromByteArray(settings->GetICCProfile());
    PrepareBackground(settings);
}

void ProcessFileShared::PrepareBackground(const KLBatchOutputSettings* settings)
{
    const KLBatchOutputSettings::Transformation t = settings->GetTransformationSettings();
    switch (t.backgroundType)
    {
    case 0:
    {
        KLRGBA32i pixel(t.backgroundColor.rgba());
        pixel.a = TransformationOpacityByte(t.backgroundOpacity);
        m_backgroundPixel = pixel;
        break;
    }
    case 1:
    {
        if (t.backgroundPattern < 0 || t.backgroundPattern >= VNApplication::GetPatternCount())
            break;
        const QImage pattern(VNApplication::GetPatternFile(t.backgroundPattern));
        if (pattern.isNull())
            break;
        // The tile has the pattern's size and the brush repeats, so an offset wraps round: with 10
        // across on a pattern 64 wide, column 0 of the tile shows column 54 of the pattern. Shift
        // and opacity are painted in here once.
        QImage tile(pattern.size(), QImage::Format_ARGB32);
        tile.fill(0);
        QPainter painter(&tile);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setOpacity(t.backgroundOpacity);
        QBrush brush(pattern);
        brush.setTransform(QTransform::fromTranslate(t.backgroundPatternOffset.x(), t.backgroundPatternOffset.y()));
        painter.fillRect(pattern.rect(), brush);
        painter.end();
        m_backgroundBrush = QBrush(tile);
        break;
    }
    case 2:
        ReadBackground(t.backgroundImage);
        break;
    default:
        break;
    }
}

void ProcessFileShared::ReadBackground(const QString& path)
{
    if (!QFile::exists(path))
        return;
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    VNImageFileReader* reader = files ? files->CreateReader(QFileInfo(path).suffix()) : nullptr;
    if (!reader)
        return;
    try
    {
        // The room is taken before the picture is read, so that one that
        // would not fit takes nothing; a picture whose size the reader
        // cannot tell is not read either, as it could hold anything.
        const QSize size = m_room ? reader->GetImageSize(path) : QSize();
        const qint64 bytes = size.isValid() ? HeldBytes(size) : 0;
        // Without a room the size is not asked for and the picture is read whatever it holds.
        if (m_room && !(size.isValid() && m_room->Take(m_client, bytes, m_backgroundClaim)))
            m_refusedBytes = bytes;
        else
            m_backgroundImage = reader->Read(path, false, nullptr);
    }
    catch (const std::bad_alloc&)
    {
        // The rethrow skips the release further down, so the reader is given back here. This
        // handler has to stay ahead of the one for std::exception, which would catch bad_alloc
        // too.
        files->ReleaseReader(reader);
        throw;
    }
    // A reader's failure leaves the canvas transparent, as a picture that
    // does not read does; the run goes on.
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(processFileSharedLogPath, e);
        m_backgroundImage = Image();
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(processFileSharedLogPath);
        m_backgroundImage = Image();
    }
    files->ReleaseReader(reader);
    // A picture larger than its file's header said counts as what it holds.
    const qint64 held = HeldBytes(m_backgroundImage.GetSize());
    if (m_room && held > m_backgroundClaim.Bytes() && !m_room->Take(m_client, held, m_backgroundClaim))
    {
        m_backgroundImage = Image();
        m_refusedBytes = held;
    }
}

// Counts whole squares of 128 by 128 pixels, so both sides round up: 1000 by 600 takes 8 by 5
// squares and counts as 1024 by 640 pixels. An invalid or empty size counts as 0.
qint64 ProcessFileShared::HeldBytes(const QSize& size)
{
    const qint64 side = 128;
    const qint64 across = (qint64(qMax(0, size.width())) + side - 1) / side;
    const qint64 down = (qint64(qMax(0, size.height())) + side - 1) / side;
    return across * down * side * side * qint64(sizeof(KLRGBA32i));
}

ProcessFileShared::Image ProcessFileShared::StretchedBackground(const QSize& size) const
{
    // The lock is held through the stretch, so threads wanting the same size wait and then find it
    // kept, if there was room. One size is kept at a time.
    QMutexLocker lock(&m_stretchedLock);
    if (m_stretched.GetSize() == size)
        return m_stretched;
    Image stretched(unsigned(size.width()), unsigned(size.height()));
    BicubicTransformImage(m_backgroundImage,
                          QTransform::fromScale(double(size.width()) / m_backgroundImage.GetWidth(),
                                                double(size.height()) / m_backgroundImage.GetHeight()),
                          stretched, QRect());
    // The stretch kept before gives its room back; one that finds none is
    // made again for every file rather than kept.
    m_stretched = Image();
    if (!m_room || m_room->Take(m_client, HeldBytes(size), m_stretchedClaim))
        m_stretched = stretched;
    return stretched;
}
