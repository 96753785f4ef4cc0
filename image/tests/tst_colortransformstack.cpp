/*
 * Checks a stack of colour transforms and a transform that turns alpha into opaque grey. Small
 * test transforms are pushed on the stack: one logs its calls, two do simple arithmetic on 32-bit
 * words, and one blocks its caller. The tests then apply the stack or its inverse and compare the
 * log, the pixels, the tile addresses or the count of destroyed objects. Forward calls must go
 * from the bottom entry to the top and inverse calls from the top to the bottom. The later tests
 * use the grey transform directly, without a stack.
 */
#include "KLColorTransformStack.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTCGrayscaleFromRGBA32iAlpha.h"
#include "KLTileManager.h"
#include "TileGrid.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QtTest>

#include <functional>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

// Writes "name+" for every forward call and "name-" for every inverse call, of
// whichever form, and counts its destruction.
class Recorder : public KLColorTransformBase
{
public:
    // Neither the log nor the counter is owned, and both must outlive their use here. The counter
    // may be null, in which case destruction goes unnoticed.
    Recorder(const QString& name, QStringList* log, int* deaths = nullptr)
        : m_name(name)
        , m_log(log)
        , m_deaths(deaths)
    {
    }
    ~Recorder() override
    {
        if (m_deaths)
            ++*m_deaths;
    }

    // The argument is ignored in all these overloads, so values, runs and images pass through
    // unchanged and only the order of the calls is seen.
    void operator()(void*, unsigned) const override { Forward(); }
    void operator()(RGBAImage&) const override { Forward(); }
    void operator()(QImage&) const override { Forward(); }
    void operator()(KLHSLA&) const override { Forward(); }
    void operator()(KLRGBA128f&) const override { Forward(); }
    void operator()(KLRGBA128i&) const override { Forward(); }
    void operator()(KLRGBA64f&) const override { Forward(); }
    void operator()(KLRGBA64i&) const override { Forward(); }
    void operator()(KLRGBA32i&) const override { Forward(); }
    void Invert(void*, unsigned) const override { Backward(); }
    void Invert(RGBAImage&) const override { Backward(); }
    void Invert(QImage&) const override { Backward(); }
    void Invert(KLRGBA128f&) const override { Backward(); }
    void Invert(KLRGBA128i&) const override { Backward(); }
    void Invert(KLRGBA64f&) const override { Backward(); }
    void Invert(KLRGBA64i&) const override { Backward(); }
    void Invert(KLRGBA32i&) const override { Backward(); }

private:
    // The log is reached through a pointer, so these const methods can append to it. There is no
    // lock, so a recorder belongs on one thread.
    void Forward() const { *m_log << m_name + QLatin1Char('+'); }
    void Backward() const { *m_log << m_name + QLatin1Char('-'); }

    QString m_name;
    QStringList* m_log;
    int* m_deaths;
};

// A transformation of 32-bit words, in the forms that a view's transformation
// offers: runs, QImages and single KLRGBA32i pixels.
class WordTransform : public KLColorTransformBase
{
public:
    using KLColorTransformBase::Invert;
    using KLColorTransformBase::operator();

    // Declaring these overloads would hide the base's other forms; the using lines above keep
    // those callable.
    void operator()(void* pixels, unsigned length) const override { Run(pixels, length, true); }
    void Invert(void* pixels, unsigned length) const override { Run(pixels, length, false); }
    void operator()(QImage& image) const override { Lines(image, true); }
    void Invert(QImage& image) const override { Lines(image, false); }
    void operator()(KLRGBA32i& pixel) const override { pixel.argb = Forward(pixel.argb); }
    void Invert(KLRGBA32i& pixel) const override { pixel.argb = Backward(pixel.argb); }

protected:
    // A derived class gives the rule for one word, and the run, image and pixel forms all go
    // through it. Backward must undo Forward for any word, because the tests compare a round trip
    // with the original.
    virtual quint32 Forward(quint32 word) const = 0;
    virtual quint32 Backward(quint32 word) const = 0;

private:
    void Run(void* pixels, unsigned length, bool forward) const
    {
        quint32* words = static_cast<quint32*>(pixels);
        // The length is in bytes. The division drops an incomplete word at the end, which then
        // stays as it was.
        for (unsigned i = 0; i < length / 4; ++i)
            words[i] = forward ? Forward(words[i]) : Backward(words[i]);
    }
    void Lines(QImage& image, bool forward) const
    {
        // Goes line by line and passes width * 4 bytes, so the image must have 32 bits per pixel.
        for (int y = 0; y < image.height(); ++y)
            Run(image.scanLine(y), unsigned(image.width()) * 4, forward);
    }
};

