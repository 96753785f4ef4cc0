// The layer merge command over a real stack that writes its data out before
// every undo and redo: layers kept and deleted, hidden layers and masks in
// the merged picture (equal to the document's own composite), the merged
// layer's place, undo giving every deleted layer back exactly, the panel's
// selection, and the refusals.

#include "HistoryFixture.h"
#include "LayerCommandFixture.h"
#include "LayerMergeCommand.h"
#include "LayerMergeCommandData.h"
#include "LayerOpsFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace
{
using LayerMergeImage = HistoryFixture::Image;

QStringList LayerMergeNames(KLDocumentInterface* document)
{
    QStringList names;
    for (unsigned int index = 1; index < document->GetLayersCount(); ++index)
        names << document->GetLayerName(index);
    return names;
}

LayerMergeImage LayerMergePixels(KLDocumentInterface* document, unsigned int index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    const KLDocumentInterface* reader = document;
    const LayerMergeImage* image = reader->GetLayerImage(index);
    return image ? image->Clone() : LayerMergeImage();
}

// Five layers over 120 x 90:
// 1 "Kept" raster at (10, 20) with an enabled mask of type false;
// 2 "Gone" raster with a mask, blend mode 3, opacity 0.5, to be deleted;
// 3 "Hidden" raster, hidden, with a disabled mask, blend mode 1;
// 4 "Words" text layer, to be deleted;
// 5 "Ground" opaque background.
KLDocumentInterface* LayerMergeDocument()
{
    const QSize size(120, 90);
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->SetSize(size);
    document->AddLayer(QStringLiteral("Ground"), HistoryFixture::Filled(size, 0xFF405060));
    document->CreateTextLayer(QStringLiteral("Words"), 1);
    document->SetLayerText(1, QStringLiteral("merge"));
    document->SetLayerBrush(1, QBrush(QColor(10, 200, 30), Qt::SolidPattern));
    document->SetLayerImage(1, HistoryFixture::Pattern(QSize(30, 12), 9));
    document->TranslateLayer(1, QPoint(5, 5));
    document->AddLayer(QStringLiteral("Hidden"), HistoryFixture::Pattern(QSize(60, 40), 3), QPoint(40, 30), 1, 1.0, 1);
    document->CreateMask(1, HistoryFixture::Filled(QSize(10, 10), 0), true);
    document->SetMaskEnabled(1, false);
    document->SetVisible(1, false);
    document->AddLayer(QStringLiteral("Gone"), HistoryFixture::Pattern(QSize(50, 50), 5), QPoint(0, 0), 3, 0.5, 1);
    document->CreateMask(1, HistoryFixture::Pattern(QSize(20, 20), 6), false);
    document->SetMaskOffset(1, QPoint(3, 4));
    document->AddLayer(QStringLiteral("Kept"), HistoryFixture::Pattern(QSize(40, 30), 7), QPoint(10, 20), 0, 1.0, 1);
    document->CreateMask(1, HistoryFixture::Pattern(QSize(16, 12), 8), false);
    document->SetMaskOffset(1, QPoint(20, 25));
    return document;
}

// The command pushed on view's stack with data.
void LayerMergePush(LayerOpsView& view, LayerMergeCommandData* data)
{
    auto* command = new LayerMergeCommand(view.document, true);
    command->SetCommandData(data);
    view.stack.push(command);
}
} // namespace

