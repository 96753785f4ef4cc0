#include "ProcessFileShared.h"

#include "KLBatchOutputSettings.h"
#include "KLResample.h"
#include "VNApplication.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace
{
quint8 TransformationOpacityByte(double opacity)
{
    const double value = std::trunc(opacity * 255.0 + 0.5);
    return quint8(std::min(255.0, std::max(0.0, value)));
}
} // namespace

ProcessFileShared::ProcessFileShared(const KLBatchOutputSettings* settings)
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
    {
        if (!QFile::exists(t.backgroundImage))
            break;
        VNImageFileManager* files = VNImageFileManager::GetInstance();
        VNImageFileReader* reader = files ? files->CreateReader(QFileInfo(t.backgroundImage).suffix()) : nullptr;
        if (!reader)
            break;
        m_backgroundImage = reader->Read(t.backgroundImage, false, nullptr);
        files->ReleaseReader(reader);
        break;
    }
    default:
        break;
    }
}

ProcessFileShared::Image ProcessFileShared::StretchedBackground(const QSize& size) const
{
    QMutexLocker lock(&m_stretchedLock);
    if (m_stretched.GetSize() != size)
    {
        Image stretched(unsigned(size.width()), unsigned(size.height()));
        BicubicTransformImage(m_backgroundImage,
                              QTransform::fromScale(double(size.width()) / m_backgroundImage.GetWidth(),
                                                    double(size.height()) / m_backgroundImage.GetHeight()),
                              stretched, QRect());
        m_stretched = stretched;
    }
    return m_stretched;
}