// Red + 10 (modulo 256); with SwapRedBlue the order of application shows.
class AddToRed : public WordTransform
{
protected:
    // The second mask cuts off the carry that a red overflow would send into alpha. For 0x04FE0201
    // the sum is 0x05080201; only its red byte 08 is kept, which gives 0x04080201. Backward drops
    // the borrow in the same way and returns to 0x04FE0201.
    quint32 Forward(quint32 word) const override { return (word & 0xFF00FFFFu) | ((word + 0x000A0000u) & 0x00FF0000u); }
    quint32 Backward(quint32 word) const override { return (word & 0xFF00FFFFu) | ((word - 0x000A0000u) & 0x00FF0000u); }
};

class SwapRedBlue : public WordTransform
{
protected:
    quint32 Forward(quint32 word) const override
    {
        // Alpha and green stay, red moves down and blue moves up: 0x04030201 becomes 0x04010203.
        return (word & 0xFF00FF00u) | ((word >> 16) & 0xFFu) | ((word & 0xFFu) << 16);
    }
    // Swapping twice restores the word, so the inverse is the same operation.
    quint32 Backward(quint32 word) const override { return Forward(word); }
};

// The expected result of AddToRed (bottom) then SwapRedBlue (top), written out.
quint32 AddThenSwap(quint32 word)
{
    const quint32 b = word & 0xFF;
    const quint32 r = (word >> 16) & 0xFF;
    return (word & 0xFF00FF00u) | ((r + 10) & 0xFF) | (b << 16);
}

// Holds the caller inside an application until released.
class Gate : public KLColorTransformBase
{
public:
    // The semaphores belong to the test and must outlive the application that waits on them.
    Gate(QSemaphore* entered, QSemaphore* proceed)
        : m_entered(entered)
        , m_proceed(proceed)
    {
    }
    using KLColorTransformBase::Invert;
    using KLColorTransformBase::operator();
    void operator()(void*, unsigned) const override {}
    void Invert(void*, unsigned) const override {}
    void operator()(KLRGBA32i&) const override
    {
        // Reports the entry first and only then waits. In the other order the test would wait for
        // the entry while this call waits for the test, and neither could go on.
        m_entered->release();
        m_proceed->acquire();
    }

private:
    QSemaphore* m_entered;
    QSemaphore* m_proceed;
};

// Names the overload that ApplyForm is to call. The values serve as data column entries in
// appliesInOrder.
enum Form
{
    Run,
    Tiled,
    Image,
    HSLA,
    RGBA128f,
    RGBA128i,
    RGBA64f,
    RGBA64i,
    RGBA32i
};

// Applies the stack (or its inverse) to one value of the form.
void ApplyForm(const KLColorTransformBase& transform, Form form, bool invert)
{
    // The type of the value selects the overload, so one lambda serves all forms that take a
    // single argument. The run form needs a pointer and a length and is written out separately.
    auto apply = [&](auto& value) {
        if (invert)
            transform.Invert(value);
        else
            transform(value);
    };
    switch (form)
    {
    case Run:
    {
        // As words is an array and not a pointer, sizeof gives the full 12 bytes, which is three
        // pixels.
        quint32 words[3] = {};
        if (invert)
            transform.Invert(words, sizeof(words));
        else
            transform(words, sizeof(words));
        break;
    }
    case Tiled:
    {
        // One pixel needs a single tile, so each transform is logged once, as in the other forms.
        RGBAImage image(1, 1);
        apply(image);
        break;
    }
    case Image:
    {
        // The pixels are left unset; the caller looks only at the log, and the recorders do not
        // read them.
        QImage image(2, 2, QImage::Format_ARGB32);
        apply(image);
        break;
    }
    case HSLA:
    {
        // There is no inverse of a hue-based pixel.
        KLHSLA pixel;
        // For the inverse nothing is called, so the log stays empty and the data row expects an
        // empty list.
        if (!invert)
            transform(pixel);
        break;
    }
    case RGBA128f:
    {
        KLRGBA128f pixel;
        apply(pixel);
        break;
    }
    case RGBA128i:
    {
        KLRGBA128i pixel;
        apply(pixel);
        break;
    }
    case RGBA64f:
    {
        KLRGBA64f pixel;
        apply(pixel);
        break;
    }
    case RGBA64i:
    {
        KLRGBA64i pixel;
        apply(pixel);
        break;
    }
    case RGBA32i:
    {
        KLRGBA32i pixel;
        apply(pixel);
        break;
    }
    }
}

