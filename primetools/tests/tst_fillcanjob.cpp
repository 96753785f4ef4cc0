// The fill can's jobs called directly on documents of known pixels: which
// pixels a fill reaches for each seed, tolerance, "Contiguous" and "Ignore
// transparency"; seeds off the image and bad input giving the error code;
// and the selection read under its own lock, so that a writer of the
// selection holds the job back.
#include "DocumentFixture.h"
#include "FillCanTestSupport.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCryptographicHash>

#include <iterator>

namespace FillCanJobTest
{
using FillCanTest::FromRows;
using FillCanTest::HeldLock;
using FillCanTest::Image;

constexpr quint32 R = 0xFFFF0000u; // red
constexpr quint32 G = 0xFF808080u; // grey column
constexpr quint32 N = 0xFFF00000u; // near red: 15 off in red
constexpr quint32 T = 0x00000000u; // transparent
constexpr quint32 H = 0x80FF0000u; // red at half alpha
constexpr quint32 kBlue = 0xFF0000FFu;

// Red blocks split by a grey column, with a near-red, a transparent and a
// half-alpha pixel in them.
Image RegionFixture()
{
    return FromRows({{R, R, G, R, R, R}, //
                     {R, N, G, R, T, R},
                     {R, R, G, R, H, R},
                     {R, R, G, R, R, R}});
}

// The filled pixels of a result as rows of '#' (blue) and '.'.
QString FilledGrid(const FillJobResult& result, const QSize& size)
{
    QStringList rows;
    for (int y = 0; y < size.height(); ++y)
    {
        QString row;
        for (int x = 0; x < size.width(); ++x)
        {
            const QPoint local = QPoint(x, y) - result.redoGeometry.topLeft();
            const bool filled = result.redoGeometry.contains(QPoint(x, y))
                                && result.redoImage.GetColor(local.x(), local.y()).argb == kBlue;
            row += filled ? QLatin1Char('#') : QLatin1Char('.');
        }
        rows << row;
    }
    return rows.join(QLatin1Char('/'));
}

FillJobData BlueFill(KLDocumentInterface* document, const QPoint& seed)
{
    FillJobData data;
    data.document = document;
    data.layerIndex = 1;
    data.seed = seed;
    data.brush = QBrush(QColor::fromRgba(kBlue));
    return data;
}

// A 300 x 260 layer over three tile columns and three tile rows: four colour
// areas with wavy borders and a little noise, a transparent disc and a band
// of half alpha.
inline Image EarlierLayer()
{
    static const quint32 bases[4] = {0xFFC04020u, 0xFF30A050u, 0xFF2040D0u, 0xFFC0C0C0u};
    Image image(300u, 260u);
    for (int y = 0; y < 260; ++y)
    {
        for (int x = 0; x < 300; ++x)
        {
            const int area = ((x + (y * y) % 37) / 75 + (y + (x * 3) % 23) / 65) % 4;
            const quint32 hash = quint32(x) * 73856093u ^ quint32(y) * 19349663u;
            const int noise = int((hash >> 8) % 13u) - 6;
            const quint32 base = bases[area];
            quint32 pixel = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                pixel |= quint32(qBound(0, int((base >> shift) & 0xFFu) + noise, 255)) << shift;
            if ((x - 200) * (x - 200) + (y - 60) * (y - 60) < 30 * 30)
                pixel = 0u;
            else if (y >= 200 && y < 210)
                pixel = (pixel & 0x00FFFFFFu) | 0x80000000u;
            image.SetColor(x, y, KLRGBA32i(pixel));
        }
    }
    return image;
}

// A selection of falling alpha over the middle of the layer.
inline Image EarlierSelection()
{
    Image mask(180u, 150u);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 180; ++x)
            mask.SetColor(x, y, KLRGBA32i(quint32(255 - (x + y) * 255 / 330) << 24));
    return mask;
}

