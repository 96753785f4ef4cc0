/*
 * Tests KLManagedFile as a QIODevice with its own logical position and with extra read and write
 * forms that take an offset. Content is prepared through a plain QFile, moved through the class
 * under test, and compared with Pattern, whose bytes depend on their offset and so reveal
 * misplaced data. The position is checked after the transfers, because later calls without an
 * offset go on from it. Each function works on its own path, which init clears before every data
 * row.
 */
#include "KLManagedFile.h"
#include "TestFiles.h"

#include <QtCore/QDataStream>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <unistd.h>

namespace
{
constexpr qint64 kSlot = 65536;

QByteArray ReadWhole(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which the callers' comparisons then report.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 OsPosition(const QFile& file)
{
    // Moving by 0 from the current place only reports the descriptor's offset and leaves it as it
    // is.
    return ::lseek(file.handle(), 0, SEEK_CUR);
}
} // namespace

class TestManagedFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    // Qt Test calls this before each function and each of its data rows, so no row sees what an
    // earlier one wrote.
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("%1.bin").arg(QTest::currentTestFunction()));
        QFile::remove(m_path);
    }

    void explicitOffsetRead_data()
    {
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("count");

        QTest::newRow("fourth slot") << 5 * kSlot << qint64(12345) << 3 * kSlot << kSlot << kSlot;
        QTest::newRow("several chunks") << 5 * kSlot << qint64(0) << qint64(1000) << qint64(150000) << qint64(150000);
        // 100000 - 65536 = 34464 bytes are left from the second slot on, fewer than the slot asked
        // for.
        QTest::newRow("short at end") << qint64(100000) << qint64(0) << kSlot << kSlot << qint64(100000 - kSlot);
        // Nothing is read, yet the position still moves from 7 to 200000, as offset + count
        // demands.
        QTest::newRow("past end") << qint64(100000) << qint64(7) << qint64(200000) << qint64(100) << qint64(0);
        QTest::newRow("nothing") << qint64(100000) << qint64(7) << qint64(500) << qint64(0) << qint64(0);
    }
    // An explicit offset ignores the logical position and leaves it behind the
    // last byte read.
    void explicitOffsetRead()
    {
        QFETCH(qint64, fileSize);
        QFETCH(qint64, position);
        QFETCH(qint64, offset);
        QFETCH(qint64, size);
        QFETCH(qint64, count);
        WritePlain(Pattern(0, fileSize));

        KLManagedFile file(m_path, KLManagedFile::AboveNormal);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        // Set apart from the offset in each row, so a read that started from the logical position
        // would be noticed.
        QVERIFY(file.seek(position));
        QByteArray buffer(int(size), '\0');
        QCOMPARE(file.read(buffer.data(), size, offset), count);
        QCOMPARE(buffer.left(int(count)), Pattern(offset, count));
        QCOMPARE(file.pos(), offset + count);
    }

    void explicitOffsetWrite_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("size");

        QTest::newRow("third slot") << 2 * kSlot << kSlot;
        QTest::newRow("several chunks") << qint64(1000) << qint64(150000);
        // Starts at 458755, well past the 262144 bytes present, so the write has to extend the
        // file to 458765.
        QTest::newRow("beyond end") << 7 * kSlot + 3 << qint64(10);
    }
    void explicitOffsetWrite()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, size);
        const QByteArray before(int(4 * kSlot), 'x');
        WritePlain(before);

        {
            // The inner block destroys the file, and with it closes it, before the result is read
            // through another handle.
            KLManagedFile file(m_path, KLManagedFile::Normal);
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
            QVERIFY(file.seek(5));
            const QByteArray data = Pattern(offset, size);
            QCOMPARE(file.write(data.constData(), size, offset), size);
            QCOMPARE(file.pos(), offset + size);
        }

        const QByteArray after = ReadWhole(m_path);
        // A write inside the old content must keep the length, one beyond it sets the new end.
        QCOMPARE(after.size(), int(qMax(qint64(before.size()), offset + size)));
        QCOMPARE(after.mid(int(offset), int(size)), Pattern(offset, size));
        // Bytes before the offset must be untouched. If the offset lies past the old end, the
        // whole old content is compared.
        QCOMPARE(after.left(int(qMin(offset, qint64(before.size())))), before.left(int(offset)));
    }

    // Reads and writes without an offset go on from the logical position, as on
    // a plain file, and QIODevice's own bookkeeping (pos, atEnd, readAll) agrees.
    void qiodeviceInterface()
    {
        KLManagedFile file(m_path, KLManagedFile::Normal);
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        QCOMPARE(file.write("hello", 5), qint64(5));
        QCOMPARE(file.write(" world"), qint64(6));
        QCOMPARE(file.pos(), qint64(11));

        QVERIFY(file.seek(0));
        QCOMPARE(file.read(5), QByteArray("hello"));
        QCOMPARE(file.pos(), qint64(5));
        // 100 bytes are asked for, but only the six up to the end come back, without an error.
        QCOMPARE(file.read(100), QByteArray(" world"));
        QCOMPARE(file.pos(), qint64(11));
        QVERIFY(file.atEnd());

        char two[2];
        // The third argument is an offset: bytes 2 and 3 are "ll" and the position becomes 4, so
        // 11 - 4 = 7 bytes remain for readAll.
        QCOMPARE(file.read(two, 2, 2), qint64(2));
        QCOMPARE(QByteArray(two, 2), QByteArray("ll"));
        QCOMPARE(file.pos(), qint64(4));
        QCOMPARE(file.bytesAvailable(), qint64(7));
        QCOMPARE(file.readAll(), QByteArray("o world"));

        QVERIFY(file.seek(6));
        // A single character written in the middle replaces one byte and leaves the length at 11.
        QVERIFY(file.putChar('W'));
        QCOMPARE(file.pos(), qint64(7));
        file.close();
        QCOMPARE(ReadWhole(m_path), QByteArray("hello World"));
    }

    void qiodeviceLargeRead()
    {
        WritePlain(Pattern(0, 5 * kSlot));
        KLManagedFile file(m_path, KLManagedFile::AboveNormal);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QVERIFY(file.seek(1000));
        // Goes through QIODevice's own read with more than two slots' worth, starting off a slot
        // boundary.
        QCOMPARE(file.read(150000), Pattern(1000, 150000));
        QCOMPARE(file.pos(), qint64(151000));
        // Asks for 327680 bytes where 176680 are left, so the result has to be cut to the rest.
        QCOMPARE(file.read(5 * kSlot), Pattern(151000, 5 * kSlot - 151000));
        QVERIFY(file.atEnd());
    }

    void dataStreamRoundTrip()
    {
        // 200000 bytes span several slots, while the values around them are only a few bytes each,
        // so small and large transfers alternate.
        const QByteArray blob = Pattern(3, 200000);
        KLManagedFile file(m_path, KLManagedFile::Normal);
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        {
            QDataStream out(&file);
            out << qint32(-42) << QStringLiteral("layer") << blob << quint16(7);
            QCOMPARE(out.status(), QDataStream::Ok);
        }
        // Writing left the position at the end; reading has to start over from the first byte.
        QVERIFY(file.seek(0));
        QDataStream in(&file);
        qint32 number = 0;
        QString text;
        QByteArray bytes;
        quint16 last = 0;
        in >> number >> text >> bytes >> last;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(number, qint32(-42));
        QCOMPARE(text, QStringLiteral("layer"));
        QCOMPARE(bytes, blob);
        QCOMPARE(last, quint16(7));
        // The stream must be used up exactly, with no stray bytes behind the last value.
        QVERIFY(in.atEnd());
    }

    // seek only sets the logical position: the operating system file stays
    // where the last transfer left it, even beyond the end of the file.
    void seekLeavesDevice_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::newRow("inside") << qint64(3);
        QTest::newRow("end") << qint64(100);
        QTest::newRow("beyond end") << qint64(1000000);
    }
    void seekLeavesDevice()
    {
        QFETCH(qint64, position);
        WritePlain(Pattern(0, 100));
        KLManagedFile file(m_path, KLManagedFile::Normal);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        char buffer[10];
        QCOMPARE(file.read(buffer, 10, 40), qint64(10));
        // Ten bytes read from 40 leave the descriptor at 50. The file is opened unbuffered, so
        // QFile does not read ahead and blur this.
        QCOMPARE(OsPosition(file), qint64(50));

        QVERIFY(file.seek(position));
        QCOMPARE(file.pos(), position);
        QCOMPARE(OsPosition(file), qint64(50));
        // Seeking far past the end must not extend the file.
        QCOMPARE(file.size(), qint64(100));
    }

    void seekOnClosedFile()
    {
        KLManagedFile file(m_path, KLManagedFile::Normal);
        // The path was removed by init and the file is not open, where a plain QFile would refuse;
        // here the seek only has to be accepted.
        QVERIFY(file.seek(77));
    }

private:
    // Uses QFile, so the starting content does not depend on the class under test; the file closes
    // on return, which flushes it.
    void WritePlain(const QByteArray& bytes)
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

    QTemporaryDir m_dir;
    // Set by init from the name of the running function, so it is valid only inside a test.
    QString m_path;
};

VARNEX_TEST_MAIN(TestManagedFile)
#include "tst_managedfile.moc"