class TestLayerMerge : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // Kept and hidden layers merged, the masked and the text layer deleted;
    // the merged picture is the composite of a document holding the merged
    // layers alone, shown, with the enabled mask outside-visible.
    void keptAndDeleted()
    {
        LayerCommandFixture fixture;
        KLDocumentInterface* document = LayerMergeDocument();
        QTRY_COMPARE(document->GetOpacity(2), 0.5);
        LayerOpsView view(document, m_dir.path());
        view.Select({1, 3});
        const QList<LayerSnapshot> before = LayerCommandFixture::TakeAll(document);
        const int state = document->GetDocumentState();

        KLDocumentInterface* oracle = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        oracle->SetSize(document->GetSize());
        for (unsigned int index : {5u, 3u, 1u})
        {
            LayerDataItem item;
            FillLayerDataItem(index, document, item);
            oracle->AddLayer(item.name, item.layerImage, item.layerPosition, item.blendMode, item.opacity, 1);
            if (item.maskEnabled)
            {
                oracle->CreateMask(1, item.maskImage, true);
                oracle->SetMaskOffset(1, item.maskPosition);
            }
        }
        const LayerMergeImage expected = oracle->ComposeImage();

        auto* data = new LayerMergeCommandData(&view.selection);
        data->MergeLayer(1, document);
        data->DeleteLayer(2, document);
        data->MergeLayer(3, document);
        data->DeleteLayer(4, document);
        data->MergeLayer(5, document);
        LayerMergePush(view, data);
        for (int round = 0; round < 2; ++round)
        {
            QCOMPARE(LayerMergeNames(document),
                     (QStringList{"Merged Layer", "Kept", "Hidden", "Ground"}));
            QCOMPARE(document->GetLayerOffset(1), QRect(0, 0, 120, 90));
            QVERIFY(document->GetVisible(1));
            QCOMPARE(document->GetBlendingMode(1), 0u);
            QVERIFY(!document->HasMask(1));
            QVERIFY(HistoryFixture::SamePixels(LayerMergePixels(document, 1), expected));
            QCOMPARE(document->GetDocumentState(), state + 1);
            QCOMPARE(view.SelectedRows(), QList<int>());
            view.Undo();
            QTRY_COMPARE(LayerCommandFixture::Differences(LayerCommandFixture::TakeAll(document), before), QString());
            QCOMPARE(document->GetDocumentState(), state);
            QCOMPARE(view.SelectedRows(), (QList<int>{1, 3}));
            view.Redo();
        }
    }

    // A masked layer at (50, 50) over an opaque one at (0, 0): the merged
    // layer shows what the document showed, its mask at its own place.
    void equalsComposite_data()
    {
        QTest::addColumn<QPoint>("maskPosition");
        QTest::addColumn<unsigned int>("blendMode");
        QTest::newRow("mask inside, normal") << QPoint(60, 55) << 0u;
        QTest::newRow("mask over the left edge, multiply") << QPoint(35, 70) << 1u;
        QTest::newRow("mask over the top edge, screen") << QPoint(70, 40) << 2u;
        QTest::newRow("mask over both edges") << QPoint(30, 20) << 0u;
    }

    void equalsComposite()
    {
        QFETCH(QPoint, maskPosition);
        QFETCH(unsigned int, blendMode);
        LayerCommandFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(160, 120), 0xFF000000);
        document->SetLayerImage(1, HistoryFixture::Pattern(QSize(160, 120), 11));
        document->AddLayer(QStringLiteral("Over"), HistoryFixture::Pattern(QSize(70, 50), 12), QPoint(50, 50),
                           blendMode, 1.0, 1);
        document->CreateMask(1, HistoryFixture::Pattern(QSize(40, 30), 13), true);
        document->SetMaskOffset(1, maskPosition);
        const LayerMergeImage composite = document->ComposeImage();
        LayerOpsView view(document, m_dir.path());
        auto* data = new LayerMergeCommandData(nullptr);
        data->MergeLayer(1, document);
        data->MergeLayer(2, document);
        LayerMergePush(view, data);
        QCOMPARE(document->GetLayersCount(), 4u);
        QCOMPARE(document->GetLayerOffset(1), QRect(0, 0, 160, 120));
        QVERIFY(HistoryFixture::SamePixels(LayerMergePixels(document, 1), composite));
    }

    // Every other layer deleted: the merged layer goes to the top and undo
    // deletes it from there.
    void everyLayerDeleted()
    {
        LayerCommandFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 30), 0xFF102030);
        document->AddLayer(QStringLiteral("Top"), HistoryFixture::Pattern(QSize(20, 10), 2), QPoint(4, 6), 0, 1.0, 1);
        LayerOpsView view(document, m_dir.path());
        auto* data = new LayerMergeCommandData(nullptr);
        data->DeleteLayer(1, document);
        data->MergeLayer(2, document);
        // The merged layer is gone before the merge.
        document->DeleteLayer(2);
        const QList<LayerSnapshot> before = LayerCommandFixture::TakeAll(document);
        LayerMergePush(view, data);
        QCOMPARE(LayerMergeNames(document), QStringList{"Merged Layer"});
        view.Undo();
        QCOMPARE(LayerCommandFixture::Differences(LayerCommandFixture::TakeAll(document), before), QString());
        view.Redo();
        QCOMPARE(LayerMergeNames(document), QStringList{"Merged Layer"});
    }

    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no document") << 0 << "Wrong document.";
        QTest::newRow("foreign data") << 1 << "Error input data.";
        QTest::newRow("no data") << 2 << "Error input data.";
        QTest::newRow("nothing merged") << 3 << "Error to get data.";
        QTest::newRow("no records") << 4 << "Error to get data.";
        QTest::newRow("released") << 5 << "Error to get data.";
    }

    // Each refused step logs its line and changes nothing.
    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(8, 8), 0xFF102030);
        document->AddLayer(QStringLiteral("Top"), HistoryFixture::Filled(QSize(8, 8), 0xFF0000FF));
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        LayerMergeCommand command(kind == 0 ? nullptr : document, true);
        KeloCommandData* data = nullptr;
        if (kind == 1)
            data = new EmptyCommandData;
        else if (kind != 2)
        {
            auto* merge = new LayerMergeCommandData(nullptr);
            if (kind == 0 || kind == 3 || kind == 5)
                merge->DeleteLayer(1, document);
            if (kind == 0 || kind == 5)
                merge->MergeLayer(2, document);
            if (kind == 5)
                merge->ReleaseSerializeData();
            data = merge;
        }
        command.SetCommandData(data);
        const QRegularExpression line(QRegularExpression::escape(message) + QStringLiteral("$"));
        QTest::ignoreMessage(QtDebugMsg, line);
        command.redoExec(data);
        QTest::ignoreMessage(QtDebugMsg, line);
        command.undoExec(data);
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
    }
};

VARNEX_TEST_MAIN(TestLayerMerge)
#include "tst_layermerge.moc"