// The geometry and pixels of a job's result as one digest.
inline QByteArray EarlierDigest(const FillJobResult& result)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const QRect& rect : {result.undoGeometry, result.redoGeometry})
        hash.addData(QStringLiteral("%1,%2,%3,%4;").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toUtf8());
    for (const Image* image : {&result.undoImage, &result.redoImage})
    {
        for (int y = 0; y < image->GetHeight(); ++y)
        {
            for (int x = 0; x < image->GetWidth(); ++x)
            {
                const quint32 pixel = image->GetColor(x, y).argb;
                hash.addData(reinterpret_cast<const char*>(&pixel), sizeof pixel);
            }
        }
    }
    return hash.result().toHex();
}

struct EarlierCase
{
    const char* name;
    QPoint seed;
    int tolerance;
    bool contiguous;
    bool antialiasing;
    // "photo", "transparent" (a fully transparent layer) or "selection".
    const char* layer;
    // EarlierDigest of the result the job gave before its region search
    // and softening worked on whole rows on the pool.
    const char* digest;
};

const EarlierCase kEarlierCases[] = {
    {"contiguous, exact", {40, 40}, 0, true, false, "photo", "fe205c99147db304d421d950c5120fac"},
    {"contiguous, tolerance 32", {40, 40}, 32, true, false, "photo", "d77638e79ec2c3215b1ddf0024fb5a56"},
    {"contiguous, tolerance 32, antialiased", {40, 40}, 32, true, true, "photo", "2106113baaeef9c095c545e5d086024b"},
    {"contiguous, tolerance 12, antialiased", {150, 130}, 12, true, true, "photo", "868ecfd6b7fec424ff756619bb2c6541"},
    {"contiguous, tolerance 255", {150, 130}, 255, true, true, "photo", "10ade4b8b821ffbe962a28b752563a93"},
    {"every like pixel, tolerance 32", {40, 40}, 32, false, false, "photo", "7af750fd9aa795fdf2d6f00c7363c1a4"},
    {"every like pixel, tolerance 32, antialiased", {40, 40}, 32, false, true, "photo", "4d1e84bdd227150fbd6847eefc264f8d"},
    {"every like pixel, exact, antialiased", {150, 130}, 0, false, true, "photo", "e4cfe17f51cfcd4006b00e26abeadb53"},
    {"transparent disc, antialiased", {200, 60}, 20, true, true, "photo", "a8802f2fd87febb9b8093faa3107a5e2"},
    {"half alpha band, antialiased", {10, 205}, 20, true, true, "photo", "37829d297fab66ccfd5c290ecba9a07c"},
    {"last corner, antialiased", {299, 259}, 32, true, true, "photo", "bbdc0a247e6e17bbeb3425cbd19ec9cb"},
    {"first corner, every like pixel, antialiased", {0, 0}, 16, false, true, "photo", "4d1e84bdd227150fbd6847eefc264f8d"},
    {"left edge on a tile border, antialiased", {0, 128}, 32, true, true, "photo", "67467c6923fa76d0df8418639159c605"},
    {"transparent layer, contiguous, antialiased", {150, 130}, 32, true, true, "transparent", "801166431229e78d19adbb1e4e8effff"},
    {"transparent layer, every like pixel", {0, 259}, 0, false, false, "transparent", "06fa990dde8fddbfb3a8277930f74ef2"},
    {"inside a selection, contiguous, antialiased", {100, 100}, 32, true, true, "selection", "a7d93e29b173fd9a3b310e350fc7fa0d"},
    {"inside a selection, every like pixel", {100, 100}, 32, false, false, "selection", "2a62535a0064c6658e8eb1799191b5f6"},
    {"outside a selection, antialiased", {5, 5}, 32, true, true, "selection", "eae0a0619beb9ebf30f94746ec8b9f82"},
};

