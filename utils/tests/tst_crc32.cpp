#include "Utils.h"

#include <QtTest/QtTest>

class TestCrc32 : public QObject
{
    Q_OBJECT
private slots:
    void knownValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<unsigned>("crc");
        QTest::newRow("check string") << QByteArray("123456789") << 0xCBF43926u;
        QTest::newRow("single a") << QByteArray("a") << 0xE8B7BE43u;
        QTest::newRow("fox") << QByteArray("The quick brown fox jumps over the lazy dog") << 0x414FA339u;
    }
    void knownValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(unsigned, crc);
        QCOMPARE(Utils::CRC32(0, bytes.constData(), unsigned(bytes.size())), crc);
    }

    void chainingEqualsWhole()
    {
        const unsigned first = Utils::CRC32(0, "1234", 4);
        QCOMPARE(Utils::CRC32(first, "56789", 5), 0xCBF43926u);
    }

    void emptyReturnsSeed()
    {
        QCOMPARE(Utils::CRC32(0x12345678u, nullptr, 0), 0x12345678u);
    }
};

VARNEX_TEST_MAIN(TestCrc32)
#include "tst_crc32.moc"
