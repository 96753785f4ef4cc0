#include "KeloReaderWriter.h"

#include "KLLog.h"
#include "KLManagedFile.h"
#include "KLPackedTiledImage.h"
#include "KLPathElementStream.h"
#include "KeloReadAhead.h"
#include "KeloStreamForms.h"
#include "KeloTemporaryFiles.h"

#include <QtCore/QByteArray>
#include <QtCore/QFileInfo>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QMatrix4x4>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace
{
const char* const kReaderWriterPath = "src\\kelocommandprivate\\KeloReaderWriter";
} // namespace

// The file device of a reader/writer: a managed file at the normal priority,
// the path it was created at, whether it has been read from, and the flag
// that makes every further write fail once set.
class KeloReaderWriterDevice : public KLManagedFile
{
public:
    KeloReaderWriterDevice()
        : KLManagedFile(KLManagedFile::Normal)
    {
    }

    qint64 writeData(const char* data, qint64 size) override
    {
        if (stop && stop->load())
            return -1;
        return KLManagedFile::writeData(data, size);
    }

    bool OpenHandle(int handle, QIODevice::OpenMode mode)
    {
        if (handle < 0)
            return false;
        // A fresh opening starts at the file's beginning.
        seek(0);
        if (open(handle, mode | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
            return true;
        ::close(handle);
        return false;
    }

    QString path;
    bool readMode = false;
    const std::atomic<bool>* stop = nullptr;
};

KeloReaderWriter::KeloReaderWriter()
    : m_device(std::make_unique<KeloReaderWriterDevice>())
{
}

KeloReaderWriter::~KeloReaderWriter()
{
    Close();
    if (!m_device->path.isEmpty())
        KeloTemporaryFiles::Remove(m_device->path);
}

bool KeloReaderWriter::Open(const QString& name)
{
    if (!m_device->path.isEmpty())
    {
        if (m_device->isOpen())
        {
            KL_LOG_ERROR(kReaderWriterPath, QStringLiteral("Open fail. File already opened only for read."));
            return false;
        }
        return m_device->OpenHandle(KeloTemporaryFiles::OpenForRead(m_device->path), QIODevice::ReadOnly);
    }
    // The name is taken only once the file is ours: a name that was already
    // there belongs to someone else and is never removed.
    const int handle = KeloTemporaryFiles::CreateExclusive(name);
    if (handle < 0)
        return false;
    m_device->path = name;
    return m_device->OpenHandle(handle, QIODevice::WriteOnly);
}

void KeloReaderWriter::Close()
{
    if (m_device->isOpen())
        m_device->close();
}

bool KeloReaderWriter::Seek(qint64 position)
{
    return m_device->isOpen() && m_device->seek(position);
}

QString KeloReaderWriter::FileName() const
{
    return m_device->path;
}

qint64 KeloReaderWriter::Size() const
{
    return m_device->path.isEmpty() ? 0 : QFileInfo(m_device->path).size();
}

void KeloReaderWriter::SetWriteStop(const std::atomic<bool>* stop)
{
    m_device->stop = stop;
}

template <class Step>
bool KeloReaderWriter::WriteItem(Step step)
{
    if (!m_device->isOpen() || m_device->readMode)
        return false;
    QDataStream stream(m_device.get());
    stream.setVersion(StreamVersion);
    try
    {
        step(stream);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kReaderWriterPath, e);
        return false;
    }
    return stream.status() == QDataStream::Ok;
}

template <class Step>
bool KeloReaderWriter::ReadItem(Step step)
{
    if (!m_device->isOpen())
        return false;
    m_device->readMode = true;
    QDataStream stream(m_device.get());
    stream.setVersion(StreamVersion);
    try
    {
        step(stream);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kReaderWriterPath, e);
        return false;
    }
    return stream.status() == QDataStream::Ok;
}

bool KeloReaderWriter::WriteImage(const QImage& image)
{
    return WriteItem([&](QDataStream& s) { KeloStreamForms::WriteImage(s, image); });
}

bool KeloReaderWriter::WriteInt(int value)
{
    return WriteItem([&](QDataStream& s) { s << qint32(value); });
}

bool KeloReaderWriter::WriteUInt(unsigned int value)
{
    return WriteItem([&](QDataStream& s) { s << qint32(value); });
}

bool KeloReaderWriter::WriteDouble(double value)
{
    return WriteItem([&](QDataStream& s) { s << value; });
}

bool KeloReaderWriter::WritePathElements(const KLPathNodes& nodes)
{
    return WriteItem([&](QDataStream& s) { s << nodes; });
}

bool KeloReaderWriter::WriteSubpaths(const KLPath& path)
{
    return WriteItem([&](QDataStream& s) { s << path; });
}

bool KeloReaderWriter::WritePainterPath(const QPainterPath& path)
{
    return WriteItem([&](QDataStream& s) { s << path; });
}

bool KeloReaderWriter::WritePoint(const QPoint& point)
{
    return WriteItem([&](QDataStream& s) { s << point; });
}

int KeloReaderWriter::WriteRawData(const char* data, int length)
{
    int written = -1;
    WriteItem([&](QDataStream& s) { written = s.writeRawData(data, length); });
    return written;
}

bool KeloReaderWriter::WriteRect(const QRect& rect)
{
    return WriteItem([&](QDataStream& s) { s << rect; });
}

bool KeloReaderWriter::WriteSize(const QSize& size)
{
    return WriteItem([&](QDataStream& s) { s << size; });
}

bool KeloReaderWriter::WriteString(const QString& text)
{
    return WriteItem([&](QDataStream& s) { s << text; });
}