struct SelectionWriteLocker : KLDocumentSelectionLockerForWrite
{
    explicit SelectionWriteLocker(KLDocumentInterface* document)
        : KLDocumentSelectionLockerForWrite(document)
    {
    }
};
} // namespace FillCanJobTest

using FillCanJobTest::RegionFixture;
using FillCanJobTest::FilledGrid;
using FillCanJobTest::BlueFill;
using FillCanJobTest::SelectionWriteLocker;
using FillCanJobTest::EarlierCase;

class tst_FillCanJob : public QObject
{
    Q_OBJECT
private slots:
    void regions_data()
    {
        QTest::addColumn<QPoint>("seed");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<bool>("contiguous");
        QTest::addColumn<bool>("ignoreTransparency");
        QTest::addColumn<QString>("grid");

        const QString leftExact = QStringLiteral("##..../#...../##..../##....");
        QTest::newRow("exact, contiguous") << QPoint(0, 0) << 0 << true << false << leftExact;
        QTest::newRow("exact, every like pixel")
            << QPoint(0, 0) << 0 << false << false << QStringLiteral("##.###/#..#.#/##.#.#/##.###");
        QTest::newRow("near red joins, contiguous")
            << QPoint(1, 0) << 32 << true << false << QStringLiteral("##..../##..../##..../##....");
        QTest::newRow("near red joins, every like pixel")
            << QPoint(0, 3) << 32 << false << false << QStringLiteral("##.###/##.#.#/##.#.#/##.###");
        QTest::newRow("half alpha joins when transparency is ignored")
            << QPoint(0, 0) << 32 << false << true << QStringLiteral("##.###/##.#.#/##.###/##.###");
        QTest::newRow("half alpha only by itself") << QPoint(4, 2) << 0 << false << false
                                                   << QStringLiteral("....../....../....#./......");
        QTest::newRow("transparent seed, tolerance 0")
            << QPoint(4, 1) << 0 << true << false << QStringLiteral("....../....#./....../......");
        QTest::newRow("transparent seed ignores tolerance and alpha")
            << QPoint(4, 1) << 255 << false << true << QStringLiteral("....../....#./....../......");
        QTest::newRow("grey column") << QPoint(2, 3) << 0 << true << false
                                     << QStringLiteral("..#.../..#.../..#.../..#...");
        QTest::newRow("tolerance 255 contiguous takes the whole image")
            << QPoint(3, 0) << 255 << true << false << QStringLiteral("######/######/######/######");
        QTest::newRow("tolerance 255 takes every pixel")
            << QPoint(5, 3) << 255 << false << false << QStringLiteral("######/######/######/######");
        QTest::newRow("right block alone, contiguous")
            << QPoint(5, 0) << 0 << true << false << QStringLiteral("...###/...#.#/...#.#/...###");
    }

