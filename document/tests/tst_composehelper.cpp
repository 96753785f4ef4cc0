// Composing chosen layers into one image, the blend index table, and the
// default names of new layers and copies.

#include "DocumentFixture.h"
#include "KLComposeHelper.h"
#include "KLLayerNameHelper.h"

#include <QtTest/QtTest>

namespace
{
// Gives every layer the same small black picture, since the naming tests look only at names. An
// empty list yields a document without layers, which the "empty document" row relies on.
KLDocumentInterface* ComposeDocumentNamed(DocumentFixture& fixture, const QStringList& names)
{
    KLDocumentInterface* document = fixture.Create();
    document->SetSize(QSize(16, 16));
    for (const QString& name : names)
        document->AddLayer(name, DocumentFixture::Filled(QSize(4, 4), 0xFF000000u));
    return document;
}
} // namespace

// Qt Test runs a slot ending in _data first to fill the table of the slot with the same name,
// which then runs once per row. Each test builds its own document, so their order doesn't matter.
class tst_ComposeHelper : public QObject
{
    Q_OBJECT

private slots:
    void composesListedLayersInOrder();
    void emptyListGivesNullRectangle();
    void indexToMode_data();
    void indexToMode();
    void newLayerNames_data();
    void newLayerNames();
    void copyNames_data();
    void copyNames();
    void nullDocumentOrUnknownModeGivesEmptyName();
};

void tst_ComposeHelper::composesListedLayersInOrder()
{
    DocumentFixture fixture;
    KLDocumentInterface* document = fixture.Create();
    document->SetSize(QSize(100, 80));
    // Green covers 10 to 39 and blue 30 to 59 in both directions, so they overlap from 30 to 39,
    // where the order of the list shows.
    QVERIFY(document->AddLayer(QStringLiteral("Green"), DocumentFixture::Filled(QSize(30, 30), 0xFF00FF00u),
                               QPoint(10, 10), 0, 1.0, 1));
    QVERIFY(document->AddLayer(QStringLiteral("Blue"), DocumentFixture::Filled(QSize(30, 30), 0xFF0000FFu),
                               QPoint(30, 30), 0, 1.0, 2));
    QVERIFY(document->AddLayer(QStringLiteral("Hidden"), DocumentFixture::Filled(QSize(5, 5), 0xFFFFFFFFu),
                               QPoint(0, 0), 0, 1.0, 3));
    QVERIFY(document->SetVisible(3, false));

    KLDocumentInterface::Image image;
    // Blue first lies at the bottom, green over it.
    QRect rect = KLComposeHelper::ComposeLayers(image, {3, 2, 1}, document);
    // The bounds run from the hidden layer's corner at 0 to blue's last pixel at 59. A hidden
    // layer thus counts for the rectangle but paints nothing, as the 0 at (2, 2) shows.
    QCOMPARE(rect, QRect(QPoint(0, 0), QPoint(59, 59)));
    QCOMPARE(image.GetSize(), rect.size());
    QCOMPARE(quint32(image.GetColor(2, 2)), 0u);
    QCOMPARE(quint32(image.GetColor(35, 35)), 0xFF00FF00u);
    QCOMPARE(quint32(image.GetColor(45, 45)), 0xFF0000FFu);
    QCOMPARE(quint32(image.GetColor(15, 50)), 0u);
    // The other order puts blue on top.
    rect = KLComposeHelper::ComposeLayers(image, {1, 2}, document);
    // Image pixels count from the corner of the rectangle, so (25, 25) below is document pixel
    // (35, 35), inside the overlap.
    QCOMPARE(rect, QRect(QPoint(10, 10), QPoint(59, 59)));
    QCOMPARE(quint32(image.GetColor(25, 25)), 0xFF0000FFu);

    // A mask of 0 hides the green layer.
    QVERIFY(document->CreateMask(1, KLDocumentInterface::Image(30, 30), true));
    rect = KLComposeHelper::ComposeLayers(image, {2, 1}, document);
    // This is document pixel (15, 15), which green alone covers. The masked layer paints nothing
    // there but still sets the corner of the picture.
    QCOMPARE(quint32(image.GetColor(5, 5)), 0u);
    QCOMPARE(quint32(image.GetColor(35, 35)), 0xFF0000FFu);
}

