/*
 * Pins down the memory layout of the pixel types, the conversions between half floats and other
 * channel types, and the helpers for gamma, clamping and rounding. Layout tests set channels and
 * compare raw bytes or the packed value, while conversion tests compare exact bit patterns, so
 * even a small change of rounding shows. The slots share no state and can run in any order.
 */
#include "KLPixelTypes.h"
#include "../src/KLScaleMath.h"

#include <QtTest/QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Returns the object's bytes in memory order, unused ones included, so the expected strings below
// hold for a little-endian machine.
template <typename Pixel>
QByteArray BytesOf(const Pixel& pixel)
{
    return QByteArray(reinterpret_cast<const char*>(&pixel), int(sizeof pixel));
}

// Zero, denormals, infinity and NaN come out wrong here, so pass only halves whose exponent field
// is 1 to 30.
float HalfBitsToFloat(quint16 bits)
{
    // Decodes normal halves only; enough to name the expected values below.
    const int exponent = (bits >> 10) & 0x1F;
    // For 0x5C04 the exponent field is 23 and the fraction 4, which gives (1 + 4/1024) * 2^8 =
    // 257.
    const float magnitude = std::ldexp(1.0f + float(bits & 0x3FF) / 1024.0f, exponent - 15);
    return (bits & 0x8000) ? -magnitude : magnitude;
}
} // namespace

class TestPixelTypes : public QObject
{
    Q_OBJECT
private slots:
    // Blue is the lowest byte of the packed value and alpha the highest; in memory the order is
    // therefore blue, green, red, alpha.
    void rgba32Channels()
    {
        const KLRGBA32i pixel(0xFF102030u);
        QCOMPARE(pixel.b, quint8(0x30));
        QCOMPARE(pixel.g, quint8(0x20));
        QCOMPARE(pixel.r, quint8(0x10));
        QCOMPARE(pixel.a, quint8(0xFF));
        QCOMPARE(BytesOf(pixel), QByteArray("\x30\x20\x10\xFF", 4));
        QCOMPARE(unsigned(pixel), 0xFF102030u);
        QVERIFY(!pixel == false);
        QVERIFY(!KLRGBA32i());
        QCOMPARE(KLRGBA32i().argb, 0u);
    }

    // The operators work on the packed value, so a mask can clear or set one channel: 0x00FFFFFF
    // clears alpha and 0xFF000000 fills it.
    void rgba32Operators()
    {
        KLRGBA32i pixel(0x80FFFFFFu);
        pixel &= 0x00FFFFFF;
        QCOMPARE(pixel.argb, 0x00FFFFFFu);
        QVERIFY(!(pixel != 0x00FFFFFF));
        QVERIFY(pixel == 0x00FFFFFF);
        pixel |= 0xFF000000;
        QVERIFY(pixel == 0xFFFFFFFF);
        QCOMPARE(pixel.a, quint8(0xFF));

        KLRGBA32i other;
        QVERIFY(other != pixel);
        other = pixel;
        QVERIFY(other == pixel);
        // Green is bits 8 to 15, so writing the channel has to show in the packed value.
        other.g = 0;
        QCOMPARE(other.argb, 0xFFFF00FFu);
        QVERIFY(other != pixel);
    }