// Numbers the pixels row by row and multiplies, wrapping modulo 2^32. Pixel 0 is 0 and pixel 1 is
// 0x9E3779B1, so alpha varies along with the colours.
QImage PatternQImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
    {
        quint32* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = quint32(y * width + x) * 2654435761u;
    }
    return image;
}
} // namespace

// Lets the enum travel through a test data column and QFETCH. The declaration has to stand outside
// the namespace and before the first use as a column type.
Q_DECLARE_METATYPE(Form)
Q_DECLARE_METATYPE(QImage::Format)

class TestColorTransformStack : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void appliesInOrder_data();
    void appliesInOrder();
    void tilesSeeAllTransformsInTurn();
    void inverseUndoesEveryForm();
    void sharedTilesStayWithTheCopy();
    void emptyStack();
    void ownership();
    void pushWaitsForApplication();

    void greyFromAlphaPixel();
    void greyFromAlphaRun();
    void greyFromAlphaIgnoresOtherForms();
    void greyFromAlphaTiled();
    void greyFromAlphaQImage_data();
    void greyFromAlphaQImage();
};

void TestColorTransformStack::init()
{
    KLTileManager::InitInstance(true);
}

void TestColorTransformStack::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestColorTransformStack::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

void TestColorTransformStack::appliesInOrder_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QStringList>("inverse");
    // The inverse must begin with the transform that was applied last, so B comes before A.
    const QStringList backward{"B-", "A-"};
    QTest::newRow("run") << Run << backward;
    QTest::newRow("tiled image") << Tiled << backward;
    QTest::newRow("QImage") << Image << backward;
    QTest::newRow("KLHSLA") << HSLA << QStringList();
    QTest::newRow("KLRGBA128f") << RGBA128f << backward;
    QTest::newRow("KLRGBA128i") << RGBA128i << backward;
    QTest::newRow("KLRGBA64f") << RGBA64f << backward;
    QTest::newRow("KLRGBA64i") << RGBA64i << backward;
    QTest::newRow("KLRGBA32i") << RGBA32i << backward;
}

void TestColorTransformStack::appliesInOrder()
{
    QFETCH(Form, form);
    QFETCH(QStringList, inverse);
    QStringList log;
    KLColorTransformStack stack;
    stack.Push(new Recorder("A", &log));
    // A null entry between the two must be skipped in both directions, without a crash and without
    // a trace in the log.
    stack.Push(nullptr);
    stack.Push(new Recorder("B", &log));

    ApplyForm(stack, form, false);
    QCOMPARE(log, (QStringList{"A+", "B+"}));
    // Without this the inverse calls would be compared together with the forward ones.
    log.clear();
    ApplyForm(stack, form, true);
    QCOMPARE(log, inverse);
}

void TestColorTransformStack::tilesSeeAllTransformsInTurn()
{
    // 3 x 2 tiles: each tile goes through A and B before the next is taken.
    QStringList log;
    KLColorTransformStack stack;
    stack.Push(new Recorder("A", &log));
    stack.Push(new Recorder("B", &log));
    // 300 / 128 rounds up to 3 tiles across and 200 / 128 to 2 down, hence six passes. A stack
    // that took the whole image through A and then through B would log six A+ before the first B+.
    RGBAImage image(300, 200);

    stack(image);
    QStringList expected;
    for (int tile = 0; tile < 6; ++tile)
        expected << "A+" << "B+";
    QCOMPARE(log, expected);

    log.clear();
    stack.Invert(image);
    expected.clear();
    for (int tile = 0; tile < 6; ++tile)
        expected << "B-" << "A-";
    QCOMPARE(log, expected);
}