bool KeloReaderWriter::WriteTransform(const QTransform& transform)
{
    return WriteItem([&](QDataStream& s) { s << transform; });
}

bool KeloReaderWriter::WriteTiledImage(const KLImage<KLRGBA32i, 128, 128>& image)
{
    // A stop set while the tiles are compressed ends the write before the
    // rest of them are compressed for nothing.
    const std::atomic<bool>* stop = m_device->stop;
    return WriteItem([&](QDataStream& s) {
        KeloStreamForms::WriteTiledImage(s, image, [stop] { return stop && stop->load(); });
    });
}

bool KeloReaderWriter::WriteBrush(const QBrush& brush)
{
    return WriteItem([&](QDataStream& s) { KeloStreamForms::WriteWrapped(s, brush); });
}

bool KeloReaderWriter::WriteMatrix(const QMatrix4x4& matrix)
{
    return WriteItem([&](QDataStream& s) { s << matrix; });
}

bool KeloReaderWriter::WriteFont(const QFont& font)
{
    return WriteItem([&](QDataStream& s) { KeloStreamForms::WriteWrapped(s, font); });
}

bool KeloReaderWriter::WriteByteArray(const QByteArray& bytes)
{
    return WriteItem([&](QDataStream& s) { s << bytes; });
}

bool KeloReaderWriter::ReadImage(QImage& image)
{
    return ReadItem([&](QDataStream& s) { KeloStreamForms::ReadImage(s, image); });
}

bool KeloReaderWriter::ReadInt(int& value)
{
    return ReadItem([&](QDataStream& s) {
        qint32 v = 0;
        s >> v;
        if (s.status() == QDataStream::Ok)
            value = int(v);
    });
}

bool KeloReaderWriter::ReadUInt(unsigned int& value)
{
    return ReadItem([&](QDataStream& s) {
        qint32 v = 0;
        s >> v;
        if (s.status() == QDataStream::Ok)
            value = static_cast<unsigned int>(v);
    });
}

bool KeloReaderWriter::ReadDouble(double& value)
{
    return ReadItem([&](QDataStream& s) { s >> value; });
}

bool KeloReaderWriter::ReadPathElements(KLPathNodes& nodes)
{
    return ReadItem([&](QDataStream& s) { KeloStreamForms::ReadPathElements(s, nodes); });
}

bool KeloReaderWriter::ReadSubpaths(KLPath& path)
{
    return ReadItem([&](QDataStream& s) { KeloStreamForms::ReadSubpaths(s, path); });
}

bool KeloReaderWriter::ReadPainterPath(QPainterPath& path)
{
    path = QPainterPath();
    return ReadItem([&](QDataStream& s) { s >> path; });
}

bool KeloReaderWriter::ReadPoint(QPoint& point)
{
    return ReadItem([&](QDataStream& s) { s >> point; });
}

int KeloReaderWriter::ReadRawData(char* data, int length)
{
    int read = -1;
    ReadItem([&](QDataStream& s) { read = s.readRawData(data, length); });
    return read;
}

bool KeloReaderWriter::ReadRect(QRect& rect)
{
    return ReadItem([&](QDataStream& s) { s >> rect; });
}

bool KeloReaderWriter::ReadSize(QSize& size)
{
    return ReadItem([&](QDataStream& s) { s >> size; });
}

bool KeloReaderWriter::ReadString(QString& text)
{
    return ReadItem([&](QDataStream& s) { s >> text; });
}

bool KeloReaderWriter::ReadTransform(QTransform& transform)
{
    return ReadItem([&](QDataStream& s) { s >> transform; });
}

template <class Step>
bool KeloReaderWriter::ReadTiledItem(Step step)
{
    return ReadItem([&](QDataStream& s) {
        QIODevice* device = s.device();
        const qint64 start = device->pos();
        KeloReadAhead ahead(device);
        QDataStream pieces(&ahead);
        pieces.setVersion(s.version());
        step(pieces, ahead);
        // The file goes on right after what the image took.
        if (!device->seek(start + ahead.Consumed()))
            s.setStatus(QDataStream::ReadCorruptData);
        s.setStatus(pieces.status());
    });
}

bool KeloReaderWriter::ReadTiledImage(KLImage<KLRGBA32i, 128, 128>& image)
{
    return ReadTiledItem([&](QDataStream& s, KeloReadAhead& pieces) { KeloStreamForms::ReadTiledImage(s, pieces, image); });
}

bool KeloReaderWriter::ReadPackedTiledImage(KLPackedTiledImage& image)
{
    return ReadTiledItem([&](QDataStream& s, KeloReadAhead& pieces) {
        KeloStreamForms::ReadPackedTiledImage(s, pieces, image);
    });
}

bool KeloReaderWriter::SkipTiledImage()
{
    return ReadTiledItem([&](QDataStream& s, KeloReadAhead& pieces) { KeloStreamForms::SkipTiledImage(s, pieces); });
}

bool KeloReaderWriter::ReadBrush(QBrush& brush)
{
    return ReadItem([&](QDataStream& s) { KeloStreamForms::ReadWrapped(s, brush); });
}

bool KeloReaderWriter::ReadMatrix(QMatrix4x4& matrix)
{
    return ReadItem([&](QDataStream& s) { s >> matrix; });
}

bool KeloReaderWriter::ReadFont(QFont& font)
{
    return ReadItem([&](QDataStream& s) { KeloStreamForms::ReadWrapped(s, font); });
}

bool KeloReaderWriter::ReadByteArray(QByteArray& bytes)
{
    bytes = QByteArray();
    return ReadItem([&](QDataStream& s) { s >> bytes; });
}
