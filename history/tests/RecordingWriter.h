#pragma once
// A writer that keeps the kind of every call in order and answers success,
// so that a test sees the order in which command data writes its items (a
// round trip through a real file cannot tell two swapped items of one kind
// apart). Raw writes are named with their length, e.g. "Raw4".

#include "IWriter.h"

#include <QtCore/QStringList>

class RecordingWriter : public IWriter
{
public:
    QStringList calls;

    bool WriteImage(const QImage&) override { return Note("Image"); }
    bool WriteInt(int) override { return Note("Int"); }
    bool WriteUInt(unsigned int) override { return Note("UInt"); }
    bool WriteDouble(double) override { return Note("Double"); }
    bool WritePathElements(const KLPathNodes&) override { return Note("Subpath"); }
    bool WriteSubpaths(const KLPath&) override { return Note("Path"); }
    bool WritePainterPath(const QPainterPath&) override { return Note("PainterPath"); }
    bool WritePoint(const QPoint&) override { return Note("Point"); }
    int WriteRawData(const char*, int length) override
    {
        Note(QStringLiteral("Raw%1").arg(length));
        return length;
    }
    bool WriteRect(const QRect&) override { return Note("Rect"); }
    bool WriteSize(const QSize&) override { return Note("Size"); }
    bool WriteString(const QString&) override { return Note("String"); }
    bool WriteTransform(const QTransform&) override { return Note("Transform"); }
    bool WriteTiledImage(const KLImage<KLRGBA32i, 128, 128>&) override { return Note("TiledImage"); }
    bool WriteBrush(const QBrush&) override { return Note("Brush"); }
    bool WriteMatrix(const QMatrix4x4&) override { return Note("Matrix"); }
    bool WriteFont(const QFont&) override { return Note("Font"); }
    bool WriteByteArray(const QByteArray&) override { return Note("Bytes"); }

private:
    bool Note(const QString& kind)
    {
        calls.append(kind);
        return true;
    }
};