void TestColorTransformStack::inverseUndoesEveryForm()
{
    KLColorTransformStack stack;
    stack.Push(new AddToRed);
    stack.Push(new SwapRedBlue);

    // One pixel: blue 1, green 2, red 3, alpha 4 becomes blue 13, red 1; the
    // other order would give red 11, blue 3.
    KLRGBA32i pixel(0x04030201u);
    stack(pixel);
    QCOMPARE(pixel.argb, 0x0401020Du);
    stack.Invert(pixel);
    QCOMPARE(pixel.argb, 0x04030201u);

    // A run, a QImage and a tiled image of 300 x 200 (edge tiles included, as
    // whole tiles are transformed) agree with the pixel form.
    QVector<quint32> run{0x00000000u, 0xFFFFFFFFu, 0x80F6407Fu, 0x12345678u};
    const QVector<quint32> runBefore = run;
    stack(run.data(), unsigned(run.size() * 4));
    for (int i = 0; i < run.size(); ++i)
        QCOMPARE(run[i], AddThenSwap(runBefore[i]));
    stack.Invert(run.data(), unsigned(run.size() * 4));
    QCOMPARE(run, runBefore);

    const QImage qimageBefore = PatternQImage(37, 5);
    QImage qimage = qimageBefore;
    stack(qimage);
    for (int y = 0; y < qimage.height(); ++y)
    {
        for (int x = 0; x < qimage.width(); ++x)
            QCOMPARE(quint32(qimage.pixel(x, y)), AddThenSwap(qimageBefore.pixel(x, y)));
    }
    stack.Invert(qimage);
    QCOMPARE(qimage, qimageBefore);

    RGBAImage image(300, 200);
    // The grid covers the tiles in full, including the pixels outside 300 x 200, and the loop
    // below checks those as well.
    const QVector<quint32> gridBefore = TileGrid::Pattern(image);
    TileGrid::Write(image, gridBefore);
    stack(image);
    const QVector<quint32> grid = TileGrid::Read(image);
    for (int i = 0; i < grid.size(); ++i)
        QCOMPARE(grid[i], AddThenSwap(gridBefore[i]));
    stack.Invert(image);
    QCOMPARE(TileGrid::Read(image), gridBefore);
}

void TestColorTransformStack::sharedTilesStayWithTheCopy()
{
    KLColorTransformStack stack;
    stack.Push(new AddToRed);
    RGBAImage image(200, 130);
    const QVector<quint32> gridBefore = TileGrid::Pattern(image);
    TileGrid::Write(image, gridBefore);
    // The copy is made after the pattern is written and shares its tiles with the image. The stack
    // must therefore detach a tile before it writes to it.
    const RGBAImage copy(image);

    stack(image);
    QCOMPARE(TileGrid::Read(copy), gridBefore);
    // Makes sure that the stack did something; otherwise the unchanged copy would prove nothing.
    QVERIFY(TileGrid::Read(image) != gridBefore);
    // 200 x 130 takes 2 x 2 tiles. All four must have new addresses, so no tile is still shared
    // after the change.
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
            QVERIFY(image.GetTile(tx, ty)->constData() != copy.GetTile(tx, ty)->constData());
    }
}

void TestColorTransformStack::emptyStack()
{
    KLColorTransformStack stack;
    QVERIFY(stack.isEmpty());
    // An empty stack answers with null for both Top and Pop, so a caller may ask without checking
    // first.
    QVERIFY(stack.Top() == nullptr);
    QVERIFY(stack.Pop() == nullptr);

    KLRGBA32i pixel(0x80402010u);
    stack(pixel);
    stack.Invert(pixel);
    QCOMPARE(pixel.argb, 0x80402010u);

    quint32 run[2] = {1u, 0xFFFFFFFFu};
    stack(run, sizeof(run));
    QCOMPARE(run[0], 1u);
    QCOMPARE(run[1], 0xFFFFFFFFu);

    const QImage qimageBefore = PatternQImage(3, 3);
    QImage qimage = qimageBefore;
    stack(qimage);
    QCOMPARE(qimage, qimageBefore);

    // The image is 130 wide and therefore reaches into a second tile, so more than one tile is
    // checked with no transform to apply.
    RGBAImage image(130, 1);
    const QVector<quint32> gridBefore = TileGrid::Pattern(image);
    TileGrid::Write(image, gridBefore);
    stack(image);
    QCOMPARE(TileGrid::Read(image), gridBefore);
}

