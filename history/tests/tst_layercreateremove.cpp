// The layer create and remove commands on factory documents through a real
// undo stack that writes their data out before every undo and redo: a raster
// layer created among five, text layer settings, layers of every kind
// removed and rebuilt exactly (pixels, masks, locks, text settings,
// adjustment parameters, the composite), the panel's selection, and the
// checks every step makes before it acts.

#include "CommandStreamFixture.h"
#include "LayerCommandFixture.h"
#include "LayerCreateCommand.h"
#include "LayerCreateCommandData.h"
#include "LayerMaskCreateCommand.h"
#include "LayerMaskCreateCommandData.h"
#include "LayerMaskRemoveCommand.h"
#include "LayerMaskRemoveCommandData.h"
#include "LayerRemoveCommand.h"
#include "LayerRemoveCommandData.h"
#include "VNAdjustmentManager.h"

#include "TestAdjustment.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QTemporaryDir>
#include <QtGui/QStandardItemModel>

namespace
{
using CreateRemoveImage = LayerSnapshot::Image;

// Five raster layers of 80 x 60, each of its own colour, named L1 to L5.
KLDocumentInterface* CreateRemoveFive()
{
    // The factory hands out a raw pointer that no test here deletes.
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->SetSize(QSize(80, 60));
    // The largest product, 5 * 0x283C50 = 0xC92D90, still fits in 24 bits, so it never spills into
    // the alpha byte and all five layers stay opaque.
    for (int i = 1; i <= 5; ++i)
        document->AddLayer(QStringLiteral("L%1").arg(i),
                           HistoryFixture::Filled(QSize(80, 60), 0xFF000000u | quint32(i * 0x283C50)));
    return document;
}

// Names start at index 1 because the layer count includes index 0: a document with five layers
// reports a count of 6.
QStringList CreateRemoveNames(KLDocumentInterface* document)
{
    QStringList names;
    for (uint index = 1; index < document->GetLayersCount(); ++index)
        names << document->GetLayerName(index);
    return names;
}

// One layer of every kind, each with properties of its own:
// 1 raster with a disabled mask, 2 text, 3 hidden raster with a linked
// mask, 4 adjustment with a mask and parameters, 5 background.
KLDocumentInterface* CreateRemoveMixed(VNAdjustment* adjustment)
{
    const QSize size(200, 150);
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->SetSize(size);
    document->AddLayer(QStringLiteral("Top"), HistoryFixture::Pattern(QSize(120, 90), 1));
    // Offsets are moved off the origin and sizes kept smaller than the canvas for this layer and
    // its mask, so that a rebuild which loses a position or takes the canvas size is noticed.
    document->TranslateLayer(1, QPoint(10, 5));
    document->CreateMask(1, HistoryFixture::Pattern(QSize(70, 40), 2), true);
    document->SetMaskOffset(1, QPoint(12, 7));
    // Disabled, blended and partly transparent: each of these differs from a plain layer, so a
    // property that the rebuild forgets shows as a difference.
    document->SetMaskEnabled(1, false);
    document->SetBlendingMode(1, 3);
    document->SetOpacity(1, 0.75);

    document->CreateTextLayer(QStringLiteral("Words"), 2);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(21);
    font.setBold(true);
    document->SetLayerText(2, QStringLiteral("Undo me"));
    document->SetLayerFont(2, font);
    document->SetLayerBrush(2, QBrush(QColor(200, 10, 60), Qt::SolidPattern));
    // Here and below the text values are unlike the defaults that the textLayer test pins, such as
    // style 0, bend 0.0 and horizontal orientation flag false. A setting missing from the record
    // would otherwise come back right by chance.
    document->SetTextLayerOffset(2, QPoint(4, 6));
    document->SetTextLayerStyle(2, 2);
    document->SetTextLayerOrientation(2, true);
    document->SetTextLayerBend(2, 0.3);
    document->SetTextLayerHDistortion(2, -0.2);
    document->SetTextLayerVDistortion(2, 0.1);
    QMatrix4x4 turn;
    turn.rotate(15, 0, 0, 1);
    document->SetTextLayerTransformation(2, turn);
    // The pixels are a test pattern and not a drawing of the text, so a rebuild has to restore the
    // stored image; drawing the text anew would not match.
    document->SetLayerImage(2, HistoryFixture::Pattern(QSize(90, 30), 3));
    document->TranslateLayer(2, QPoint(30, 40));
    // Layer 4 gets 0x5 instead, so lock flags given back to the wrong layer are seen.
    document->SetLockFlags(2, 0x3);

    document->AddLayer(QStringLiteral("Middle"), HistoryFixture::Pattern(size, 4));
    document->CreateMask(3, HistoryFixture::Pattern(size, 5), false);
    document->SetMaskLinked(3, true);
    document->SetVisible(3, false);

    document->CreateAdjustmentLayer(QStringLiteral("Levels"), 4, adjustment);
    // The adjustment keeps its parameters per session. The document names the session of layer 4,
    // and the bytes are stored under that name, so the rebuilt layer must carry them too.
    QString session;
    document->GetAdjustmentUID(4, session);
    adjustment->SetSessionData(session, QByteArray("gamma 1.4"));
    document->CreateMask(4, HistoryFixture::Pattern(QSize(50, 50), 6), true);
    document->SetMaskOffset(4, QPoint(20, 30));
    document->SetBlendingMode(4, 1);
    document->SetOpacity(4, 0.5);
    document->SetLockFlags(4, 0x5);

    document->AddLayer(QStringLiteral("Background"), HistoryFixture::Filled(size, 0xFF405060));
    return document;
}

// Fits commands whose constructor takes a document and a flag; the mask create command needs a
// third argument and is therefore built by hand in the checks test. The raw pointers pass on from
// here: the data to the command, the command to the caller, who pushes it.
template <class Command>
Command* CreateRemoveCommand(KLDocumentInterface* document, KeloCommandData* data)
{
    auto* command = new Command(document, true);
    command->setText(QStringLiteral("Layers"));
    command->SetCommandData(data);
    return command;
}

// No image is set, so the created layer is empty: it has a position but a size of 0 x 0. The
// selection model may be null, and the tests that do not look at the panel leave it so.
LayerCreateCommandData* CreateRemoveRasterData(uint index, QItemSelectionModel* selection = nullptr)
{
    auto* data = new LayerCreateCommandData(selection, LayerCreateCommandData::RasterLayer, -1);
    data->SetLayerId(index);
    data->SetLayerName(QStringLiteral("New"));
    data->SetBlendMode(5);
    data->SetOpacity(0.5);
    data->SetLayerPos(QPoint(7, 9));
    return data;
}

QList<int> CreateRemoveSelectedRows(const QItemSelectionModel& selection)
{
    QList<int> rows;
    for (const QModelIndex& index : selection.selectedIndexes())
        rows << index.row();
    // Qt gives the selected indexes in no fixed order, so they are sorted before a comparison with
    // a list.
    std::sort(rows.begin(), rows.end());
    return rows;
}
} // namespace

