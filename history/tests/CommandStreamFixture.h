#pragma once
// Command data written to and read back from real undo data files: the bytes
// a data object writes, a read of any byte string (cut or damaged records),
// and a writer that fails at its k-th call, so that every write failure of a
// record can be reached.

#include "KeloCommandData.h"
#include "KeloReaderWriter.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QMatrix4x4>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

class CommandStreamFixture
{
public:
    explicit CommandStreamFixture(const QString& folder)
        : m_folder(folder)
    {
    }

    // What data writes; ok receives Serialize's answer.
    QByteArray WriteOut(KeloCommandData& data, bool* ok = nullptr)
    {
        KeloReaderWriter file;
        if (!file.Open(NewPath()))
            return QByteArray();
        const bool written = data.Serialize(&file);
        if (ok)
            *ok = written;
        file.Close();
        QFile copy(file.FileName());
        return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
    }

    // Deserialize of data from a file holding exactly bytes.
    bool ReadBack(const QByteArray& bytes, KeloCommandData& data)
    {
        KeloReaderWriter file;
        if (!file.Open(NewPath()))
            return false;
        if (!bytes.isEmpty() && file.WriteRawData(bytes.constData(), bytes.size()) != bytes.size())
            return false;
        file.Close();
        if (!file.Open(QString()) || !file.Seek(0))
            return false;
        return data.Deserialize(&file);
    }

private:
    QString NewPath() { return m_folder + QStringLiteral("/stream%1").arg(++m_count); }

    QString m_folder;
    int m_count = 0;
};

// Forwards every write to a real file and fails the call numbered failAt
// (from 1), whatever its kind, without writing it.
class FailingWriter : public IWriter
{
public:
    FailingWriter(IWriter& target, int failAt)
        : m_target(target)
        , m_failAt(failAt)
    {
    }

    int Calls() const { return m_calls; }

    bool WriteImage(const QImage& v) override { return Pass() && m_target.WriteImage(v); }
    bool WriteInt(int v) override { return Pass() && m_target.WriteInt(v); }
    bool WriteUInt(unsigned int v) override { return Pass() && m_target.WriteUInt(v); }
    bool WriteDouble(double v) override { return Pass() && m_target.WriteDouble(v); }
    bool WritePathElements(const KLPathNodes& v) override { return Pass() && m_target.WritePathElements(v); }
    bool WriteSubpaths(const KLPath& v) override { return Pass() && m_target.WriteSubpaths(v); }
    bool WritePainterPath(const QPainterPath& v) override { return Pass() && m_target.WritePainterPath(v); }
    bool WritePoint(const QPoint& v) override { return Pass() && m_target.WritePoint(v); }
    int WriteRawData(const char* d, int n) override { return Pass() ? m_target.WriteRawData(d, n) : -1; }
    bool WriteRect(const QRect& v) override { return Pass() && m_target.WriteRect(v); }
    bool WriteSize(const QSize& v) override { return Pass() && m_target.WriteSize(v); }
    bool WriteString(const QString& v) override { return Pass() && m_target.WriteString(v); }
    bool WriteTransform(const QTransform& v) override { return Pass() && m_target.WriteTransform(v); }
    bool WriteTiledImage(const KLImage<KLRGBA32i, 128, 128>& v) override
    {
        return Pass() && m_target.WriteTiledImage(v);
    }
    bool WriteBrush(const QBrush& v) override { return Pass() && m_target.WriteBrush(v); }
    bool WriteMatrix(const QMatrix4x4& v) override { return Pass() && m_target.WriteMatrix(v); }
    bool WriteFont(const QFont& v) override { return Pass() && m_target.WriteFont(v); }
    bool WriteByteArray(const QByteArray& v) override { return Pass() && m_target.WriteByteArray(v); }

private:
    bool Pass() { return ++m_calls != m_failAt; }

    IWriter& m_target;
    int m_failAt;
    int m_calls = 0;
};