void TestColorTransformStack::ownership()
{
    QStringList log;
    int deaths = 0;
    Recorder* popped = new Recorder("popped", &log, &deaths);
    Recorder* bottom = new Recorder("bottom", &log, &deaths);
    Recorder* top = new Recorder("top", &log, &deaths);
    {
        // The inner scope ends the life of the stack before the counter is read. The recorders are
        // made outside it because the popped one must live on.
        KLColorTransformStack stack;
        stack.Push(bottom);
        stack.Push(nullptr);
        stack.Push(top);
        stack.Push(popped);
        QVERIFY(stack.Top() == popped);
        // Pop returns the pointer and gives up ownership with it. The destructor of the stack must
        // not delete that object again.
        QVERIFY(stack.Pop() == popped);
        QVERIFY(stack.Top() == top);
        QVERIFY(!stack.isEmpty());
    }
    // The two still on the stack went with it; the popped one is the caller's.
    QCOMPARE(deaths, 2);
    delete popped;
    QCOMPARE(deaths, 3);

    // This recorder is a local variable, so the stack may not delete it.
    Recorder member("member", &log, &deaths);
    {
        KLColorTransformStack stack;
        stack.Push(&member);
        stack.Push(nullptr);
        // PopAll drops the entries without deleting them. It has to come before the scope ends,
        // because the stack deletes whatever it still holds when it is destroyed.
        stack.PopAll();
        QVERIFY(stack.isEmpty());
        QVERIFY(stack.Top() == nullptr);
    }
    // Still three: member is alive here and is destroyed only when the function returns.
    QCOMPARE(deaths, 3);
}

void TestColorTransformStack::pushWaitsForApplication()
{
    QSemaphore entered;
    QSemaphore proceed;
    QSemaphore pushed;
    KLColorTransformStack stack;
    stack.Push(new Gate(&entered, &proceed));

    // Runs on a pool thread, because the gate blocks whoever applies the stack, and this thread
    // must stay free to open it.
    QFuture<void> applying = QtConcurrent::run([&] {
        KLRGBA32i pixel;
        stack(pixel);
    });
    // Waits until the application is inside the gate, so the push below surely starts while the
    // stack is in use.
    entered.acquire();
    QFuture<void> pushing = QtConcurrent::run([&] {
        stack.Push(nullptr);
        pushed.release();
    });
    // The application holds the stack: the push cannot get through meanwhile.
    QVERIFY(!pushed.tryAcquire(1, 100));
    proceed.release();
    // Both tasks use the semaphores and the stack by reference, so they have to end before those
    // locals are destroyed.
    applying.waitForFinished();
    pushing.waitForFinished();
    QVERIFY(pushed.tryAcquire());
    // The null that was pushed is now on top. Top alone cannot tell this from an empty stack, so
    // isEmpty is asked too.
    QVERIFY(stack.Top() == nullptr);
    QVERIFY(!stack.isEmpty());
}

void TestColorTransformStack::greyFromAlphaPixel()
{
    const KLTCGrayscaleFromRGBA32iAlpha grey;
    // Blue 10, green 20, red 30, alpha 200.
    unsigned int word = 0xC81E140Au;
    // A plain unsigned int is converted: alpha 0xC8 is copied to the three colours, and alpha
    // itself becomes 0xFF. The old colours have no influence, so a transparent white below turns
    // into opaque black.
    grey(word);
    QCOMPARE(word, 0xFFC8C8C8u);
    unsigned int transparent = 0x00FFFFFFu;
    grey(transparent);
    QCOMPARE(transparent, 0xFF000000u);
}

