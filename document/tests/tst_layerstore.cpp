// Layers of every kind in the store: ids, kinds, copies, and the list changes.

#include "DocumentFixture.h"
#include "KLDocumentLockers.h"
#include "TestAdjustment.h"

#include <QtCore/QSet>

namespace
{
using Image = KLDocumentInterface::Image;

// Includes the composite at index 0, so comparing two lists also shows whether the composite kept
// its id and place.
QStringList Uids(const KLDocumentInterface* document)
{
    QStringList uids;
    for (uint index = 0; index < document->GetLayersCount(); ++index)
        uids << document->GetLayerUID(index);
    return uids;
}

// Starts at 1 to leave out the composite, which has a name of its own. The count includes the
// composite, so a document without layers gives an empty list.
QStringList Names(const KLDocumentInterface* document)
{
    QStringList names;
    for (uint index = 1; index < document->GetLayersCount(); ++index)
        names << document->GetLayerName(index);
    return names;
}

// The tile store block behind the first tile of a layer image.
const void* FirstTile(const KLDocumentInterface* document, uint index)
{
    // Compares by address, not by content: two layers with equal addresses share the tile. The
    // layer needs an image with at least one tile; an adjustment layer has none here.
    return document->GetLayerImage(index)->GetTile(0, 0)->constData();
}

// Every signal of the document that the list operations send, in order.
class SignalLog : public QObject
{
public:
    // Writes several signals into one list, so that their order relative to each other can be
    // checked, which separate spies would not show. Passing this object as the context ends the
    // connections when the log is destroyed.
    explicit SignalLog(KLDocumentInterface* document)
    {
        // The helper is copied into each slot below, so the slots stay valid after the constructor
        // has returned; what they share is the pointer to this object.
        auto log = [this](const QString& text) { entries << text; };
        connect(document, &KLDocumentInterface::LayerCreated, this,
                [log](uint i) { log(QStringLiteral("created %1").arg(i)); });
        connect(document, &KLDocumentInterface::LayerAboutDelete, this,
                [log](uint i) { log(QStringLiteral("about delete %1").arg(i)); });
        connect(document, &KLDocumentInterface::LayerDeleted, this,
                [log](uint i) { log(QStringLiteral("deleted %1").arg(i)); });
        connect(document, &KLDocumentInterface::LayerDuplicated, this,
                [log](uint i) { log(QStringLiteral("duplicated %1").arg(i)); });
        connect(document, &KLDocumentInterface::LayersSequenceChanged, this, [log](const QList<uint>& order) {
            QStringList parts;
            for (uint i : order)
                parts << QString::number(i);
            log(QStringLiteral("sequence %1").arg(parts.join(QLatin1Char(','))));
        });
    }

    // One text for each signal with the index it carried, oldest first, such as "created 1".
    QStringList entries;
};
} // namespace