    void regions()
    {
        QFETCH(QPoint, seed);
        QFETCH(int, tolerance);
        QFETCH(bool, contiguous);
        QFETCH(bool, ignoreTransparency);
        QFETCH(QString, grid);

        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(6, 4));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), RegionFixture()));
        FillCanPrivate tool(nullptr);
        FillJobData data = BlueFill(document, seed);
        data.tolerance = tolerance;
        data.contiguous = contiguous;
        data.ignoreTransparency = ignoreTransparency;
        const FillJobResult result = tool.FillLayerJob(data);
        QCOMPARE(result.error, 0);
        QCOMPARE(result.isMask, false);
        QCOMPARE(result.layerIndex, 1);
        QCOMPARE(FilledGrid(result, QSize(6, 4)), grid);
        QCOMPARE(result.undoGeometry, QRect(0, 0, 6, 4));
        // The fill rectangle is the region's bounding rectangle; what the
        // fill leaves alone there is the layer's own pixels.
        for (int y = 0; y < result.redoGeometry.height(); ++y)
        {
            for (int x = 0; x < result.redoGeometry.width(); ++x)
            {
                const QPoint at = result.redoGeometry.topLeft() + QPoint(x, y);
                const quint32 now = result.redoImage.GetColor(x, y).argb;
                if (now != FillCanJobTest::kBlue)
                    QCOMPARE(now, RegionFixture().GetColor(at).argb);
                QCOMPARE(result.undoImage.GetColor(x, y).argb, RegionFixture().GetColor(at).argb);
            }
        }
    }

    // The region's bounding rectangle bounds the fill; the mask job marks
    // its result and compares the mask value alone.
    void boundsAndMaskSampling()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(6, 4));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), RegionFixture()));
        FillCanPrivate tool(nullptr);
        FillJobData data = BlueFill(document, QPoint(2, 1));
        data.tolerance = 0;
        const FillJobResult column = tool.FillLayerJob(data);
        QCOMPARE(column.redoGeometry, QRect(2, 0, 1, 4));
        QCOMPARE(column.redoImage.GetSize(), QSize(1, 4));
        QCOMPARE(column.undoImage.GetSize(), QSize(1, 4));

        // A mask whose values differ in colour but not in alpha is one region.
        QVERIFY(document->CreateMask(1, FillCanTest::FromRows({{0x40FF0000u, 0x4000FF00u, 0x400000FFu, 0x80000000u, 0x80000000u,
                                                   0x80000000u},
                                                  {0x40000000u, 0x40000000u, 0x40000000u, 0x80000000u, 0x80000000u,
                                                   0x80000000u},
                                                  {0x40000000u, 0x40000000u, 0x40000000u, 0x80000000u, 0x80000000u,
                                                   0x80000000u},
                                                  {0x40000000u, 0x40000000u, 0x40000000u, 0x80000000u, 0x80000000u,
                                                   0x80000000u}}),
                                     false));
        data.seed = QPoint(0, 0);
        data.contiguous = true;
        data.brush = QBrush(Qt::white);
        const FillJobResult mask = tool.FillMaskJob(data);
        QCOMPARE(mask.error, 0);
        QCOMPARE(mask.isMask, true);
        QCOMPARE(mask.redoGeometry, QRect(0, 0, 3, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(int(mask.redoImage.GetColor(x, y).a), 255);
    }

    void blendOutsideTheList_data()
    {
        QTest::addColumn<int>("blendIndex");
        QTest::newRow("13") << 13;
        QTest::newRow("-1") << -1;
    }

    // An index past the blend list composes as "Normal".
    void blendOutsideTheList()
    {
        QFETCH(int, blendIndex);

        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(6, 4));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), RegionFixture()));
        FillCanPrivate tool(nullptr);
        FillJobData data = BlueFill(document, QPoint(0, 0));
        data.brush = QBrush(QColor::fromRgba(0x8030A0F0u));
        data.tolerance = 255;
        data.blendIndex = 0;
        const FillJobResult normal = tool.FillLayerJob(data);
        data.blendIndex = blendIndex;
        const FillJobResult outside = tool.FillLayerJob(data);
        QCOMPARE(outside.error, 0);
        QCOMPARE(outside.redoGeometry, normal.redoGeometry);
        QCOMPARE(FillCanTest::PixelsOf(outside.redoImage), FillCanTest::PixelsOf(normal.redoImage));
        QVERIFY(FillCanTest::PixelsOf(normal.redoImage) != FillCanTest::PixelsOf(RegionFixture()));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("maskJob");

        for (bool maskJob : {false, true})
        {
            const char* job = maskJob ? "mask job" : "layer job";
            QTest::addRow("seed on the right edge, %s", job) << QStringLiteral("right edge") << maskJob;
            QTest::addRow("seed on the bottom edge, %s", job) << QStringLiteral("bottom edge") << maskJob;
            QTest::addRow("no document, %s", job) << QStringLiteral("no document") << maskJob;
            QTest::addRow("no such layer, %s", job) << QStringLiteral("no layer") << maskJob;
        }
    }

    // Each failure is error 1 with the standard exception logged, and the
    // result carries nothing to apply.
    void failures()
    {
        QFETCH(QString, what);
        QFETCH(bool, maskJob);

        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(6, 4));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), RegionFixture()));
        QVERIFY(document->CreateMask(1, FillCanTest::Plain(QSize(6, 4), 0xFF000000u), false));
        FillCanPrivate tool(nullptr);
        FillJobData data = BlueFill(document, QPoint(0, 0));
        if (what == QLatin1String("right edge"))
            data.seed = QPoint(6, 1);
        else if (what == QLatin1String("bottom edge"))
            data.seed = QPoint(1, 4);
        else if (what == QLatin1String("no document"))
            data.document = nullptr;
        else
            data.layerIndex = 7;
        const FillJobResult result = maskJob ? tool.FillMaskJob(data) : tool.FillLayerJob(data);
        QCOMPARE(result.error, 1);
        QCOMPARE(result.isMask, maskJob);
        QVERIFY(result.redoImage.IsEmpty());
        QVERIFY(result.redoGeometry.isNull());
    }

    void matchesEarlierResults_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(FillCanJobTest::kEarlierCases)); ++i)
            QTest::newRow(FillCanJobTest::kEarlierCases[i].name) << i;
    }

    // Settings of tolerance, "Contiguous" and "Antialiasing", seeds on the
    // image's edges and corners and on tile borders, a fully transparent
    // layer and a selection of falling alpha: the job's undo and redo
    // pixels and rectangles are those it gave before, bit for bit.
    void matchesEarlierResults()
    {
        QFETCH(int, row);
        const EarlierCase& earlier = FillCanJobTest::kEarlierCases[row];
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(300, 260));
        const bool transparent = QByteArray(earlier.layer) == "transparent";
        QVERIFY(document->AddLayer(QStringLiteral("Layer"),
                                   transparent ? FillCanJobTest::Image(300u, 260u) : FillCanJobTest::EarlierLayer()));
        if (QByteArray(earlier.layer) == "selection")
            FillCanTest::Select(document, FillCanJobTest::EarlierSelection(), QPoint(60, 50));
        FillCanPrivate tool(nullptr);
        FillJobData data = BlueFill(document, earlier.seed);
        data.brush = QBrush(QColor(20, 120, 220));
        data.opacity = 0.75;
        data.tolerance = earlier.tolerance;
        data.contiguous = earlier.contiguous;
        data.antialiasing = earlier.antialiasing;
        const FillJobResult result = tool.FillLayerJob(data);
        QCOMPARE(result.error, 0);
        QCOMPARE(FillCanJobTest::EarlierDigest(result), QByteArray(earlier.digest));
    }

    // The job copies the selection under the selection's read lock: a
    // writer holding it keeps the job from going on.
    void selectionWriterHoldsTheJob()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(6, 4));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), RegionFixture()));
        FillCanTest::Select(document, FillCanTest::Plain(QSize(2, 2), 0xFF000000u), QPoint(0, 0));
        FillCanPrivate tool(nullptr);
        FillJobData data = BlueFill(document, QPoint(0, 0));
        data.tolerance = 0;
        FillCanTest::HeldLock<SelectionWriteLocker> held(document);
        QFuture<FillJobResult> job = QtConcurrent::run(&tool, &FillCanPrivate::FillLayerJob, data);
        QTest::qWait(200);
        QVERIFY(!job.isFinished());
        held.Release();
        job.waitForFinished();
        const FillJobResult result = job.result();
        QCOMPARE(result.error, 0);
        QCOMPARE(result.redoGeometry, QRect(0, 0, 2, 2));
        QCOMPARE(FilledGrid(result, QSize(6, 4)), QStringLiteral("##..../#...../....../......"));
    }
};

VARNEX_TEST_MAIN(tst_FillCanJob)
#include "tst_fillcanjob.moc"
