#pragma once
// The typed write operations through which command data stores its items, in
// a fixed order that its reading side repeats (IReader.h). The results are
// true on success; WriteRawData returns the bytes written, or -1.

#include "history_export.h"

#include "KLPathElement.h"

class QBrush;
class QByteArray;
class QFont;
class QImage;
class QMatrix4x4;
class QPainterPath;
class QPoint;
class QRect;
class QSize;
class QString;
class QTransform;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

class HISTORY_EXPORT IWriter
{
public:
    virtual ~IWriter();

    virtual bool WriteImage(const QImage& image) = 0;
    virtual bool WriteInt(int value) = 0;
    virtual bool WriteUInt(unsigned int value) = 0;
    virtual bool WriteDouble(double value) = 0;
    virtual bool WritePathElements(const KLPathNodes& nodes) = 0;
    virtual bool WriteSubpaths(const KLPath& path) = 0;
    virtual bool WritePainterPath(const QPainterPath& path) = 0;
    virtual bool WritePoint(const QPoint& point) = 0;
    virtual int WriteRawData(const char* data, int length) = 0;
    virtual bool WriteRect(const QRect& rect) = 0;
    virtual bool WriteSize(const QSize& size) = 0;
    virtual bool WriteString(const QString& text) = 0;
    virtual bool WriteTransform(const QTransform& transform) = 0;
    virtual bool WriteTiledImage(const KLImage<KLRGBA32i, 128, 128>& image) = 0;
    virtual bool WriteBrush(const QBrush& brush) = 0;
    virtual bool WriteMatrix(const QMatrix4x4& matrix) = 0;
    virtual bool WriteFont(const QFont& font) = 0;
    virtual bool WriteByteArray(const QByteArray& bytes) = 0;
};
