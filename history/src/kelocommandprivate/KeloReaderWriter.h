#pragma once
// The reader and writer of one undo data file: every item goes through a
// fresh QDataStream of the pinned version on the file device, so items follow
// each other with nothing between them. The first Open creates the file (new,
// exclusive) for writing; every later Open reopens it read-only, and from the
// first read on nothing can be written. The destructor removes the file.

#include "history_export.h"

#include "IReader.h"
#include "IWriter.h"

#include <QtCore/QDataStream>
#include <QtCore/QString>

#include <atomic>
#include <memory>

class KeloReaderWriterDevice;

class HISTORY_EXPORT KeloReaderWriter : public IReader, public IWriter
{
public:
    // The stream version of every item (Qt's operators change their forms
    // between versions; the files must read back as they were written).
    static constexpr int StreamVersion = QDataStream::Qt_5_15;

    KeloReaderWriter();
    ~KeloReaderWriter() override;
    KeloReaderWriter(const KeloReaderWriter&) = delete;
    KeloReaderWriter& operator=(const KeloReaderWriter&) = delete;

    bool Open(const QString& name);
    void Close();
    bool Seek(qint64 position);
    // The file's path once it was created; empty before.
    QString FileName() const;
    // The file's length in bytes; 0 before it was created.
    qint64 Size() const;
    // From the moment *stop is set, every write fails (null: never), so that
    // a long write can be given up between two of its pieces.
    void SetWriteStop(const std::atomic<bool>* stop);

    bool WriteImage(const QImage& image) override;
    bool WriteInt(int value) override;
    bool WriteUInt(unsigned int value) override;
    bool WriteDouble(double value) override;
    bool WritePathElements(const KLPathNodes& nodes) override;
    bool WriteSubpaths(const KLPath& path) override;
    bool WritePainterPath(const QPainterPath& path) override;
    bool WritePoint(const QPoint& point) override;
    int WriteRawData(const char* data, int length) override;
    bool WriteRect(const QRect& rect) override;
    bool WriteSize(const QSize& size) override;
    bool WriteString(const QString& text) override;
    bool WriteTransform(const QTransform& transform) override;
    bool WriteTiledImage(const KLImage<KLRGBA32i, 128, 128>& image) override;
    bool WriteBrush(const QBrush& brush) override;
    bool WriteMatrix(const QMatrix4x4& matrix) override;
    bool WriteFont(const QFont& font) override;
    bool WriteByteArray(const QByteArray& bytes) override;

    bool ReadImage(QImage& image) override;
    bool ReadInt(int& value) override;
    bool ReadUInt(unsigned int& value) override;
    bool ReadDouble(double& value) override;
    bool ReadPathElements(KLPathNodes& nodes) override;
    bool ReadSubpaths(KLPath& path) override;
    bool ReadPainterPath(QPainterPath& path) override;
    bool ReadPoint(QPoint& point) override;
    int ReadRawData(char* data, int length) override;
    bool ReadRect(QRect& rect) override;
    bool ReadSize(QSize& size) override;
    bool ReadString(QString& text) override;
    bool ReadTransform(QTransform& transform) override;
    bool ReadTiledImage(KLImage<KLRGBA32i, 128, 128>& image) override;
    bool ReadPackedTiledImage(KLPackedTiledImage& image) override;
    bool SkipTiledImage() override;
    bool ReadBrush(QBrush& brush) override;
    bool ReadMatrix(QMatrix4x4& matrix) override;
    bool ReadFont(QFont& font) override;
    bool ReadByteArray(QByteArray& bytes) override;

private:
    template <class Step>
    bool WriteItem(Step step);
    template <class Step>
    bool ReadItem(Step step);
    // A read of the many small records of a tiled image through a read-ahead
    // device, the file left right after them.
    template <class Step>
    bool ReadTiledItem(Step step);

    std::unique_ptr<KeloReaderWriterDevice> m_device;
};
