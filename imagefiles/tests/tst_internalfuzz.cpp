// Cuts and bit flips over a saved native file, read through the four read
// calls: each ends with a listed status, no sanitizer report and no hang,
// leaves no temporary file, and the document stays releasable.
#include "InternalTestSupport.h"
#include "KLDocumentInterface.h"
#include "VNInternalIOReader.h"
#include "VNInternalIOWriter.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace
{
// The whole tree under the temporary folder is searched, hidden files included, so a leftover is
// found wherever below it a read put the file. Files of that name from elsewhere would count as
// well.
QStringList FuzzLeftovers()
{
    QStringList found;
    QDirIterator it(QDir::tempPath(), {QStringLiteral("~varnx*")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// Status 0 belongs to the list because flips can leave a file that still opens. The statuses of a
// missing file and of a folder, 2 and 4, do not, since the damaged file is there in each round.
bool FuzzListed(int status)
{
    return status == 0 || status == 16 || status == 32 || status == 256;
}
} // namespace

// initTestCase saves one filled document and keeps its bytes; cutsAndFlips damages a new copy of
// them in each round, so the damage does not add up.
class tst_InternalFuzz : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        InternalTest::Init(m_dir.filePath(QStringLiteral("profiles")));
        KLDocumentInterface* document = InternalTest::NewDocument();
        InternalTest::FillDocument(document, InternalTest::WorkingProfile());
        const QString path = m_dir.filePath(QStringLiteral("source.varnx"));
        VNInternalIOWriter writer;
        writer.WriteDocument(document, path, false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        InternalTest::ReleaseDocument(document);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_file = file.readAll();
    }
    void cleanupTestCase() { InternalTest::Release(); }

    void cutsAndFlips()
    {
        const quint32 seed = qEnvironmentVariableIsSet("VARNEX_FUZZ_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("VARNEX_FUZZ_SEED"))
                                 : quint32(QDateTime::currentMSecsSinceEpoch());
        qInfo("seed %u (VARNEX_FUZZ_SEED repeats it)", seed);
        QRandomGenerator random(seed);
        const QString path = m_dir.filePath(QStringLiteral("damaged.varnx"));
        VNInternalIOReader reader;
        for (int round = 0; round < 24; ++round)
        {
            QByteArray bytes = m_file;
            if (round % 2 == 0)
            {
                // bounded() stays below its argument, so at least one byte is lost, and the file
                // may even end up empty.
                bytes.truncate(random.bounded(bytes.size()));
            }
            else
            {
                const int flips = 1 + random.bounded(8);
                for (int f = 0; f < flips; ++f)
                {
                    const int at = random.bounded(bytes.size());
                    // Turns over one bit: a shift of 3 gives 8, which makes 0x41 into 0x49. Two
                    // flips may hit the same bit and cancel out.
                    bytes[at] = char(bytes[at] ^ char(1 << random.bounded(8)));
                }
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();
            const QByteArray where = QByteArray("seed ") + QByteArray::number(seed) + " round " + QByteArray::number(round);

            // One reader serves all rounds, so a status left from an earlier failed read must not
            // show in a later one.
            KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
            QVERIFY2(FuzzListed(reader.GetLastError()), where);
            QVERIFY2((document != nullptr) == (reader.GetLastError() == 0), where);
            InternalTest::ReleaseDocument(document);

            document = InternalTest::NewDocument();
            // The lent document stays the caller's whatever the status, so it is released even
            // when partly filled.
            reader.ReadIntoDocument(path, QByteArray(), document, false, nullptr);
            QVERIFY2(FuzzListed(reader.GetLastError()), where);
            InternalTest::ReleaseDocument(document);

            reader.Read(path, false, nullptr);
            QVERIFY2(FuzzListed(reader.GetLastError()), where);
            reader.ReadThumbnail(path);
            QVERIFY2(FuzzListed(reader.GetLastError()), where);
            reader.GetImageSize(path);
            // Asked after the last call of the round, so a file left by any of its reads is caught
            // here.
            QVERIFY2(FuzzLeftovers().isEmpty(), where);
        }
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_file;
};

VARNEX_TEST_MAIN(tst_InternalFuzz)
#include "tst_internalfuzz.moc"