// Checks the layer list: how layers of each kind are added, identified, copied, deleted and
// reordered. Ids are the fixed point, since an index changes with each insertion above it while
// the id stays with the layer. Index 0 is reserved for the composite, smaller indexes lie above
// larger ones, and refused calls must leave the list as it was. The data slots supply rows to the
// slots of the same name, which Qt Test runs once per row.
class TestLayerStore : public QObject
{
    Q_OBJECT

private slots:
    void layersOfEveryKindGetUniqueIds()
    {
        // Text and adjustment layer are both inserted at 1, so the order becomes adjustment, text,
        // raster.
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(300, 200), {0xFF0000FFu});
        QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 1));
        QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("Levels"), 1, &adjustment));
        QCOMPARE(document->GetLayersCount(), 4u);
        QCOMPARE(document->GetLayerType(1u), KLDocumentInterface::AdjustmentLayer);
        QCOMPARE(document->GetLayerType(2u), KLDocumentInterface::TextLayer);
        QCOMPARE(document->GetLayerType(3u), KLDocumentInterface::RasterLayer);
        // The composite, an index past the end and an unknown id all report a raster layer. The
        // type alone therefore does not prove that a layer exists.
        QCOMPARE(document->GetLayerType(0u), KLDocumentInterface::RasterLayer);
        QCOMPARE(document->GetLayerType(4u), KLDocumentInterface::RasterLayer);
        QCOMPARE(document->GetLayerType(QStringLiteral("{not a layer}")), KLDocumentInterface::RasterLayer);

        const QStringList uids = Uids(document);
        // A set drops duplicates, so equal sizes mean that all ids differ, the composite's
        // included.
        QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), uids.size());
        for (int index = 0; index < uids.size(); ++index)
        {
            // Parsing the id and printing it again must give the same text, which holds only for a
            // well-formed id in QUuid's own notation with braces.
            QVERIFY(QUuid(uids[index]).toString() == uids[index]);
            // The lookup by id is the inverse of the lookup by index, and it returns a signed
            // number because -1 stands for an unknown id.
            QCOMPARE(document->GetLayerIndex(uids[index]), index);
            QCOMPARE(document->GetLayerType(uids[index]), document->GetLayerType(uint(index)));
        }
        QCOMPARE(document->GetLayerIndex(QStringLiteral("{00000000-0000-0000-0000-000000000000}")), -1);
        // Index 4 is one past the last layer.
        QVERIFY(document->GetLayerUID(4).isEmpty());
    }

    void adjustmentLayersOwnASessionWithThePlane()
    {
        // Follows one adjustment session from the creation of its layer to the deletion.
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(300, 200), {0xFF0000FFu});
        QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("Levels"), 1, &adjustment));
        QString session;
        QVERIFY(document->GetAdjustmentUID(1, session));
        QVERIFY(!session.isEmpty());
        VNAdjustment* found = nullptr;
        QVERIFY(document->GetAdjustment(1, found));
        QCOMPARE(found, static_cast<VNAdjustment*>(&adjustment));
        const Image* plane = document->GetAdjustmentImage(1);
        QVERIFY(plane);
        // The plane is as large as the canvas, and the session points to this same image and not
        // to a copy.
        QCOMPARE(plane->GetSize(), QSize(300, 200));
        QCOMPARE(adjustment.sessions.value(session).image, plane);
        QCOMPARE(document->GetLayerOffset(1u), QRect(0, 0, 300, 200));

        // Cleared first, so the check below shows that the failed call on the raster layer left it
        // null.
        found = nullptr;
        QVERIFY(!document->GetAdjustment(2, found));
        QVERIFY(found == nullptr);
        QVERIFY(document->GetAdjustmentImage(2) == nullptr);

        QVERIFY(document->DeleteLayer(1));
        // Deleting the layer must end its session too; otherwise the adjustment would keep a
        // pointer to a plane that is gone.
        QVERIFY(adjustment.sessions.isEmpty());
    }

    void adjustmentWithoutTheLayerCapabilityHasNoSession()
    {
        // This adjustment does not get a session for its layer. The layer is created all the same,
        // but it holds neither adjustment nor session.
        TestAdjustment adjustment(1);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("Filter"), 1, &adjustment));
        // Preset to a real pointer, as the text below is to "x", so the checks prove that the
        // calls succeed and write an empty result.
        VNAdjustment* found = &adjustment;
        QVERIFY(document->GetAdjustment(1, found));
        QVERIFY(found == nullptr);
        QString session = QStringLiteral("x");
        QVERIFY(document->GetAdjustmentUID(1, session));
        QVERIFY(session.isEmpty());
        QVERIFY(adjustment.sessions.isEmpty());
    }

    void copiesGetNewIdsAndShareTilesUntilWritten()
    {
        // The source ends with the adjustment at 1, the text at 2, the blue layer at 3 and the
        // green one at 4; each gets a property that the copy must show.
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* source = fixture.CreateWithLayers(QSize(300, 200), {0xFF0000FFu, 0xFF00FF00u});
        QVERIFY(source->CreateTextLayer(QStringLiteral("Caption"), 1));
        source->SetLayerText(1, QStringLiteral("hello"));
        QVERIFY(source->CreateAdjustmentLayer(QStringLiteral("Curves"), 1, &adjustment));
        QString sourceSession;
        source->GetAdjustmentUID(1, sourceSession);
        // Stored in the session and not in the document, so copying the document has to carry it
        // over separately.
        adjustment.SetSessionData(sourceSession, "parameters");
        source->SetBlendingMode(3, 5);
        source->SetVisible(4, false);
        source->AddChannel(QStringLiteral("Alpha 1"), DocumentFixture::Filled(QSize(10, 10), 0x80000000u));

        KLDocumentInterface* copy = KLDocumentFactory::Instance()->Copy(source);
        QCOMPARE(copy->GetLayersCount(), source->GetLayersCount());
        QCOMPARE(Names(copy), Names(source));
        const QStringList sourceUids = Uids(source);
        // The two lists must have no id in common, not even for the composite; an id names one
        // layer of one document.
        for (const QString& uid : Uids(copy))
            QVERIFY(!sourceUids.contains(uid));
        QCOMPARE(copy->GetLayerName(0), QStringLiteral("cache layer"));
        QCOMPARE(copy->GetLayerType(1u), KLDocumentInterface::AdjustmentLayer);
        QCOMPARE(copy->GetLayerText(2), QStringLiteral("hello"));
        QCOMPARE(copy->GetBlendingMode(3), 5u);
        QVERIFY(!copy->GetVisible(4));
        QCOMPARE(copy->GetSize(), QSize(300, 200));
        QCOMPARE(copy->GetChannelsCount(), 1);
        QCOMPARE(copy->GetChannelName(0), QStringLiteral("Alpha 1"));

        QString copySession;
        QVERIFY(copy->GetAdjustmentUID(1, copySession));
        // A session of its own with the same data: later changes to one document's adjustment do
        // not reach the other.
        QVERIFY(copySession != sourceSession);
        QCOMPARE(adjustment.sessions.value(copySession).data, QByteArray("parameters"));
        // The new session must point to the copy's plane; one still pointing to the source's plane
        // would work on the wrong document.
        QCOMPARE(adjustment.sessions.value(copySession).image, static_cast<Image*>(copy->GetAdjustmentImage(1)));

        // Copying takes over the pixels by sharing the tiles, so the address is the same until one
        // side writes.
        QCOMPARE(FirstTile(copy, 3), FirstTile(source, 3));
        {
            // The write lock is held for this one change and released by the scope before the
            // images are read again.
            KLDocumentLayerLockerForWrite locker(copy, 3);
            copy->GetLayerImage(3)->SetColor(0, 0, KLRGBA32i(0xFFFFFFFFu));
        }
        // The write gave the copy a tile of its own. The source keeps its blue pixel, and the
        // copy's neighbouring pixel (1, 0) is still blue, because the old content was taken along.
        QVERIFY(FirstTile(copy, 3) != FirstTile(source, 3));
        QCOMPARE(source->GetLayerImage(3)->GetColor(0, 0), KLRGBA32i(0xFF0000FFu));
        QCOMPARE(copy->GetLayerImage(3)->GetColor(0, 0), KLRGBA32i(0xFFFFFFFFu));
        QCOMPARE(copy->GetLayerImage(3)->GetColor(1, 0), KLRGBA32i(0xFF0000FFu));
    }

    void appendingAndInsertingPlaceLayers()
    {
        // The list grows as A; A, B; C, A, B; C, A, B, D; and at last C, E, A, B, D. A call
        // without an index appends at the bottom, and one with an index inserts there.
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        SignalLog log(document);
        QVERIFY(document->AddLayer(QStringLiteral("A"), DocumentFixture::Filled(QSize(4, 4), 1)));
        QVERIFY(document->AddLayer(QStringLiteral("B"), DocumentFixture::Filled(QSize(4, 4), 2)));
        QVERIFY(document->CreateLayer(QStringLiteral("C"), 1));
        // Far past the end, so the layer is appended. The signal still carries the 99 that was
        // asked for, not the actual index 4, so a receiver cannot take it as the layer's place.
        QVERIFY(document->CreateLayer(QStringLiteral("D"), 99));
        QVERIFY(document->AddLayer(QStringLiteral("E"), Image(2, 2), QPoint(5, 6), 3, 0.5, 2));
        QCOMPARE(Names(document), QStringList({"C", "E", "A", "B", "D"}));
        QCOMPARE(log.entries, QStringList({"created 1", "created 2", "created 1", "created 99", "created 2"}));
        // E was given an offset, a blend mode and an opacity in one call, and all three must be
        // found at the index it was inserted at.
        QCOMPARE(document->GetLayerOffset(2u), QRect(5, 6, 2, 2));
        QCOMPARE(document->GetBlendingMode(2), 3u);
        QCOMPARE(document->GetOpacity(2), 0.5);
    }

    void convertedPicturesBecomeRasterLayers()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        QSignalSpy created(document, &KLDocumentInterface::LayerCreated);
        // A picture in another pixel format becomes an ordinary raster layer of the same size at
        // (0, 0).
        KLImage<KLCMYKA, 128, 64> cmyk(30, 20);
        QVERIFY(document->AddLayer(QStringLiteral("Print"), cmyk));
        QCOMPARE(created.takeFirst().at(0).toUInt(), 1u);
        QCOMPARE(document->GetLayersCount(), 2u);
        QCOMPARE(document->GetLayerType(1u), KLDocumentInterface::RasterLayer);
        QCOMPARE(document->GetLayerOffset(1u), QRect(0, 0, 30, 20));
        // These two formats are refused, and no signal is sent for them.
        QVERIFY(!document->AddLayer(QStringLiteral("Wide"), KLImage<KLRGBA128f, 128, 32>()));
        QVERIFY(!document->AddLayer(QStringLiteral("Wide"), KLImage<KLRGBA128i, 128, 32>()));
        QCOMPARE(created.count(), 0);
        Image picture(8, 8);
        picture.SetExif({VNEXIFElement(22, QStringLiteral("2024:05:01 10:00:00"))});
        QVERIFY(document->AddBackgroundLayer(picture));
        // The background goes to the end of the list, below the layer already there, under a fixed
        // name.
        QCOMPARE(document->GetLayerName(2), QStringLiteral("Background layer"));
        // The document takes over the file's metadata with the picture.
        QCOMPARE(document->GetExif().size(), 1);
        QCOMPARE(document->GetExif().first().GetValue(), QVariant(QStringLiteral("2024:05:01 10:00:00")));
    }

    void deletingAndDuplicating()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document =
            fixture.CreateWithLayers(QSize(8, 8), {0xFF000001u, 0xFF000002u, 0xFF000003u});
        // Taken before the deletion, since index 2 belongs to another layer afterwards.
        const QString deleted = document->GetLayerUID(2);
        SignalLog log(document);
        QVERIFY(document->DeleteLayer(2));
        QCOMPARE(document->GetLayerIndex(deleted), -1);
        // The announcement is sent before the index is checked, so "about delete 7" appears in the
        // log without a "deleted 7". A receiver must not take it as proof that the layer will go.
        QVERIFY(!document->DeleteLayer(7));
        // The copy takes the given index and the original moves down by one: Layer 3 was at 2 and
        // is now at 3.
        QVERIFY(document->DuplicateLayer(2, QStringLiteral("Copy")));
        QCOMPARE(log.entries, QStringList({"about delete 2", "deleted 2", "about delete 7", "duplicated 2"}));
        QCOMPARE(Names(document), QStringList({"Layer 1", "Copy", "Layer 3"}));
        QVERIFY(document->GetLayerUID(2) != document->GetLayerUID(3));
        // Within a document, too, a duplicate shares its tiles with the original.
        QCOMPARE(FirstTile(document, 2), FirstTile(document, 3));
        QVERIFY(document->CreateMask(3, Image(4, 4), false));
        // The duplicate at 3 must bring its own mask of the same type; the flag is preset to the
        // other value so that the read is proven.
        QVERIFY(document->DuplicateLayer(3, QStringLiteral("Masked copy")));
        bool maskType = true;
        QVERIFY(document->GetMaskType(3, maskType));
        QVERIFY(!maskType);
        QVERIFY(document->HasMask(3));
        // The composite cannot be duplicated. Four layers exist by now, so 5 is the first index
        // past the end.
        QVERIFY(!document->DuplicateLayer(0, QStringLiteral("Cache")));
        QVERIFY(!document->DuplicateLayer(5, QStringLiteral("Far")));
    }

    void duplicatedTextAndAdjustmentLayersTakeTheName()
    {
        // The second call uses index 3 because the first copy has moved the tone layer down from
        // 2.
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->CreateTextLayer(QStringLiteral("Title"), 1);
        document->SetLayerText(1, QStringLiteral("words"));
        document->CreateAdjustmentLayer(QStringLiteral("Tone"), 2, &adjustment);
        QString session;
        document->GetAdjustmentUID(2, session);
        adjustment.SetSessionData(session, "tone");
        QVERIFY(document->DuplicateLayer(1, QStringLiteral("Title copy")));
        QVERIFY(document->DuplicateLayer(3, QStringLiteral("Tone copy")));
        QCOMPARE(Names(document), QStringList({"Title copy", "Title", "Tone copy", "Tone"}));
        // The text belongs to the layer and is copied, while the name comes from the call.
        QCOMPARE(document->GetLayerText(1), QStringLiteral("words"));
        QString copySession;
        document->GetAdjustmentUID(3, copySession);
        // The duplicate gets a new session filled with the original's data, just as in a copied
        // document.
        QVERIFY(copySession != session);
        QCOMPARE(adjustment.sessions.value(copySession).data, QByteArray("tone"));
    }

    // A copy asked for without a name takes the default copy name, which
    // stays unique among the names already there.
    void duplicateWithoutNameTakesTheCopyName_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<uint>("index");
        QTest::addColumn<QStringList>("expected");
        // Index 2 is Ground; its copy is inserted above it.
        QTest::newRow("first copy") << QStringList{"Sky", "Ground"} << 2u
                                    << QStringList{"Sky", "Ground copy", "Ground"};
        // The copy of a copy gets a number and not a second "copy" in its name.
        QTest::newRow("copy of a copy") << QStringList{"Sky copy", "Sky"} << 1u
                                        << QStringList{"Sky copy 1", "Sky copy", "Sky"};
        // The plain name "Sky copy" belongs to another layer already, so the number makes the new
        // one unique.
        QTest::newRow("name taken") << QStringList{"Sky", "Sky copy"} << 1u
                                    << QStringList{"Sky copy 1", "Sky", "Sky copy"};
    }
    void duplicateWithoutNameTakesTheCopyName()
    {
        QFETCH(QStringList, names);
        QFETCH(uint, index);
        QFETCH(QStringList, expected);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        // Creating layer i at index i + 1 keeps the order of the row's names, since index 0 is the
        // composite.
        for (int i = 0; i < names.size(); ++i)
            document->CreateLayer(names.at(i), uint(i + 1));
        // The empty name is what asks for the default one.
        QVERIFY(document->DuplicateLayer(index, QString()));
        QCOMPARE(Names(document), expected);
    }

    void reordering_data()
    {
        // In the last column each entry is the old index of the layer that ends at that position,
        // so 0, 3, 1, 2, 4 means that layer 3 moved to the top below the composite.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<uint>("target");
        QTest::addColumn<QList<uint>>("list");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<uint>>("order");
        using L = QList<uint>;
        QTest::newRow("swap") << "sequence" << 0u << L{0, 2, 1, 3, 4} << true << L{0, 2, 1, 3, 4};
        // The order already in place counts as no change and is refused.
        QTest::newRow("identity") << "sequence" << 0u << L{0, 1, 2, 3, 4} << false << L{0, 1, 2, 3, 4};
        QTest::newRow("composite moved") << "sequence" << 0u << L{1, 0, 2, 3, 4} << false << L{0, 1, 2, 3, 4};
        QTest::newRow("too short") << "sequence" << 0u << L{0, 2, 1} << false << L{0, 1, 2, 3, 4};
        // The length is right but layer 1 is missing; a list must name each index once, or a layer
        // would be lost and another doubled.
        QTest::newRow("repeated entry") << "sequence" << 0u << L{0, 2, 2, 3, 4} << false << L{0, 1, 2, 3, 4};
        QTest::newRow("over") << "over" << 1u << L{3} << true << L{0, 3, 1, 2, 4};
        QTest::newRow("under") << "under" << 1u << L{3} << true << L{0, 1, 3, 2, 4};
        // Nothing goes above the composite, so the layer lands directly below it, at index 1.
        QTest::newRow("over target 0") << "over" << 0u << L{2} << true << L{0, 2, 1, 3, 4};
        // The moved layers keep the order they have in the document: 1 comes before 2 although the
        // list names 2 first.
        QTest::newRow("over block") << "over" << 4u << L{2, 1} << true << L{0, 3, 1, 2, 4};
        QTest::newRow("moving the composite") << "over" << 2u << L{0} << false << L{0, 1, 2, 3, 4};
        // Index 1 is in range, but naming it twice makes the whole move invalid.
        QTest::newRow("moved twice") << "under" << 4u << L{1, 1} << false << L{0, 1, 2, 3, 4};
        QTest::newRow("moved out of range") << "under" << 1u << L{9} << false << L{0, 1, 2, 3, 4};
    }

    void reordering()
    {
        QFETCH(QString, operation);
        QFETCH(uint, target);
        QFETCH(QList<uint>, list);
        QFETCH(bool, result);
        QFETCH(QList<uint>, order);
        // Each row starts from a new document with four layers, so no row sees the result of
        // another.
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(4, 4), {1, 2, 3, 4});
        // The ids before the move show afterwards which layer went where.
        const QStringList before = Uids(document);
        QSignalSpy sequence(document, &KLDocumentInterface::LayersSequenceChanged);
        bool done = false;
        if (operation == QLatin1String("sequence"))
            done = document->SetLayersSequence(list);
        else if (operation == QLatin1String("over"))
            done = document->MoveLayersOver(target, list);
        else
            done = document->MoveLayersUnder(target, list);
        QCOMPARE(done, result);
        // A refused call is silent, and an accepted one reports the whole new order once.
        QCOMPARE(sequence.count(), result ? 1 : 0);
        // The signal is read only when one is expected, since the spy is empty after a refusal.
        if (result)
            QCOMPARE(sequence.first().at(0).value<QList<uint>>(), order);
        QStringList expected;
        for (uint from : order)
            expected << before[int(from)];
        // Compares the real list and not just the reported order; for refused rows this proves
        // that nothing moved.
        QCOMPARE(Uids(document), expected);
    }

    void insertingAtTheCompositeIsRefused()
    {
        // Index 0 is closed to each way of adding a layer, and to deleting.
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(4, 4), {1});
        const QStringList before = Uids(document);
        SignalLog log(document);
        QVERIFY(!document->CreateLayer(QStringLiteral("Top"), 0));
        QVERIFY(!document->CreateTextLayer(QStringLiteral("Text"), 0));
        QVERIFY(!document->CreateAdjustmentLayer(QStringLiteral("Tone"), 0, &adjustment));
        QVERIFY(!document->AddLayer(QStringLiteral("Placed"), Image(4, 4), QPoint(), 0, 1.0, 0));
        QVERIFY(!document->DeleteLayer(0));
        // The four refused insertions leave no trace. The refused deletion still sends its
        // announcement, with no "deleted" after it.
        QCOMPARE(log.entries, QStringList({"about delete 0"}));
        QCOMPARE(Uids(document), before);
        // The refused adjustment layer must not leave a session behind, because no layer would
        // exist to end it.
        QVERIFY(adjustment.sessions.isEmpty());
        QCOMPARE(document->GetLayerName(0), QStringLiteral("cache layer"));
    }
};

VARNEX_TEST_MAIN(TestLayerStore)
#include "tst_layerstore.moc"