void TestColorTransformStack::greyFromAlphaRun()
{
    const KLTCGrayscaleFromRGBA32iAlpha grey;
    // Six bytes: one pixel, and two bytes that are left.
    quint8 bytes[8] = {10, 20, 30, 200, 1, 2, 3, 4};
    // The length of 6 covers one whole pixel, as 6 / 4 is 1. Bytes 4 and 5 lie within the length
    // but form no pixel, and bytes 6 and 7 lie beyond it.
    grey(bytes, 6);
    const quint8 expected[8] = {200, 200, 200, 255, 1, 2, 3, 4};
    QVERIFY(std::equal(bytes, bytes + 8, expected));

    // A null pointer is ignored even with a length of 16. Invert does nothing, since the colours
    // that were replaced cannot be brought back.
    grey(nullptr, 16);
    grey.Invert(bytes, 8);
    QVERIFY(std::equal(bytes, bytes + 8, expected));
}

void TestColorTransformStack::greyFromAlphaIgnoresOtherForms()
{
    const KLTCGrayscaleFromRGBA32iAlpha grey;
    KLRGBA32i pixel(0xC81E140Au);
    // The same word as in greyFromAlphaPixel, but as a KLRGBA32i it is left alone. The type of the
    // argument decides whether a conversion takes place.
    grey(pixel);
    grey.Invert(pixel);
    QCOMPARE(pixel.argb, 0xC81E140Au);
    KLRGBA64i wide;
    wide.value = 0x0102030405060708ull;
    grey(wide);
    QCOMPARE(wide.value, 0x0102030405060708ull);
}

void TestColorTransformStack::greyFromAlphaTiled()
{
    // The whole tiles change, the pixels beyond 300 x 200 too; a copy that
    // shared the tiles keeps its pixels.
    RGBAImage image(300, 200);
    const QVector<quint32> gridBefore = TileGrid::Pattern(image);
    TileGrid::Write(image, gridBefore);
    const RGBAImage copy(image);

    KLTCGrayscaleFromRGBA32iAlpha()(image);
    const QVector<quint32> grid = TileGrid::Read(image);
    // Multiplying the alpha byte by 0x010101 repeats it in the three colour bytes: 0xC8 gives
    // 0xC8C8C8.
    for (int i = 0; i < grid.size(); ++i)
        QCOMPARE(grid[i], 0xFF000000u | (gridBefore[i] >> 24) * 0x010101u);
    QCOMPARE(TileGrid::Read(copy), gridBefore);
}

// The second column tells whether the format is converted. The three formats with 32 bits per
// pixel are; the 8-bit and 24-bit ones must come back unchanged.
void TestColorTransformStack::greyFromAlphaQImage_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("converted");
    QTest::newRow("ARGB32") << QImage::Format_ARGB32 << true;
    QTest::newRow("RGB32") << QImage::Format_RGB32 << true;
    QTest::newRow("ARGB32 premultiplied") << QImage::Format_ARGB32_Premultiplied << true;
    QTest::newRow("Grayscale8 is left") << QImage::Format_Grayscale8 << false;
    QTest::newRow("RGB888 is left") << QImage::Format_RGB888 << false;
}

void TestColorTransformStack::greyFromAlphaQImage()
{
    QFETCH(QImage::Format, format);
    QFETCH(bool, converted);
    // Scan lines of 37 pixels are padded to whole words in the narrow formats.
    const QImage before = PatternQImage(37, 4).convertToFormat(format);
    QImage image = before;
    KLTCGrayscaleFromRGBA32iAlpha()(image);
    QCOMPARE(image.format(), format);
    if (!converted)
    {
        QCOMPARE(image, before);
        // The loop below reads lines as 32-bit words, which would be wrong for the narrower
        // formats.
        return;
    }
    for (int y = 0; y < image.height(); ++y)
    {
        const quint32* was = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const quint32* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        // Alpha is the top byte in all three formats that get here, and with alpha 0xFF the result
        // is also valid as premultiplied colour.
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(line[x], 0xFF000000u | (was[x] >> 24) * 0x010101u);
    }
}

VARNEX_TEST_MAIN(TestColorTransformStack)
#include "tst_colortransformstack.moc"
