#include "KLFileIOManager.h"
#include "KLImage"
#include "KLSharedImage.h"
#include "KLTileManager.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QtTest>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using CMYKAImage = KLImage<KLCMYKA, 128, 64>;

// Shows the state of a shared image's lock without blocking: try-locks taken
// and given back at once.
template <class T>
class Probe : public KLSharedImage<T>
{
public:
    using KLSharedImage<T>::KLSharedImage;

    // Somebody holds the lock, for reading or for writing.
    bool IsLocked()
    {
        if (!this->m_lock.tryLockForWrite())
            return true;
        this->m_lock.unlock();
        return false;
    }

    bool IsWriteLocked()
    {
        if (!this->m_lock.tryLockForRead())
            return true;
        this->m_lock.unlock();
        return false;
    }
};

template <class Locker>
void CheckLockerCycle(bool write)
{
    Probe<QImage> image;
    {
        Locker locker(&image);
        QVERIFY(image.IsLocked());
        QCOMPARE(image.IsWriteLocked(), write);

        locker.Unlock();
        QVERIFY(!image.IsLocked());
        // A second Unlock must not give back a lock that somebody else holds.
        image.LockForRead();
        locker.Unlock();
        QVERIFY(image.IsLocked());
        image.Unlock();
        QVERIFY(!image.IsLocked());

        locker.Relock();
        QVERIFY(image.IsLocked());
        QCOMPARE(image.IsWriteLocked(), write);
    }
    QVERIFY(!image.IsLocked());
}
} // namespace

class TestSharedImage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void nullLockerTakesNothing();
    void lockerUnlockAndRelock_data();
    void lockerUnlockAndRelock();
    void writerExcludesReaders();
    void readersShare();
    void qimageContentIsShared();
    void tiledContentIsShared();
};

void TestSharedImage::init()
{
    KLTileManager::InitInstance(true);
}

void TestSharedImage::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestSharedImage::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

void TestSharedImage::nullLockerTakesNothing()
{
    {
        KLSharedImageLockerForRead<QImage> reader(nullptr);
        reader.Unlock();
        reader.Relock();
        KLSharedImageLockerForWrite<RGBAImage> writer(nullptr);
        writer.Relock();
        writer.Unlock();
    }
    // Nothing was taken, so nothing was given back: an image's lock is free.
    Probe<QImage> image;
    KLSharedImageLockerForWrite<QImage> writer(nullptr);
    QVERIFY(!image.IsLocked());
}

void TestSharedImage::lockerUnlockAndRelock_data()
{
    QTest::addColumn<bool>("write");
    QTest::newRow("read") << false;
    QTest::newRow("write") << true;
}

void TestSharedImage::lockerUnlockAndRelock()
{
    QFETCH(bool, write);
    if (write)
        CheckLockerCycle<KLSharedImageLockerForWrite<QImage>>(true);
    else
        CheckLockerCycle<KLSharedImageLockerForRead<QImage>>(false);
}

void TestSharedImage::writerExcludesReaders()
{
    QImage source(1, 1, QImage::Format_ARGB32);
    source.fill(0xFF000000u);
    KLSharedImage<QImage> image(source);
    QSemaphore started;
    QSemaphore done;
    QRgb seen = 0;

    KLSharedImageLockerForWrite<QImage> writer(&image);
    QFuture<void> reader = QtConcurrent::run([&] {
        started.release();
        KLSharedImageLockerForRead<QImage> locker(&image);
        seen = image.pixel(0, 0);
        done.release();
    });
    started.acquire();
    // The reader waits for the writer, whose change it then sees.
    QVERIFY(!done.tryAcquire(1, 100));
    image.setPixel(0, 0, 0xFF112233u);
    writer.Unlock();
    reader.waitForFinished();
    QVERIFY(done.tryAcquire());
    QCOMPARE(seen, QRgb(0xFF112233u));
}

void TestSharedImage::readersShare()
{
    Probe<QImage> image(QImage(2, 2, QImage::Format_ARGB32));
    QSemaphore done;
    KLSharedImageLockerForRead<QImage> mine(&image);
    QFuture<void> reader = QtConcurrent::run([&] {
        KLSharedImageLockerForRead<QImage> locker(&image);
        done.release();
    });
    // A generous bound only so that a broken lock fails instead of hanging.
    QVERIFY(done.tryAcquire(1, 10000));
    reader.waitForFinished();
    QVERIFY(image.IsLocked());
    QVERIFY(!image.IsWriteLocked());
}

void TestSharedImage::qimageContentIsShared()
{
    QImage source(4, 4, QImage::Format_ARGB32);
    source.fill(0xFF204060u);
    Probe<QImage> shared(source);
    QCOMPARE(shared.constBits(), source.constBits());

    // Written, the shared image gets its own pixels and the source keeps its.
    shared.LockForWrite();
    shared.setPixel(1, 1, 0xFFFFFFFFu);
    QVERIFY(shared.constBits() != source.constBits());
    QCOMPARE(source.pixel(1, 1), QRgb(0xFF204060u));

    // A copy of a locked shared image has a lock of its own, free.
    Probe<QImage> copy(static_cast<const QImage&>(shared));
    shared.Unlock();
    QCOMPARE(copy.pixel(1, 1), QRgb(0xFFFFFFFFu));
    copy.LockForWrite();
    QVERIFY(!shared.IsLocked());
    copy.Unlock();
}

void TestSharedImage::tiledContentIsShared()
{
    RGBAImage source(300, 70);
    Probe<RGBAImage> shared(source);
    QCOMPARE(shared.GetSize(), QSize(300, 70));
    for (quint32 tx = 0; tx < source.GetTilesAcross(); ++tx)
        QCOMPARE(shared.GetTile(tx, 0)->constData(), source.GetTile(tx, 0)->constData());

    CMYKAImage cmyka(10, 65);
    KLSharedImage<CMYKAImage> sharedCmyka(cmyka);
    KLSharedImageLockerForWrite<CMYKAImage> writer(&sharedCmyka);
    QCOMPARE(sharedCmyka.GetTilesDown(), 2u);
    QVERIFY(!shared.IsLocked());
}

VARNEX_TEST_MAIN(TestSharedImage)
#include "tst_sharedimage.moc"
