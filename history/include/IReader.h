#pragma once
// The typed read operations that mirror IWriter: command data reads its items
// back in the order it wrote them. The results are true on success;
// ReadRawData returns the bytes read, or -1.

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
class KLPackedTiledImage;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

class HISTORY_EXPORT IReader
{
public:
    virtual ~IReader();

    virtual bool ReadImage(QImage& image) = 0;
    virtual bool ReadInt(int& value) = 0;
    virtual bool ReadUInt(unsigned int& value) = 0;
    virtual bool ReadDouble(double& value) = 0;
    virtual bool ReadPathElements(KLPathNodes& nodes) = 0;
    virtual bool ReadSubpaths(KLPath& path) = 0;
    virtual bool ReadPainterPath(QPainterPath& path) = 0;
    virtual bool ReadPoint(QPoint& point) = 0;
    virtual int ReadRawData(char* data, int length) = 0;
    virtual bool ReadRect(QRect& rect) = 0;
    virtual bool ReadSize(QSize& size) = 0;
    virtual bool ReadString(QString& text) = 0;
    virtual bool ReadTransform(QTransform& transform) = 0;
    virtual bool ReadTiledImage(KLImage<KLRGBA32i, 128, 128>& image) = 0;
    // The item ReadTiledImage reads, with its tiles left compressed until
    // the caller asks for the pixels.
    virtual bool ReadPackedTiledImage(KLPackedTiledImage& image) = 0;
    // Passes over that item, checked as ReadPackedTiledImage checks it,
    // without keeping its bytes.
    virtual bool SkipTiledImage() = 0;
    virtual bool ReadBrush(QBrush& brush) = 0;
    virtual bool ReadMatrix(QMatrix4x4& matrix) = 0;
    virtual bool ReadFont(QFont& font) = 0;
    virtual bool ReadByteArray(QByteArray& bytes) = 0;
};