void tst_ComposeHelper::emptyListGivesNullRectangle()
{
    DocumentFixture fixture;
    KLDocumentInterface* document = fixture.CreateWithLayers(QSize(10, 10), {0xFF112233u});
    // Starts at 5 by 5 so that a cleared image can be told from an untouched one.
    KLDocumentInterface::Image image(5, 5);
    QCOMPARE(KLComposeHelper::ComposeLayers(image, {}, document), QRect());
    QCOMPARE(image.GetSize(), QSize(0, 0));
}

void tst_ComposeHelper::indexToMode_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<uint>("mode");
    // Indices 0 to 12, 32 and 90 have entries of their own; 13, 77 and -1 have none and fall back
    // to 0.
    const QList<QPair<int, uint>> table = {{0, 0},   {1, 13},  {2, 14},  {3, 15},  {4, 22},   {5, 23},  {6, 17},
                                           {7, 16},  {8, 21},  {9, 20},  {10, 18}, {11, 19},  {12, 12}, {32, 8},
                                           {90, 90}, {77, 0},  {-1, 0},  {13, 0}};
    for (const auto& row : table)
        QTest::newRow(qPrintable(QString::number(row.first))) << row.first << row.second;
}

void tst_ComposeHelper::indexToMode()
{
    QFETCH(int, index);
    QFETCH(uint, mode);
    QCOMPARE(KLComposeHelper::IndexToMode(index), mode);
}

void tst_ComposeHelper::newLayerNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    // The highest number decides, not the first gap: after "Layer 3" comes 4, although 1 and 2 are
    // free.
    QTest::newRow("numbered") << QStringList{"Background", "Layer", "Layer 3"} << "Layer 4";
    QTest::newRow("only background") << QStringList{"Background"} << "Layer";
    QTest::newRow("plain layer") << QStringList{"Background", "Layer"} << "Layer 1";
    // The word must match in full and in case, so neither name takes a number and plain "Layer" is
    // still free.
    QTest::newRow("look-alikes") << QStringList{"Background", "Layers 2", "layer 5"} << "Layer";
    QTest::newRow("empty document") << QStringList{} << "Layer";
}

void tst_ComposeHelper::newLayerNames()
{
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    DocumentFixture fixture;
    KLDocumentInterface* document = ComposeDocumentNamed(fixture, names);
    QCOMPARE(KLLayerNameHelper::MakeDefaultName(document, KLLayerNameHelper::MakeNew, 1), expected);
}

void tst_ComposeHelper::copyNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<uint>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first copy") << QStringList{"Background"} << 1u << "Background copy";
    QTest::newRow("copy taken") << QStringList{"Background", "Background copy"} << 1u << "Background copy 1";
    // A copy's name gets no second "copy": its number goes from none to 1, or from 4 to 5, and on
    // to 6 if 5 is taken.
    QTest::newRow("copy of a copy") << QStringList{"Background copy"} << 1u << "Background copy 1";
    QTest::newRow("numbered copy") << QStringList{"Background copy 4"} << 1u << "Background copy 5";
    QTest::newRow("numbered copy taken") << QStringList{"Background copy 4", "Background copy 5"} << 1u
                                         << "Background copy 6";
    // No layer has index 9, so the name is built on "Layer" instead.
    QTest::newRow("beyond the count") << QStringList{"Background"} << 9u << "Layer copy 1";
}

void tst_ComposeHelper::copyNames()
{
    QFETCH(QStringList, names);
    QFETCH(uint, index);
    QFETCH(QString, expected);
    DocumentFixture fixture;
    KLDocumentInterface* document = ComposeDocumentNamed(fixture, names);
    QCOMPARE(KLLayerNameHelper::MakeDefaultName(document, KLLayerNameHelper::MakeCopy, index), expected);
}

void tst_ComposeHelper::nullDocumentOrUnknownModeGivesEmptyName()
{
    DocumentFixture fixture;
    KLDocumentInterface* document = ComposeDocumentNamed(fixture, {"Background"});
    QCOMPARE(KLLayerNameHelper::MakeDefaultName(nullptr, KLLayerNameHelper::MakeNew, 1), QString());
    // The cast makes a value that is neither MakeNew nor MakeCopy.
    QCOMPARE(KLLayerNameHelper::MakeDefaultName(document, KLLayerNameHelper::MakeMode(5), 1), QString());
}

VARNEX_TEST_MAIN(tst_ComposeHelper)
#include "tst_composehelper.moc"