class TestLayerCreateRemove : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Call this after the fixture is made: locals go in reverse order, so the stack and the
    // commands it holds are then destroyed before the fixture.
    std::unique_ptr<KeloUndoStack> NewStack()
    {
        auto stack = std::make_unique<KeloUndoStack>(nullptr);
        stack->setTemporaryFolder(QDir(m_dir.path()));
        return stack;
    }

private slots:
    void createRasterAmongFive()
    {
        LayerCommandFixture fixture;
        KLDocumentInterface* document = CreateRemoveFive();
        const QList<LayerSnapshot> before = LayerCommandFixture::TakeAll(document);
        const int state = document->GetDocumentState();
        auto stack = NewStack();
        // The pointer is kept to look into the data later; the command holds them from the next
        // line on, so it may be used only while the stack keeps that command.
        LayerCreateCommandData* data = CreateRemoveRasterData(3);
        stack->push(CreateRemoveCommand<LayerCreateCommand>(document, data));
        // Round 0 checks what the push did and round 1 what the first redo did, each followed by
        // an undo.
        for (int round = 0; round < 2; ++round)
        {
            // Index 3 means the place the new layer has afterwards: it stands between L2 and L3,
            // and the old layers from 3 on move down by one.
            QCOMPARE(CreateRemoveNames(document),
                     (QStringList{"L1", "L2", "New", "L3", "L4", "L5"}));
            QCOMPARE(document->GetLayerType(3), KLDocumentInterface::RasterLayer);
            QCOMPARE(document->GetLayerOffset(3), QRect(7, 9, 0, 0));
            QCOMPARE(document->GetBlendingMode(3), 5u);
            // The opacity is waited for with the event loop running, while the other properties
            // are compared at once; it need not have its final value right after the step.
            QTRY_COMPARE(document->GetOpacity(3), 0.5);
            QCOMPARE(document->GetDocumentState(), state + 1);
            // The getter fails once the data block has been released, which serves as the sign
            // that the values are no longer in memory. The undo that follows then has to read them
            // back, and the same check before the redo does this for the other direction.
            QVERIFY(LayerCommandFixture::OnDisk([&] {
                unsigned int index = 0;
                return !data->GetLayerId(index);
            }));
            stack->undo();
            QCOMPARE(document->GetDocumentState(), state);
            QCOMPARE(LayerCommandFixture::Differences(LayerCommandFixture::TakeAll(document), before), QString());
            QVERIFY(LayerCommandFixture::OnDisk([&] {
                unsigned int index = 0;
                return !data->GetLayerId(index);
            }));
            stack->redo();
        }
    }

    void textLayer_data()
    {
        QTest::addColumn<bool>("settings");
        // In this row only index, name, blend mode and opacity are set, so the test pins what a
        // text layer gets when nothing else is given.
        QTest::newRow("defaults") << false;
        QTest::newRow("settings") << true;
    }

    void textLayer()
    {
        QFETCH(bool, settings);
        LayerCommandFixture fixture;
        KLDocumentInterface* document = CreateRemoveFive();
        auto* data = new LayerCreateCommandData(nullptr, LayerCreateCommandData::TextLayer, -1);
        // Index 1 puts the caption in front of L1, which moves to index 2 and must be back at 1
        // after the undo.
        data->SetLayerId(1);
        data->SetLayerName(QStringLiteral("Caption"));
        data->SetBlendMode(0);
        data->SetOpacity(1.0);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSize(30);
        const CreateRemoveImage image = HistoryFixture::Pattern(QSize(64, 20), 8);
        if (settings)
        {
            data->SetText(QStringLiteral("Caption text"));
            data->SetTextFont(font);
            data->SetTextColor(QColor(1, 2, 3));
            data->SetTextStyle(4);
            data->SetTextOrientation(true);
            data->SetTextBend(0.5);
            data->SetTextHDistortion(0.25);
            data->SetTextVDistortion(-0.25);
            // Zero is the value that differs here: a text layer without settings ends up with
            // render mode 1.
            data->SetRenderMode(0);
            // The text offset and the layer position are two separate values, (2, 3) and (15, 16),
            // and are checked apart below.
            data->SetTexPosition(QPoint(2, 3));
            data->SetLayerPos(QPoint(15, 16));
            data->SetLayerImage(image);
        }
        auto stack = NewStack();
        stack->push(CreateRemoveCommand<LayerCreateCommand>(document, data));
        for (int round = 0; round < 2; ++round)
        {
            // Index 0, the five old layers and the new one make 7.
            QCOMPARE(document->GetLayersCount(), 7u);
            QCOMPARE(document->GetLayerType(1), KLDocumentInterface::TextLayer);
            QCOMPARE(document->GetLayerName(1), QStringLiteral("Caption"));
            QCOMPARE(document->GetLayerText(1), settings ? QStringLiteral("Caption text") : QString());
            // Without a font in the data the layer must have the application's default font, which
            // is what QFont() stands for.
            QCOMPARE(document->GetLayerFont(1), settings ? font : QFont());
            QCOMPARE(document->GetLayerBrush(1),
                     QBrush(settings ? QColor(1, 2, 3) : QColor(Qt::black), Qt::SolidPattern));
            QCOMPARE(document->GetTextLayerStyle(1), settings ? 4 : 0);
            QCOMPARE(document->GetTextLayerOrientation(1), settings);
            QCOMPARE(document->GetTextLayerBend(1), settings ? 0.5 : 0.0);
            QCOMPARE(document->GetTextLayerHDistortion(1), settings ? 0.25 : 0.0);
            QCOMPARE(document->GetTextLayerVDistortion(1), settings ? -0.25 : 0.0);
            QCOMPARE(document->GetTextLayerTransformation(1), QMatrix4x4());
            QCOMPARE(document->GetTextLayerRenderMode(1), settings ? 0 : 1);
            QCOMPARE(document->GetTextLayerOffset(1), settings ? QPoint(2, 3) : QPoint());
            // The defaults row gave no image, so there are no pixels and no rectangle to compare.
            if (settings)
            {
                // The rectangle takes its place from the layer position and its size from the
                // image, here (15, 16) and 64 x 20.
                QCOMPARE(document->GetLayerOffset(1), QRect(QPoint(15, 16), image.GetSize()));
                QVERIFY(HistoryFixture::SamePixels(LayerCommandFixture::Take(document, 1).image, image));
            }
            // Opacity sits in the same block as the index, so its getter failing is an equally
            // good sign that the block was released.
            QVERIFY(LayerCommandFixture::OnDisk([&] {
                double opacity = 0;
                return !data->GetOpacity(opacity);
            }));
            stack->undo();
            QCOMPARE(document->GetLayerName(1), QStringLiteral("L1"));
            QVERIFY(LayerCommandFixture::OnDisk([&] {
                double opacity = 0;
                return !data->GetOpacity(opacity);
            }));
            stack->redo();
        }
    }

    void removeAndRebuild_data()
    {
        QTest::addColumn<QList<uint>>("recorded");
        // Lists the layers in the order they are recorded. The rows mix rising and falling orders,
        // since the command must cope with either.
        QTest::newRow("2 then 4") << QList<uint>{2, 4};
        QTest::newRow("4 then 2") << QList<uint>{4, 2};
        QTest::newRow("1, 3 and 5") << QList<uint>{5, 1, 3};
        // Layers whose rebuild changes nothing else that would recompose.
        QTest::newRow("plain background") << QList<uint>{5};
        QTest::newRow("text alone") << QList<uint>{2};
    }

    void removeAndRebuild()
    {
        QFETCH(QList<uint>, recorded);
        // The adjustment outlives the documents, which hold sessions of it.
        TestAdjustment adjustment;
        LayerCommandFixture fixture;
        // The manager must exist and know the adjustment before any data are read back, because a
        // record of an adjustment layer looks its adjustment up there again.
        VNAdjustmentManager::InitInstance();
        VNAdjustmentManager::GetInstance()->Register(&adjustment);
        // A failed check returns from the test early, and the guard releases the manager even
        // then. Declared after the fixture, it also runs before the fixture is destroyed.
        const auto release = qScopeGuard([] { VNAdjustmentManager::ReleaseInstance(); });
        KLDocumentInterface* document = CreateRemoveMixed(&adjustment);
        // Both opacities must have settled before the snapshots are taken, or the reference would
        // hold a passing value that no undo can be expected to give back.
        QTRY_COMPARE(document->GetOpacity(4), 0.5);
        QTRY_COMPARE(document->GetOpacity(1), 0.75);
        const CreateRemoveImage composite = document->ComposeImage();
        // ComposeImage gives the reference picture, while the document's kept composition may lag
        // behind and is polled until it has caught up.
        QTRY_VERIFY(HistoryFixture::SamePixels(document->GetComposition(), composite));
        const QList<LayerSnapshot> before = LayerCommandFixture::TakeAll(document);
        const int state = document->GetDocumentState();

        auto* data = new LayerRemoveCommandData(nullptr);
        // The records are taken from the untouched document, so the indexes are those before any
        // removal, in whatever order the row lists them.
        for (uint index : recorded)
            data->AddLayerInfo(index, document);
        // Removal has to go from the highest index down: with 2 and 4, taking 2 first would shift
        // layer 4 to index 3. The rebuild goes up for the same reason, since putting 2 back first
        // lets 4 land at its old place.
        QList<uint> descending = recorded;
        std::sort(descending.begin(), descending.end(), std::greater<uint>());
        QList<uint> ascending = descending;
        std::reverse(ascending.begin(), ascending.end());

        auto stack = NewStack();
        // The spies are connected before the push so that they record the order of its signals
        // too; the first argument of each signal is the layer index.
        QSignalSpy deleted(document, &KLDocumentInterface::LayerDeleted);
        QSignalSpy created(document, &KLDocumentInterface::LayerCreated);
        stack->push(CreateRemoveCommand<LayerRemoveCommand>(document, data));
        // Kept as the reference for each redo, which must leave the same layers as the push did.
        const QList<LayerSnapshot> after = LayerCommandFixture::TakeAll(document);
        QCOMPARE(after.size(), before.size() - recorded.size());
        QCOMPARE(document->GetDocumentState(), state + 1);
        for (int round = 0; round < 2; ++round)
        {
            // The first round reads the signals of the push, the second those of the redo that
            // ended the round before.
            QList<uint> order;
            for (const QList<QVariant>& signal : deleted)
                order << signal.at(0).toUInt();
            QCOMPARE(order, descending);
            // A released record list reports a count of 0, although layers were recorded, so this
            // tells that the undo must load them from disk.
            QVERIFY(LayerCommandFixture::OnDisk([&] { return data->GetLayerCount() == 0; }));
            // Cleared right before the undo, so that the list compared below holds the signals of
            // this undo alone.
            created.clear();
            stack->undo();
            order.clear();
            for (const QList<QVariant>& signal : created)
                order << signal.at(0).toUInt();
            QCOMPARE(order, ascending);
            QCOMPARE(document->GetDocumentState(), state);
            // Polled because some properties, opacity among them, may settle only after the undo
            // has returned.
            QTRY_COMPARE(LayerCommandFixture::Differences(LayerCommandFixture::TakeAll(document), before), QString());
            QTRY_VERIFY(HistoryFixture::SamePixels(document->GetComposition(), composite));
            QVERIFY(LayerCommandFixture::OnDisk([&] { return data->GetLayerCount() == 0; }));
            // Emptied before the redo so that the next round does not also count the removals of
            // the earlier step.
            deleted.clear();
            stack->redo();
            QCOMPARE(document->GetDocumentState(), state + 1);
            QCOMPARE(LayerCommandFixture::Differences(LayerCommandFixture::TakeAll(document), after), QString());
        }
    }

    // An adjustment that is no longer registered when the data is read back
    // leaves its record without an adjustment: that layer is skipped, the
    // others are still rebuilt.
    void unregisteredAdjustmentSkipped()
    {
        // The adjustment outlives the documents, which hold sessions of it.
        TestAdjustment adjustment;
        LayerCommandFixture fixture;
        VNAdjustmentManager::InitInstance();
        VNAdjustmentManager::GetInstance()->Register(&adjustment);
        const auto release = qScopeGuard([] { VNAdjustmentManager::ReleaseInstance(); });
        KLDocumentInterface* document = CreateRemoveMixed(&adjustment);
        QTRY_COMPARE(document->GetOpacity(1), 0.75);
        const QList<LayerSnapshot> before = LayerCommandFixture::TakeAll(document);
        auto* data = new LayerRemoveCommandData(nullptr);
        // Recorded as 4 then 3: one record will lose its adjustment while the other, a hidden
        // raster layer with a linked mask, must still come back whole.
        data->AddLayerInfo(4, document);
        data->AddLayerInfo(3, document);
        auto stack = NewStack();
        stack->push(CreateRemoveCommand<LayerRemoveCommand>(document, data));
        // The count was 6 with index 0, and two layers are gone.
        QCOMPARE(document->GetLayersCount(), 4u);
        // The data have to leave memory before the adjustment is unregistered, because the lookup
        // that is to fail takes place when they are read back.
        QVERIFY(LayerCommandFixture::OnDisk([&] { return data->GetLayerCount() == 0; }));
        VNAdjustmentManager::GetInstance()->Unregister(adjustment.GetAdjustmentUID());
        // The message must be announced before the undo that causes it. The pattern ties it to the
        // reading of a layer record and to the end of the text.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("layerdataitem.*Error to get data\\.$"));
        stack->undo();
        QCOMPARE(CreateRemoveNames(document), (QStringList{"Top", "Words", "Middle", "Background"}));
        QList<LayerSnapshot> expected = before;
        // The list starts at 0, so position 3 is layer 4, the adjustment layer that is skipped;
        // the background moves up into its position.
        expected.removeAt(3);
        // The background now stands at index 4 and is given the lock flags
        // recorded for index 4.
        expected[3].locks = before[3].locks;
        QTRY_COMPARE(LayerCommandFixture::Differences(LayerCommandFixture::TakeAll(document), expected), QString());
    }

    void noRecords()
    {
        LayerCommandFixture fixture;
        KLDocumentInterface* document = CreateRemoveFive();
        QStandardItemModel rows(5, 1);
        // The model and its selection are declared before the stack, so the pointer to them in the
        // command data stays valid until the stack is gone.
        QItemSelectionModel panel(&rows);
        panel.select(rows.index(2, 0), QItemSelectionModel::Select);
        const int state = document->GetDocumentState();
        auto stack = NewStack();
        // Without records no layer is removed, yet the push still counts as a step: the document
        // state rises by one and the panel's selection is cleared. The undo takes both back.
        stack->push(CreateRemoveCommand<LayerRemoveCommand>(document, new LayerRemoveCommandData(&panel)));
        QCOMPARE(document->GetLayersCount(), 6u);
        QCOMPARE(document->GetDocumentState(), state + 1);
        QVERIFY(!panel.hasSelection());
        stack->undo();
        QCOMPARE(document->GetLayersCount(), 6u);
        QCOMPARE(document->GetDocumentState(), state);
        QCOMPARE(CreateRemoveSelectedRows(panel), QList<int>{2});
    }

    // Pushed while rows 2 and 3 are selected, the new row 0 selected by
    // the caller after the push: undo selects 2 and 3, redo 0 again.
    void selectionAroundCreate()
    {
        LayerCommandFixture fixture;
        KLDocumentInterface* document = CreateRemoveFive();
        QStandardItemModel rows(5, 1);
        QItemSelectionModel panel(&rows);
        panel.select(rows.index(2, 0), QItemSelectionModel::Select);
        panel.select(rows.index(3, 0), QItemSelectionModel::Select);
        auto stack = NewStack();
        // The data are created while rows 2 and 3 are selected, and the push then clears the
        // selection.
        stack->push(CreateRemoveCommand<LayerCreateCommand>(document, CreateRemoveRasterData(1, &panel)));
        QVERIFY(!panel.hasSelection());
        // Made by the caller after the push, so the command first meets this selection at the
        // undo. It has to note it there before it selects rows 2 and 3, otherwise the redo could
        // not select row 0 again.
        panel.select(rows.index(0, 0), QItemSelectionModel::Select);
        HistoryFixture::WaitForJobs();
        stack->undo();
        QCOMPARE(CreateRemoveSelectedRows(panel), (QList<int>{2, 3}));
        HistoryFixture::WaitForJobs();
        stack->redo();
        QCOMPARE(CreateRemoveSelectedRows(panel), QList<int>{0});
    }

    void dataTypes()
    {
        LayerCommandFixture fixture;
        // Each kind of data must answer with a number of its own; the test fixes them at 17 to 20,
        // so a changed or doubled number fails.
        QCOMPARE(LayerMaskRemoveCommandData().GetDataType(), 17u);
        QCOMPARE(LayerMaskCreateCommandData(LayerMaskCreateCommandData::RevealAll, QSize(), true).GetDataType(), 18u);
        QCOMPARE(LayerCreateCommandData(nullptr, LayerCreateCommandData::RasterLayer, -1).GetDataType(), 19u);
        QCOMPARE(LayerRemoveCommandData(nullptr).GetDataType(), 20u);
    }

    // Only the block of blend mode, index, opacity and type is written; the
    // other values stay in memory when the block is released, and a new
    // block holds blend mode 0, opacity 1.0 and index 0.
    void createDataStream()
    {
        LayerCommandFixture fixture;
        CommandStreamFixture stream(m_dir.path());
        LayerCreateCommandData fresh(nullptr, LayerCreateCommandData::TextLayer, -1);
        // The start values 9, 9 and 0.0 differ from the defaults 0, 0 and 1.0, so a getter that
        // returns true without writing its argument is caught.
        unsigned int blendMode = 9;
        unsigned int index = 9;
        double opacity = 0.0;
        QVERIFY(fresh.GetBendMode(blendMode) && fresh.GetLayerId(index) && fresh.GetOpacity(opacity));
        QCOMPARE(blendMode, 0u);
        QCOMPARE(index, 0u);
        QCOMPARE(opacity, 1.0);

        LayerCreateCommandData data(nullptr, LayerCreateCommandData::TextLayer, -1);
        data.SetBlendMode(5);
        data.SetLayerId(3);
        data.SetOpacity(0.5);
        data.SetLayerName(QStringLiteral("Kept"));
        data.SetLayerImage(HistoryFixture::Filled(QSize(4, 4), 0xFF00FF00));
        bool ok = false;
        const QByteArray bytes = stream.WriteOut(data, &ok);
        QVERIFY(ok);
        // The values follow each other in big-endian order: blend mode 5 in four bytes, index 3 in
        // four, opacity in eight and the layer type in four, 20 bytes in all. 3fe0000000000000 is
        // 0.5 as an IEEE double. A change of order or width breaks the reading of the stream.
        QCOMPARE(bytes.toHex(), QByteArray("00000005" "00000003" "3fe0000000000000" "00000001"));
        data.ReleaseSerializeData();
        // After the release the index is gone and writing is refused, while the name and the
        // image, which are not part of the block, can still be read.
        QVERIFY(!data.GetLayerId(index));
        QVERIFY(!data.Serialize(nullptr));
        QString name;
        CreateRemoveImage image;
        QVERIFY(data.GetLayerName(name) && data.GetLayerImage(image));
        QCOMPARE(name, QStringLiteral("Kept"));
        QCOMPARE(image.GetSize(), QSize(4, 4));
        // With 19 of the 20 bytes the last value is cut short and the reading must fail. The same
        // object must then still accept the full stream.
        QVERIFY(!stream.ReadBack(bytes.left(bytes.size() - 1), data));
        QVERIFY(stream.ReadBack(bytes, data));
        QVERIFY(data.GetLayerId(index) && data.GetBendMode(blendMode) && data.GetOpacity(opacity));
        QCOMPARE(index, 3u);
        QCOMPARE(blendMode, 5u);
        QCOMPARE(opacity, 0.5);
        // The type was written as the last value of the block, so it has to come back with the
        // others.
        QCOMPARE(data.GetLayerType(), LayerCreateCommandData::TextLayer);
    }

    // Each step checks its document and data before it acts, and an
    // unreadable payload stops it; nothing changes then.
    void checks_data()
    {
        // The columns give the command, its direction, whether it gets a document, which data it
        // is handed and the message it must log.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("redo");
        QTest::addColumn<bool>("withDocument");
        // "own", "released", "other" (data of another command) or "none".
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("message");
        const QString wrongDocument = QStringLiteral("Wrong document.");
        const QString inputData = QStringLiteral("Error input data.");
        const QString getData = QStringLiteral("Error to get data.");
        const QString internal = QStringLiteral("Internal error.");
        // Four commands, two directions and three wrong inputs give 24 rows; the rows with
        // released data after the loop add six more.
        for (const char* name : {"create", "remove", "mask create", "mask remove"})
        {
            const QString command = QString::fromLatin1(name);
            for (bool redo : {true, false})
            {
                const QString step = command + (redo ? " redo" : " undo");
                // The data are right in this row, so the missing document alone must stop the
                // step.
                QTest::addRow("%s: no document", qPrintable(step))
                    << command << redo << false << QStringLiteral("own") << wrongDocument;
                QTest::addRow("%s: no data", qPrintable(step))
                    << command << redo << true << QStringLiteral("none") << inputData;
                QTest::addRow("%s: other data", qPrintable(step))
                    << command << redo << true << QStringLiteral("other") << inputData;
            }
        }
        // Here the data are of the right class but their block has been released without being
        // written. The create command reports this as an internal error, whereas the two mask
        // commands say that they could not get the data.
        QTest::newRow("create redo: released")
            << QStringLiteral("create") << true << true << QStringLiteral("released") << internal;
        QTest::newRow("create undo: released")
            << QStringLiteral("create") << false << true << QStringLiteral("released") << internal;
        QTest::newRow("mask create redo: released")
            << QStringLiteral("mask create") << true << true << QStringLiteral("released") << getData;
        QTest::newRow("mask create undo: released")
            << QStringLiteral("mask create") << false << true << QStringLiteral("released") << getData;
        QTest::newRow("mask remove redo: released")
            << QStringLiteral("mask remove") << true << true << QStringLiteral("released") << getData;
        QTest::newRow("mask remove undo: released")
            << QStringLiteral("mask remove") << false << true << QStringLiteral("released") << getData;
    }

    void checks()
    {
        QFETCH(QString, command);
        QFETCH(bool, redo);
        QFETCH(bool, withDocument);
        QFETCH(QString, data);
        QFETCH(QString, message);
        LayerCommandFixture fixture;
        KLDocumentInterface* document = CreateRemoveFive();
        // Gives the mask remove command a mask it could really remove. The mask create command
        // aims at layer 3, which has none, so in both cases a step that skipped its check would
        // change the document.
        document->CreateMask(2, HistoryFixture::Filled(QSize(80, 60), 0xFF000000), true);
        const QList<LayerSnapshot> before = LayerCommandFixture::TakeAll(document);
        const int state = document->GetDocumentState();
        // Only the command gets the null pointer; the real document is still there, for recording
        // a layer and for the comparison at the end.
        KLDocumentInterface* target = withDocument ? document : nullptr;

        // The command is never told of the data through SetCommandData, so the second pointer
        // remains their one owner and deletes them after the step.
        std::unique_ptr<KeloCommand> step;
        std::unique_ptr<KeloCommandData> own;
        if (command == "create")
        {
            step = std::make_unique<LayerCreateCommand>(target, true);
            own.reset(CreateRemoveRasterData(2));
        }
        else if (command == "remove")
        {
            step = std::make_unique<LayerRemoveCommand>(target, true);
            auto* remove = new LayerRemoveCommandData(nullptr);
            remove->AddLayerInfo(2, document);
            own.reset(remove);
        }
        else if (command == "mask create")
        {
            // Takes a third argument, null here, which is why the template helper cannot build it.
            step = std::make_unique<LayerMaskCreateCommand>(target, true, nullptr);
            auto* mask = new LayerMaskCreateCommandData(LayerMaskCreateCommandData::HideAll,
                                                        HistoryFixture::Filled(QSize(80, 60), 0xFF000000), false);
            mask->SetLayerId(3);
            own.reset(mask);
        }
        else
        {
            step = std::make_unique<LayerMaskRemoveCommand>(target, true);
            auto* mask = new LayerMaskRemoveCommandData;
            mask->SetLayerId(2);
            mask->SetMaskImage(HistoryFixture::Filled(QSize(80, 60), 0xFF000000));
            own.reset(mask);
        }
        // The data of a command of another kind.
        LayerMaskRemoveCommandData otherMask;
        // Holds a valid index, so a step that took these data for its own would find a layer to
        // act on.
        otherMask.SetLayerId(2);
        LayerCreateCommandData otherCreate(nullptr, LayerCreateCommandData::RasterLayer, -1);
        otherCreate.SetLayerId(2);
        // For the foreign case the mask remove command gets create data and the other three get
        // mask remove data, so no command is ever handed its own kind. Released data stay the same
        // object, with just their block dropped.
        KeloCommandData* given = own.get();
        if (data == "none")
            given = nullptr;
        else if (data == "other")
            given = command == "mask remove" ? static_cast<KeloCommandData*>(&otherCreate) : &otherMask;
        else if (data == "released")
            own->ReleaseSerializeData();

        // The messages end in a full stop, which unescaped would match any character. The dollar
        // sign is added after the escaping so that it still anchors the end of the text.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(message) + "$"));
        // The step is called directly, because a stack would supply the command's own data and the
        // prepared input could not reach it.
        if (redo)
            step->redoExec(given);
        else
            step->undoExec(given);
        // A refused step may not even count as a change: the document state and each layer must be
        // as they were before.
        QCOMPARE(document->GetDocumentState(), state);
        QCOMPARE(LayerCommandFixture::Differences(LayerCommandFixture::TakeAll(document), before), QString());
    }
};

VARNEX_TEST_MAIN(TestLayerCreateRemove)
#include "tst_layercreateremove.moc"
