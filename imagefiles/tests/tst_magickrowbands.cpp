// The row bands between ImageMagick's pixel cache and the tiles: a band that
// stops short fails the move and is logged under the unit of the job that
// moved it, the reader's or the writer's; a cancelled move is no failure.
#include "ImageFilesTestSupport.h"
#include "ImageWriteTestSupport.h"
#include "private/VNImageFilesMagick.h"
#include "private/VNImageFilesWriteMagick.h"

#include <QtTest/QtTest>

#include <atomic>

class tst_MagickRowBands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ImageFilesTest::InitEnvironment(); }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    void stoppedBandNamesItsJob_data()
    {
        QTest::addColumn<bool>("writer");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("moved");
        QTest::newRow("read") << false << false << false;
        QTest::newRow("write") << true << false << false;
        QTest::newRow("write, cancelled") << true << true << true;
    }

    void stoppedBandNamesItsJob()
    {
        QFETCH(bool, writer);
        QFETCH(bool, cancelled);
        QFETCH(bool, moved);
        const char* own = writer ? VNImageFilesWriteMagick::LogSource : VNImageFilesMagick::LogSource;
        const char* other = writer ? VNImageFilesMagick::LogSource : VNImageFilesWriteMagick::LogSource;
        const size_t rows = 5 * VNImageFilesMagick::TileSide;
        std::atomic<size_t> last{0};
        ImageWriteTest::WriteLog log;
        // The third band stops half-way.
        const bool result = VNImageFilesMagick::MoveRowBands(
            rows,
            [](int index, size_t first, size_t end, MagickCore::ExceptionInfo*) {
                return index == 2 ? first + VNImageFilesMagick::TileSide / 2 : end;
            },
            [cancelled] { return cancelled; }, [&last](size_t done) { last = done; }, own,
            QStringLiteral("\"picture.jpg\" cannot be moved"));
        QCOMPARE(result, moved);
        QCOMPARE(last.load(), rows);
        const QString row = QStringLiteral("row %1").arg(2 * VNImageFilesMagick::TileSide + VNImageFilesMagick::TileSide / 2);
        QCOMPARE(log.Count(row), cancelled ? 0 : 1);
        QCOMPARE(log.Count(QStringLiteral("file=\"%1\"").arg(QLatin1String(own))), cancelled ? 0 : 1);
        QCOMPARE(log.Count(QStringLiteral("file=\"%1\"").arg(QLatin1String(other))), 0);
    }
};

VARNEX_TEST_MAIN(tst_MagickRowBands)
#include "tst_magickrowbands.moc"