    void eightByteLayouts()
    {
        KLCMYKA cmyka;
        QCOMPARE(cmyka.value, quint64(0));
        cmyka.y = 1;
        cmyka.m = 2;
        cmyka.c = 3;
        cmyka.k = 4;
        cmyka.a = 5;
        // The length is given because the string contains zero bytes, at which it would otherwise
        // end. The last three bytes belong to no channel and must stay 0.
        QCOMPARE(BytesOf(cmyka), QByteArray("\x01\x02\x03\x04\x05\x00\x00\x00", 8));

        KLHSLA hsla;
        // Hue takes two bytes, low byte first, so the other channels start at the third.
        hsla.h = 36000; // 0x8CA0
        hsla.s = 1;
        hsla.l = 2;
        hsla.a = 3;
        QCOMPARE(BytesOf(hsla), QByteArray("\xA0\x8C\x01\x02\x03\x00\x00\x00", 8));
        hsla.h = KLHSLA::NoHue;
        // The marker for no hue fills the whole field, so it cannot be mistaken for 36000.
        QCOMPARE(hsla.value & 0xFFFF, quint64(0xFFFF));

        KLRGBA64i wide;
        wide.b = 0x0102;
        wide.g = 0x0304;
        wide.r = 0x0506;
        wide.a = 0xFF00;
        QCOMPARE(wide.value, quint64(0xFF00050603040102ull));

        KLRGBA64f half;
        half.b = 0x5C04;
        half.a = 0x3C00;
        // Alpha is the top 16 bits and blue the lowest; green and red were not set and must be 0.
        QCOMPARE(half.value, quint64(0x3C0000000000'5C04ull));
        KLRGBA64f copy;
        copy = half;
        QCOMPARE(BytesOf(copy), BytesOf(half));
    }

    // Assignment has to carry over the full 16 bytes, including channels that were not set here.
    void sixteenByteCopies()
    {
        KLRGBA128f floats;
        floats.b = 1.5f;
        floats.a = -2.0f;
        KLRGBA128f floatCopy;
        floatCopy = floats;
        QCOMPARE(BytesOf(floatCopy), BytesOf(floats));

        KLRGBA128i ints;
        ints.r = 0xFFFFFFFFu;
        KLRGBA128i intCopy;
        intCopy = ints;
        QCOMPARE(BytesOf(intCopy), BytesOf(ints));
    }

    // Byte 255 is stored as the half 257, not as 1. The way back multiplies by about 0.99269 and
    // truncates: 257 gives 255.12 and so 255.
    void byteHalfKnownValues()
    {
        QCOMPARE(HalfFromByte(0), quint16(0));
        QCOMPARE(HalfFromByte(255), quint16(0x5C04));
        QCOMPARE(HalfBitsToFloat(0x5C04), 257.0f);
        QCOMPARE(ByteFromHalf(0x5C04), quint8(255));
        QCOMPARE(HalfBitsToFloat(HalfFromByte(3)), 3.021484375f);
        // 3.021484375 * 0.99268752 is about 2.9994, which truncates to 2; a byte does not always
        // survive the round trip.
        QCOMPARE(ByteFromHalf(HalfFromByte(3)), quint8(2));
    }

    // A byte may come back as itself or one lower, never higher.
    void byteHalfRoundTrip()
    {
        int lower = 0;
        for (int value = 0; value < 256; ++value) {
            const int back = ByteFromHalf(HalfFromByte(quint8(value)));
            QVERIFY2(back == value || back == value - 1, qPrintable(QString::number(value)));
            if (back != value)
                ++lower;
        }
        // Fixes the exact number of bytes that lose one, so a change in either conversion's
        // rounding is noticed even if each result stays within one.
        QCOMPARE(lower, 130);
        for (int kept : {0, 1, 2, 4, 8, 16, 128, 254, 255})
            QCOMPARE(int(ByteFromHalf(HalfFromByte(quint8(kept)))), kept);
    }

    // The result is not limited to 255: 297 is stored as 297 - 256 = 41. Infinity and NaN give 0.
    void byteFromHalfKeepsLowBits()
    {
        // 300.0 (0x5CB0) * 0.99268752 truncates to 297; its low byte is stored.
        QCOMPARE(ByteFromHalf(0x5CB0), quint8(297 & 0xFF));
        QCOMPARE(ByteFromHalf(0x7C00), quint8(0)); // infinity
        QCOMPARE(ByteFromHalf(0x7E00), quint8(0)); // NaN
    }

    // Unlike the byte conversion, these limit their result: infinity gives full scale, and
    // negative values and NaN give 0.
    void wideChannelsFullScale_data()
    {
        QTest::addColumn<quint16>("half");
        QTest::addColumn<quint16>("word");
        QTest::addColumn<quint32>("uint");
        QTest::newRow("zero") << quint16(0) << quint16(0) << 0u;
        QTest::newRow("full scale") << quint16(0x5C04) << quint16(0xFFFF) << 0xFFFFFFFFu;
        // An exact 257th of the 32-bit range would be 16711935; the expected 16719845 shows that
        // the scale is slightly larger than 1/257.
        QTest::newRow("one") << quint16(0x3C00) << quint16(255) << 16719845u;
        QTest::newRow("negative") << quint16(0xBC00) << quint16(0) << 0u;
        QTest::newRow("infinity") << quint16(0x7C00) << quint16(0xFFFF) << 0xFFFFFFFFu;
        QTest::newRow("NaN") << quint16(0x7E00) << quint16(0) << 0u;
    }
    void wideChannelsFullScale()
    {
        QFETCH(quint16, half);
        QFETCH(quint16, word);
        QFETCH(quint32, uint);
        QCOMPARE(WordFromHalf(half), word);
        QCOMPARE(UIntFromHalf(half), uint);
    }

    // Whatever the source type, its largest finite value becomes 0x5C04, which is 257. Floats keep
    // their sign, and infinity and NaN stay what they are instead of being limited.
    void toHalfScales()
    {
        QCOMPARE(HalfFromWord(0), quint16(0));
        QCOMPARE(HalfFromWord(0xFFFF), quint16(0x5C04));
        // 6093 scales to a tie between two halves: rounded up (0x4DF9), where
        // rounding to even would give 0x4DF8.
        QCOMPARE(HalfFromWord(6093), quint16(0x4DF9));
        QCOMPARE(HalfFromUInt(0), quint16(0));
        QCOMPARE(HalfFromUInt(0xFFFFFFFFu), quint16(0x5C04));
        QCOMPARE(HalfFromFloat(0.0f), quint16(0));
        // Negative zero loses its sign; the half for it would otherwise be 0x8000.
        QCOMPARE(HalfFromFloat(-0.0f), quint16(0));
        QCOMPARE(HalfFromFloat(3.4028235e38f), quint16(0x5C04));
        QCOMPARE(HalfFromFloat(-3.4028235e38f), quint16(0xDC04));
        QCOMPARE(HalfFromFloat(std::numeric_limits<float>::infinity()), quint16(0x7C00));
        const quint16 nan = HalfFromFloat(std::numeric_limits<float>::quiet_NaN());
        // A half is NaN when its exponent bits are all set and its fraction is not 0. The fraction
        // is not fixed further, as the exact NaN pattern does not matter.
        QCOMPARE(nan & 0x7C00, 0x7C00);
        QVERIFY(nan & 0x03FF);
        // A value far below the half range becomes a half denormal or zero
        // through the general conversion.
        QCOMPARE(HalfFromFloat(1.0f), quint16(0));
    }

    // A half has 11 significant bits, so the error allowed grows with the value: 1 for 1000, but
    // 65280 / 512 = 127 for 65280.
    void wordAndFloatRoundTrips()
    {
        for (quint16 word : {quint16(0), quint16(255), quint16(256), quint16(1000), quint16(65280)}) {
            const int back = WordFromHalf(HalfFromWord(word));
            QVERIFY2(std::abs(back - int(word)) <= qMax(1, int(word) / 512), qPrintable(QString::number(word)));
        }
        QCOMPARE(FloatFromHalf(0), 0.0f);
        QCOMPARE(FloatFromHalf(0x3C00), 1.3246825e36f);
        const float big = 1.0e37f;
        QVERIFY(std::abs(FloatFromHalf(HalfFromFloat(big)) - big) / big < 1.0e-3f);
    }

    // Input outside 0 to 1 is limited to codes 0 and 255, and NaN gives 0.
    void makeGamma_data()
    {
        QTest::addColumn<float>("linear");
        QTest::addColumn<int>("code");
        QTest::newRow("below range") << -0.5f << 0;
        QTest::newRow("above range") << 2.0f << 255;
        QTest::newRow("zero") << 0.0f << 0;
        // 0.003 * 12.92 * 255 is about 9.88, so code 10 shows that the result is rounded and not
        // truncated.
        QTest::newRow("linear branch") << 0.003f << 10;
        QTest::newRow("float at threshold takes power branch") << 0.0031308f << 10;
        QTest::newRow("half") << 0.5f << 188;
        QTest::newRow("one") << 1.0f << 255;
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0;
    }
    void makeGamma()
    {
        QFETCH(float, linear);
        QFETCH(int, code);
        QCOMPARE(int(MakeGamma(linear)), code);
    }

    // The value 0.04045 itself still belongs to the linear part, which divides by 12.92.
    void voltageToIntensity()
    {
        QCOMPARE(VoltageToIntensitySrgb(0.04045f), 0.04045f / 12.92f);
        QCOMPARE(VoltageToIntensitySrgb(1.0f), 1.0f);
        QCOMPARE(VoltageToIntensitySrgb(0.0f), 0.0f);
        // The exponent is the float 2.4 widened to double, which differs slightly from the double
        // 2.4 and could change the last bit.
        QCOMPARE(VoltageToIntensitySrgb(0.5f), float(std::pow((0.5 + 0.055) / 1.055, double(2.4f))));
        // Decoding then encoding gives the code value back.
        for (int code : {1, 10, 11, 100, 188, 254})
            QCOMPARE(int(MakeGamma(VoltageToIntensitySrgb(float(code) / 255.0f))), code);
    }

    void clamp_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("expected");
        QTest::newRow("above") << 5.0f << 1.0f;
        QTest::newRow("below") << -1.0f << 0.0f;
        QTest::newRow("inside") << 0.5f << 0.5f;
        QTest::newRow("at low") << 0.0f << 0.0f;
    }
    void clamp()
    {
        QFETCH(float, value);
        QFETCH(float, expected);
        QCOMPARE(Clamp(value, 0.0f, 1.0f), expected);
    }

    // NaN passes through instead of becoming a limit, so a caller that needs a number has to deal
    // with it separately.
    void clampKeepsNaN()
    {
        QVERIFY(std::isnan(Clamp(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f)));
    }

    // The step is 1 / scale. The rows fit this rule: multiply by scale, move away from zero by 0.5
    // / scale, drop the fraction and divide by scale. Only at scale 1 is that rounding to the
    // nearest step.
    void roundToStep_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("expected");
        QTest::newRow("unit step rounds half up") << 2.5 << 1.0 << 3.0;
        QTest::newRow("unit step rounds down") << 2.4 << 1.0 << 2.0;
        // 0.8 * 2 + 0.25 = 1.85 drops to 1 and gives 0.5, although 1.0 is nearer.
        QTest::newRow("scale 2 offset is a quarter") << 0.8 << 2.0 << 0.5;
        QTest::newRow("scale 2 up to next") << 0.9 << 2.0 << 1.0;
        QTest::newRow("scale 2 negative") << -0.9 << 2.0 << -1.0;
        // Negative values mirror positive ones: -1.4 - 0.25 = -1.65 drops to -1 and gives -0.5.
        QTest::newRow("scale 2 negative down") << -0.7 << 2.0 << -0.5;
        QTest::newRow("scale 4 offset is an eighth") << 1.2 << 4.0 << 1.0;
        QTest::newRow("scale 4 next step") << 1.25 << 4.0 << 1.25;
        // A scale below 1 makes the step larger than 1: 2.5 * 0.5 + 1 = 2.25 drops to 2 and gives
        // 4.
        QTest::newRow("scale one half step is two") << 2.5 << 0.5 << 4.0;
        QTest::newRow("zero") << 0.0 << 3.0 << 0.0;
    }
    void roundToStep()
    {
        QFETCH(double, a);
        QFETCH(double, scale);
        QFETCH(double, expected);
        QCOMPARE(RoundToStep(a, scale), expected);
    }
};

VARNEX_TEST_MAIN(TestPixelTypes)
#include "tst_pixeltypes.moc"
