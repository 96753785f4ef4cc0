// The single-pixel blend functors against a plain model of their formulas,
// and the values worked out by hand.

#include "KLBlendFunctors.h"

#include <QtTest/QtTest>

#include <algorithm>

namespace
{

// One pixel as plain ints, so that the model's sums and differences can leave 0 to 255 without
// wrapping. The field order is the order of brace initialization throughout: blue, green, red,
// alpha.
struct Px
{
    int b, g, r, a;
};

// Blue is the lowest byte and alpha the highest; ToWord is the exact inverse for channels within 0
// to 255 and does no clamping.
Px FromWord(quint32 v) { return {int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}; }
quint32 ToWord(const Px& p) { return quint32(p.b) | quint32(p.g) << 8 | quint32(p.r) << 16 | quint32(p.a) << 24; }
// Limits only the top, which is enough for the blend formulas since their terms are not negative.
// The subtractions can go below 0 and use Clip.
int Cap(long long v) { return int(std::min(v, 255LL)); }
int Clip(int v) { return std::max(0, std::min(255, v)); }

// The trailing 0 or 1 is the template argument that Run passes to the functor. The values travel
// through the test tables as int and also seed the random generator, so reordering them changes
// the random pixels of a case.
enum Functor
{
    SourceOver0,
    SourceOver1,
    DestinationOver0,
    DestinationOver1,
    Source0,
    Source1,
    SourceAtop0,
    SourceAtop1,
    SourceAtopByMask,
    SourceByMask,
    SourceBySelection,
    SubtractDstBySrc,
    SubtractSrcByDst
};

// The formulas, one pixel at a time; param is the opacity or the offset.
Px Model(Functor f, const Px& s, Px d, int m, int param)
{
    // Applies a formula to the three colours and keeps the destination's alpha; the cases that
    // change alpha set it afterwards.
    const auto colours = [&](auto fn) { return Px{fn(s.b, d.b), fn(s.g, d.g), fn(s.r, d.r), d.a}; };
    switch (f) {
    case SourceOver0:
    case SourceOver1: {
        // Opacity counts in 256ths, so 256 leaves the source alpha as it is, and 128 turns 255
        // into 32640 >> 8 = 127.
        const long long a = (s.a * param) >> 8;
        const long long w = d.a * (255 - a);
        const long long t = (a * 255 + w) / 255;
        // The result alpha is 0 only if both the weighted source alpha and the destination alpha
        // are 0. Without this return the colour formula would divide by zero.
        if (t == 0)
            return {0, 0, 0, 0};
        const long long T = std::min(t, 255LL);
        Px out = colours([&](int sc, int dc) { return Cap((a * sc * 255 + dc * w) / (T * 255)); });
        if (f == SourceOver0)
            out.a = int(T);
        return out;
    }
    case DestinationOver0:
    case DestinationOver1: {
        const long long a = (s.a * param) >> 8;
        Px out = colours([&](int sc, int dc) {
            // The source colour is weighted by the destination's missing alpha but not by its own,
            // so the sum can pass 255. With both colours 200, destination alpha 0 and source alpha
            // 90 it gives 84000 / 255 = 329, which is capped to 255.
            return Cap((255 * (sc * (255 - d.a) + dc * (255 - a)) + dc * d.a * a) / 65025);
        });
        if (f == DestinationOver0)
            out.a = Cap((a * (255 - d.a) + 255 * d.a) / 255);
        return out;
    }
    case Source0: return s;
    case Source1: return {s.b, s.g, s.r, d.a};
    case SourceAtop1:
        return colours([&](int sc, int dc) { return Cap((dc * (255 - s.a) + sc * s.a) / 255); });
    case SourceAtop0:
        return colours([&](int sc, int dc) {
            // The same mix as SourceAtop1, scaled by the destination alpha as well: with alpha 255
            // the two agree, with alpha 0 the colours become 0.
            return Cap((sc * (long long)s.a * d.a + dc * (long long)(255 - s.a) * d.a) / 65025);
        });
    case SourceAtopByMask: {
        // The two alphas are combined and truncated to a whole number first, for example 200 * 128
        // / 255 = 100. Folding this into the colour division below would change the rounding.
        const int k = (s.a * m) / 255;
        return colours([&](int sc, int dc) { return Cap((sc * k + dc * (255 - k)) / 255); });
    }
    case SourceByMask:
    case SourceBySelection: {
        // One truncating division over the whole sum, so mask 0 gives exactly the destination and
        // 255 exactly the source. Alpha goes through the same mix.
        const auto mix = [m](int sc, int dc) { return (dc * 255 + (sc - dc) * m) / 255; };
        return {mix(s.b, d.b), mix(s.g, d.g), mix(s.r, d.r), mix(s.a, d.a)};
    }
    case SubtractDstBySrc: return colours([&](int sc, int dc) { return Clip(dc - sc + param); });
    case SubtractSrcByDst: return colours([&](int sc, int dc) { return Clip(sc - dc + param); });
    }
    // Each enumerator returns from its own case; this only covers a value outside the enumeration.
    return d;
}

// Calls the real functor for the case and changes d in place. The mask reaches only the three
// functors that take one, and param only those with an opacity or an offset.
void Run(Functor f, const KLRGBA32i& s, KLRGBA32i& d, const KLRGBA32i& mask, int param)
{
    switch (f) {
    case SourceOver0: KLBlend::KLSourceOver<0>{unsigned(param)}(s, d); break;
    case SourceOver1: KLBlend::KLSourceOver<1>{unsigned(param)}(s, d); break;
    case DestinationOver0: KLBlend::KLDestinationOver<0>{unsigned(param)}(s, d); break;
    case DestinationOver1: KLBlend::KLDestinationOver<1>{unsigned(param)}(s, d); break;
    case Source0: KLBlend::KLSource<0>()(s, d); break;
    case Source1: KLBlend::KLSource<1>()(s, d); break;
    case SourceAtop0: KLBlend::KLSourceAtop<0>()(s, d); break;
    case SourceAtop1: KLBlend::KLSourceAtop<1>()(s, d); break;
    case SourceAtopByMask: KLBlend::KLSourceAtopByMask()(s, d, mask); break;
    case SourceByMask: KLBlend::KLSourceByMask()(s, d, mask); break;
    case SourceBySelection: KLBlend::KLSourceBySelection()(s, d, mask); break;
    case SubtractDstBySrc: KLBlend::KLSubtractRGBDstBySrc{param}(s, d); break;
    case SubtractSrcByDst: KLBlend::KLSubtractRGBSrcByDst{param}(s, d); break;
    }
}

QString Describe(quint32 v) { return QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0')); }

quint32 Pack(int b, int g, int r, int a) { return ToWord({b, g, r, a}); }

} // namespace

class TestBlendFunctors : public QObject
{
    Q_OBJECT

private slots:
    void againstModel_data();
    void againstModel();
    void workedValues_data();
    void workedValues();
    void opacityIsClamped();
};

void TestBlendFunctors::againstModel_data()
{
    QTest::addColumn<int>("functor");
    QTest::addColumn<QList<int>>("params");
    // 256 is full strength. Opacity 1 is the low edge: 255 * 1 >> 8 is 0, so even an opaque source
    // loses its whole weight there.
    const QList<int> opacities = {0, 1, 128, 200, 256};
    // The offsets 300 and -40 push many results past 255 or below 0, so that both ends of the
    // clamping are used.
    const QList<int> offsets = {0, 128, -40, 300};
    // These functors take no parameter, and the single dummy value gives them one pass.
    const QList<int> none = {0};
    QTest::newRow("source over 0") << int(SourceOver0) << opacities;
    QTest::newRow("source over 1") << int(SourceOver1) << opacities;
    QTest::newRow("destination over 0") << int(DestinationOver0) << opacities;
    QTest::newRow("destination over 1") << int(DestinationOver1) << opacities;
    QTest::newRow("source 0") << int(Source0) << none;
    QTest::newRow("source 1") << int(Source1) << none;
    QTest::newRow("source atop 0") << int(SourceAtop0) << none;
    QTest::newRow("source atop 1") << int(SourceAtop1) << none;
    QTest::newRow("source atop by mask") << int(SourceAtopByMask) << none;
    QTest::newRow("source by mask") << int(SourceByMask) << none;
    QTest::newRow("source by selection") << int(SourceBySelection) << none;
    QTest::newRow("subtract dst by src") << int(SubtractDstBySrc) << offsets;
    QTest::newRow("subtract src by dst") << int(SubtractSrcByDst) << offsets;
}

// Edge channel values mixed with random ones, every parameter.
void TestBlendFunctors::againstModel()
{
    QFETCH(int, functor);
    QFETCH(QList<int>, params);
    // The fixed seed lets a failing pixel come up again in the next run, with a different sequence
    // for each functor.
    QRandomGenerator random(quint32(functor) + 5);
    const auto channel = [&random] {
        static const int edges[] = {0, 1, 127, 128, 254, 255};
        // About half of the channels come from the edge list, because purely random values would
        // seldom bring 0 or 255 together in several channels.
        return random.bounded(2) ? edges[random.bounded(6)] : int(random.bounded(256));
    };
    const auto pixel = [&] { return Pack(channel(), channel(), channel(), channel()); };
    for (int param : params) {
        for (int i = 0; i < 20000; ++i) {
            const KLRGBA32i s(pixel()), mask(pixel());
            // The functor overwrites d, so the starting value is kept for the model and for the
            // failure message.
            const KLRGBA32i before(pixel());
            KLRGBA32i d = before;
            Run(Functor(functor), s, d, mask, param);
            const quint32 expected = ToWord(Model(Functor(functor), FromWord(s), FromWord(before), mask.a, param));
            if (quint32(d) != expected)
                QFAIL(qPrintable(QStringLiteral("source %1 destination %2 mask %3 param %4 gives %5, expected %6")
                                     .arg(Describe(s), Describe(before), Describe(mask)).arg(param)
                                     .arg(Describe(d), Describe(expected))));
        }
    }
}

void TestBlendFunctors::workedValues_data()
{
    QTest::addColumn<int>("functor");
    QTest::addColumn<int>("param");
    QTest::addColumn<int>("mask");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("destination");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("over opaque replaces") << int(SourceOver0) << 256 << 0 << Pack(10, 20, 30, 255)
                                          << Pack(200, 100, 50, 77) << Pack(10, 20, 30, 255);
    QTest::newRow("over empty keeps visible") << int(SourceOver0) << 256 << 0 << Pack(10, 20, 30, 0)
                                              << Pack(200, 100, 50, 77) << Pack(200, 100, 50, 77);
    QTest::newRow("over empty zeroes empty") << int(SourceOver0) << 256 << 0 << Pack(10, 20, 30, 0)
                                             << Pack(200, 100, 50, 0) << Pack(0, 0, 0, 0);
    // Opacity 128 gives the source a weight of 127 and leaves 128 for the opaque destination. Blue
    // is 127, green 128, and red stays 100 because both sides have it.
    QTest::newRow("over half on opaque") << int(SourceOver0) << 128 << 0 << Pack(255, 0, 100, 255)
                                         << Pack(0, 255, 100, 255)
                                         << Pack(127 * 255 / 255, 128 * 255 / 255, (127 * 100 + 128 * 100) / 255, 255);
    // The empty destination contributes nothing, so the source colours arrive in full, while alpha
    // stays at the destination's 0.
    QTest::newRow("over kept alpha on empty") << int(SourceOver1) << 256 << 0 << Pack(10, 20, 30, 90)
                                              << Pack(200, 100, 50, 0) << Pack(10, 20, 30, 0);
    QTest::newRow("destination over onto nothing") << int(DestinationOver0) << 256 << 0 << Pack(10, 20, 30, 90)
                                                   << Pack(0, 0, 0, 0) << Pack(10, 20, 30, 90);
    QTest::newRow("destination over caps colours") << int(DestinationOver0) << 256 << 0 << Pack(200, 200, 200, 90)
                                                   << Pack(200, 200, 200, 0) << Pack(255, 255, 255, 90);
    // This row and the next show the difference between the two variants on a destination with
    // alpha 0: the first clears the colours, the second still takes over the opaque source's.
    QTest::newRow("atop weighted on empty") << int(SourceAtop0) << 0 << 0 << Pack(10, 20, 30, 200)
                                            << Pack(40, 50, 60, 0) << Pack(0, 0, 0, 0);
    QTest::newRow("atop unweighted on empty") << int(SourceAtop1) << 0 << 0 << Pack(255, 0, 255, 255)
                                              << Pack(40, 50, 60, 0) << Pack(255, 0, 255, 0);
    // Blue is 200 * 128 / 255 = 100, green is (200 * 255 - 200 * 128) / 255 = 99, and alpha rises
    // from 0 to 128.
    QTest::newRow("by mask half way") << int(SourceByMask) << 0 << 128 << Pack(200, 0, 100, 255)
                                      << Pack(0, 200, 100, 0) << Pack(100, 99, 100, 128);
    // Blue is 10 - 50 and stops at 0, green is 50 - 10 = 40, and the alpha 7 of the destination is
    // untouched.
    QTest::newRow("subtract clamps at 0") << int(SubtractDstBySrc) << 0 << 0 << Pack(50, 10, 10, 9)
                                          << Pack(10, 50, 10, 7) << Pack(0, 40, 0, 7);
    QTest::newRow("subtract offset 128") << int(SubtractDstBySrc) << 128 << 0 << Pack(50, 50, 50, 9)
                                         << Pack(50, 50, 50, 7) << Pack(128, 128, 128, 7);
}

void TestBlendFunctors::workedValues()
{
    QFETCH(int, functor);
    QFETCH(int, param);
    QFETCH(int, mask);
    QFETCH(quint32, source);
    QFETCH(quint32, destination);
    QFETCH(quint32, expected);
    KLRGBA32i d(destination);
    // The mask weight is read from the alpha channel, so it is placed in the top byte.
    Run(Functor(functor), KLRGBA32i(source), d, KLRGBA32i(quint32(mask) << 24), param);
    QCOMPARE(Describe(d), Describe(expected));
}

// An opacity above full strength acts as full strength instead of wrapping
// the unsigned arithmetic.
void TestBlendFunctors::opacityIsClamped()
{
    const KLRGBA32i s(Pack(10, 20, 30, 200));
    // Without a limit, opacity 1000 would turn the source alpha 200 into 200000 >> 8 = 781, and
    // 255 - 781 would wrap to a huge unsigned number.
    for (unsigned opacity : {257u, 1000u, 0xFFFFFFFFu}) {
        KLRGBA32i clamped(Pack(90, 80, 70, 60)), full(Pack(90, 80, 70, 60));
        KLBlend::KLSourceOver<0>{opacity}(s, clamped);
        KLBlend::KLSourceOver<0>{256}(s, full);
        QCOMPARE(quint32(clamped), quint32(full));

        // Here the opacity goes in through the setter, where the functor above took it at
        // construction, so both ways of setting it are covered. The default-constructed functor is
        // the full-strength reference.
        KLBlend::KLDestinationOver<0> over;
        over.SetOpacity(opacity);
        // Both pixels were overwritten by the first pair of calls and have to start equal again.
        clamped = Pack(90, 80, 70, 60);
        full = Pack(90, 80, 70, 60);
        over(s, clamped);
        KLBlend::KLDestinationOver<0>()(s, full);
        QCOMPARE(quint32(clamped), quint32(full));
    }
}

VARNEX_TEST_MAIN(TestBlendFunctors)
#include "tst_blendfunctors.moc"
