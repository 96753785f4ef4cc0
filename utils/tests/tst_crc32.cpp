/*
 * Checks Utils::CRC32 against published check values, against its own chained calls and against a
 * bit-by-bit reference. The first argument is the CRC of the bytes before, with 0 for a fresh
 * start, and several tests rely on feeding one result into the next call.
 */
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
        // The split result must equal the "check string" row above, since both cover the digits 1
        // to 9.
        const unsigned first = Utils::CRC32(0, "1234", 4);
        QCOMPARE(Utils::CRC32(first, "56789", 5), 0xCBF43926u);
    }

    // The eight-byte steps give what one byte at a time gives, for every
    // length and start within a word and for chained calls.
    void matchesTheByteLoop()
    {
        auto byteLoop = [](unsigned seed, const QByteArray& bytes) {
            // The seed is inverted on entry and the result on exit, so a returned CRC passed back
            // as seed restores the register exactly and chaining works.
            quint32 crc = ~quint32(seed);
            for (char byte : bytes)
            {
                crc ^= quint8(byte);
                for (int k = 0; k < 8; ++k)
                    crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
            }
            return unsigned(~crc);
        };
        QByteArray buffer(300, Qt::Uninitialized);
        quint32 state = 12345u;
        for (char& byte : buffer)
        {
            // A fixed start value makes the bytes the same on each run; the top byte is taken
            // because the low bits of such a generator repeat quickly.
            state = state * 1664525u + 1013904223u;
            byte = char(state >> 24);
        }
        for (int start = 0; start < 8; ++start)
        {
            for (int length = 1; length < 70; ++length)
            {
                const QByteArray part = buffer.mid(start, length);
                QCOMPARE(Utils::CRC32(0, part.constData(), unsigned(length)), byteLoop(0, part));
                QCOMPARE(Utils::CRC32(0xDEADBEEFu, part.constData(), unsigned(length)), byteLoop(0xDEADBEEFu, part));
            }
        }
        // 13 is not a multiple of eight, so the second call goes on from the middle of a word; 13
        // + 287 covers all 300 bytes.
        const unsigned head = Utils::CRC32(0, buffer.constData(), 13);
        QCOMPARE(Utils::CRC32(head, buffer.constData() + 13, 287), byteLoop(0, buffer));
    }

    void emptyReturnsSeed()
    {
        // With no bytes the two inversions cancel out, and the null pointer must not be read.
        QCOMPARE(Utils::CRC32(0x12345678u, nullptr, 0), 0x12345678u);
    }
};

VARNEX_TEST_MAIN(TestCrc32)
#include "tst_crc32.moc"
