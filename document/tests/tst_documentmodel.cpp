// The layers model: rows and roles that follow the document's layer changes,
// the model's own selection roles, reordering, drag and drop, flags, and
// detaching or freeing the document while thumbnail jobs run.

#include "DocumentModelFixture.h"
#include "KLChannelModel.h"
#include "KLColorTransformStack.h"
#include "KLDocumentModel.h"
#include "KLRGBA32ColorProfileTransform.h"
#include "KLRGBChannelFilter.h"
#include "VNCMSManager.h"

#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>

#include <functional>
#include <memory>

namespace
{
using DocumentModelTest::Blue;
using DocumentModelTest::Green;
using DocumentModelTest::Red;
using LayerOperation = std::function<void(KLDocumentInterface*, KLDocumentModel*)>;

// The operations of the rows-and-roles table, by name.
LayerOperation OperationNamed(const QString& name)
{
    // Built once, on the first call, and kept for the later rows of the table. The lambdas capture
    // nothing and get the document and the model of the current row as arguments, so none of them
    // holds on to an earlier one.
    static const QMap<QString, LayerOperation> operations{
        {"none", [](KLDocumentInterface*, KLDocumentModel*) {}},
        {"model creates at row 1", [](KLDocumentInterface*, KLDocumentModel* m) { m->CreateLayer("New", 1); }},
        {"document creates at index 1",
         [](KLDocumentInterface* d, KLDocumentModel*) { d->CreateLayer("New", 1); }},
        {"model deletes row 1", [](KLDocumentInterface*, KLDocumentModel* m) { m->DeleteLayer(1); }},
        {"document deletes index 3", [](KLDocumentInterface* d, KLDocumentModel*) { d->DeleteLayer(3); }},
        {"model duplicates row 2", [](KLDocumentInterface*, KLDocumentModel* m) { m->DuplicateLayer(2); }},
        {"model renames row 1", [](KLDocumentInterface*, KLDocumentModel* m) { m->SetName(1, "Renamed"); }},
        {"model sets opacity of row 2", [](KLDocumentInterface*, KLDocumentModel* m) { m->SetOpacity(2, 0.25); }},
        {"model sets blend mode of row 0",
         [](KLDocumentInterface*, KLDocumentModel* m) { m->SetBlendingMode(0, 12); }},
        {"model hides row 2", [](KLDocumentInterface*, KLDocumentModel* m) { m->SetVisible(2, false); }},
        {"model locks row 1", [](KLDocumentInterface*, KLDocumentModel* m) { m->SetLockFlags(1, 5); }},
        {"model moves row 1", [](KLDocumentInterface*, KLDocumentModel* m) { m->SetLayerOffset(1, QPoint(7, -3)); }},
        {"model creates mask on row 0", [](KLDocumentInterface*, KLDocumentModel* m) { m->CreateMask(0, true); }},
        {"model unlinks mask of row 0",
         [](KLDocumentInterface*, KLDocumentModel* m) {
             // The layers of the table start without masks, so one has to be created before it can
             // be unlinked.
             m->CreateMask(0, true);
             m->SetMaskLinked(0, false);
         }},
        {"model disables mask of row 0",
         [](KLDocumentInterface*, KLDocumentModel* m) {
             m->CreateMask(0, true);
             m->SetMaskEnabled(0, false);
         }},
        {"model removes mask of row 0",
         [](KLDocumentInterface*, KLDocumentModel* m) {
             // Creating the mask first gives RemoveMask something to delete, which is what clears
             // the selection roles in the rows that use this operation.
             m->CreateMask(0, true);
             m->RemoveMask(0);
         }},
        {"document reorders 0,3,1,2",
         [](KLDocumentInterface* d, KLDocumentModel*) { d->SetLayersSequence({0, 3, 1, 2}); }},
    };
    // An unknown name gives an empty function, which the check before the call in rowsAndRoles
    // turns into a failure.
    return operations.value(name);
}
} // namespace

// Compares the model with the document it shows, and checks what the model adds on its own, such
// as selection roles. Row r stands for layer r + 1, because the composite at index 0 has no row.
// Document signals reach the model while events run, and thumbnails come from jobs in the
// background, so slots settle those jobs before they compare pictures or counts. The later slots
// detach, close or free documents while such jobs are running. A QAbstractItemModelTester watches
// the model in several slots and reports wrong signals or indexes as test failures.
class TestDocumentModel : public QObject
{
    Q_OBJECT

private:
    // Held as a member so that init and cleanup can give each slot, and each row of a table, a
    // fresh factory and documents.
    std::unique_ptr<DocumentFixture> m_fixture;

    // A 40 x 30 document with the layers "Top", "Middle" and "Bottom".
    KLDocumentInterface* ThreeLayers()
    {
        // AddLayer appends, so "Top", "Middle" and "Bottom" get the indexes 1, 2 and 3 and the
        // rows 0, 1 and 2.
        KLDocumentInterface* document = m_fixture->Create();
        document->SetSize(QSize(40, 30));
        const QStringList names{"Top", "Middle", "Bottom"};
        const QList<quint32> colours{Red, Green, Blue};
        for (int i = 0; i < names.size(); ++i)
            document->AddLayer(names.at(i), DocumentFixture::Filled(QSize(40, 30), colours.at(i)));
        return document;
    }

    static QStringList RowNames(const KLDocumentModel& model)
    {
        // data() without a role asks for Qt::DisplayRole, so these are the names as a view would
        // show them.
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.data(model.index(row, 0)).toString();
        return names;
    }

private slots:
    void init() { m_fixture = std::make_unique<DocumentFixture>(); }
    void cleanup()
    {
        // The jobs are settled before the fixture goes, as they work on documents that end with
        // it.
        DocumentModelTest::SettleThumbnails();
        m_fixture.reset();
    }

    void emptyDocuments()
    {
        KLDocumentModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.GetDocument());
        KLDocumentInterface* document = m_fixture->Create();
        model.SetDocument(document);
        QCOMPARE(model.GetDocument(), document);
        QCOMPARE(document->GetModel(), &model);
        // The document already has its composite layer, yet the model shows no row for it.
        QCOMPARE(model.rowCount(), 0);
    }

    void rowsAndRoles_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");

        const QStringList three{"Top", "Middle", "Bottom"};
        // Each row of the table names an operation, the layer names expected after it, and one
        // role of one row to read. Several rows reuse an operation in order to look at another
        // role.
        QTest::newRow("filled: row 0 is the top layer")
            << "none" << three << 0 << int(KLDocumentModel::OpacityRole) << QVariant(1.0);
        QTest::newRow("filled: visible") << "none" << three << 2 << int(KLDocumentModel::VisibleRole)
                                         << QVariant(true);
        QTest::newRow("filled: layer rectangle")
            << "none" << three << 1 << int(KLDocumentModel::LayerRectRole) << QVariant(QRect(0, 0, 40, 30));
        // The mask of this layer is selected but the layer itself never was, so the role was not
        // written and reads as an invalid QVariant, not as false.
        QTest::newRow("filled: selection roles unset")
            << "none" << three << 2 << int(KLDocumentModel::LayerSelectedRole) << QVariant();
        // Row 1 in the model is index 2 in the document, so the new layer goes between "Top" and
        // "Middle".
        QTest::newRow("model creates at row 1")
            << "model creates at row 1" << QStringList{"Top", "New", "Middle", "Bottom"} << 1
            << int(KLDocumentModel::BlendModeRole) << QVariant(0u);
        // The same number given to the document is an index: 1 is the first place after the
        // composite, so the new layer becomes row 0.
        QTest::newRow("document creates at index 1")
            << "document creates at index 1" << QStringList{"New", "Top", "Middle", "Bottom"} << 0
            << int(KLDocumentModel::LockFlagsRole) << QVariant(0u);
        // Deleting "Middle" moves "Bottom" from row 2 to row 1, and its selected mask has to come
        // along.
        QTest::newRow("model deletes row 1: selection travels")
            << "model deletes row 1" << QStringList{"Top", "Bottom"} << 1
            << int(KLDocumentModel::MaskSelectedRole) << QVariant(true);
        QTest::newRow("document deletes index 3")
            << "document deletes index 3" << QStringList{"Top", "Middle"} << 0
            << int(KLDocumentModel::LayerSelectedRole) << QVariant(true);
        // The copy takes the row of its source and pushes "Bottom" down to row 3. The mask
        // selection stays with the original layer.
        QTest::newRow("model duplicates row 2: the copy is at row 2")
            << "model duplicates row 2" << QStringList{"Top", "Middle", "*", "Bottom"} << 3
            << int(KLDocumentModel::MaskSelectedRole) << QVariant(true);
        QTest::newRow("model renames row 1") << "model renames row 1" << QStringList{"Top", "Renamed", "Bottom"}
                                             << 1 << int(Qt::DisplayRole) << QVariant(QString("Renamed"));
        QTest::newRow("model sets opacity of row 2")
            << "model sets opacity of row 2" << three << 2 << int(KLDocumentModel::OpacityRole) << QVariant(0.25);
        QTest::newRow("model sets blend mode of row 0")
            << "model sets blend mode of row 0" << three << 0 << int(KLDocumentModel::BlendModeRole)
            << QVariant(12u);
        QTest::newRow("model hides row 2")
            << "model hides row 2" << three << 2 << int(KLDocumentModel::VisibleRole) << QVariant(false);
        QTest::newRow("model locks row 1")
            << "model locks row 1" << three << 1 << int(KLDocumentModel::LockFlagsRole) << QVariant(5u);
        // Moving a layer changes only the position in its rectangle: the offset (7, -3) goes with
        // the unchanged size of 40 x 30.
        QTest::newRow("model moves row 1") << "model moves row 1" << three << 1
                                           << int(KLDocumentModel::LayerRectRole) << QVariant(QRect(7, -3, 40, 30));
        QTest::newRow("model moves row 1: selection kept")
            << "model moves row 1" << three << 0 << int(KLDocumentModel::LayerSelectedRole) << QVariant(true);
        QTest::newRow("model creates mask on row 0")
            << "model creates mask on row 0" << three << 0 << int(KLDocumentModel::MaskEnabledRole)
            << QVariant(true);
        QTest::newRow("model creates mask: selection kept")
            << "model creates mask on row 0" << three << 0 << int(KLDocumentModel::LayerSelectedRole)
            << QVariant(true);
        QTest::newRow("model unlinks mask of row 0")
            << "model unlinks mask of row 0" << three << 0 << int(KLDocumentModel::MaskLinkedRole)
            << QVariant(false);
        QTest::newRow("model disables mask of row 0")
            << "model disables mask of row 0" << three << 0 << int(KLDocumentModel::MaskEnabledRole)
            << QVariant(false);
        // Deleting the mask sets both selection roles of that row to false. They are not taken
        // away, so the value is a bool and not an invalid QVariant.
        QTest::newRow("mask deletion clears the layer selection")
            << "model removes mask of row 0" << three << 0 << int(KLDocumentModel::LayerSelectedRole)
            << QVariant(false);
        QTest::newRow("mask deletion clears the mask selection")
            << "model removes mask of row 0" << three << 0 << int(KLDocumentModel::MaskSelectedRole)
            << QVariant(false);
        // The mask of "Bottom" was selected too, and deleting the mask of row 0 must not touch it.
        QTest::newRow("mask deletion leaves other rows")
            << "model removes mask of row 0" << three << 2 << int(KLDocumentModel::MaskSelectedRole)
            << QVariant(true);
        // The sequence lists old indexes: after the composite come 3, 1 and 2, that is "Bottom",
        // "Top" and "Middle". The selected mask of "Bottom" is then found at row 0.
        QTest::newRow("reorder moves the names")
            << "document reorders 0,3,1,2" << QStringList{"Bottom", "Top", "Middle"} << 0
            << int(KLDocumentModel::MaskSelectedRole) << QVariant(true);
        // "Top" goes from row 0 to row 1 and takes its layer selection with it.
        QTest::newRow("reorder keeps the layer selection")
            << "document reorders 0,3,1,2" << QStringList{"Bottom", "Top", "Middle"} << 1
            << int(KLDocumentModel::LayerSelectedRole) << QVariant(true);
    }
    void rowsAndRoles()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, names);
        QFETCH(int, row);
        QFETCH(int, role);
        QFETCH(QVariant, value);

        KLDocumentInterface* document = ThreeLayers();
        KLDocumentModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetDocument(document);
        // The top layer and its mask are selected, and the mask of the bottom one.
        model.SetLayerSelected(0, true);
        model.SetMaskSelected(0, true);
        model.SetMaskSelected(2, true);

        const LayerOperation run = OperationNamed(operation);
        // Stops at a misspelt operation name, as calling an empty std::function would throw.
        QVERIFY(run);
        run(document, &model);

        // Retries while events are processed, since the model may learn of a change only when a
        // signal is delivered.
        QTRY_COMPARE(model.data(model.index(row, 0), role), value);
        // QVariant converts when it compares values of different types, so 5 and 5u would pass as
        // equal. The type is therefore checked separately.
        QCOMPARE(model.data(model.index(row, 0), role).userType(), value.userType());
        // "*": the name that the document gave.
        for (int r = 0; r < names.size(); ++r)
        {
            // The document chooses the name of a duplicated layer, so the expected name is fetched
            // from it; row r is index r + 1.
            if (names.at(r) == QLatin1String("*"))
                names[r] = document->GetLayerName(uint(r + 1));
        }
        QCOMPARE(RowNames(model), names);
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.data(model.index(r, 0), KLDocumentModel::LayerRectRole).toRect(),
                     document->GetLayerOffset(uint(r + 1)));
    }

    void forwardingUsesRowPlusOne()
    {
        KLDocumentInterface* document = ThreeLayers();
        // All values are set on the document before the model knows it, so what the getters return
        // later can only come from the document. Each index used here is one more than the row
        // read below.
        document->SetBlendingMode(1, 7);
        document->SetLockFlags(2, 3);
        document->SetLayerOffset(3, QPoint(4, 9));
        document->CreateMask(1, DocumentFixture::Filled(QSize(40, 30), 0xFF000000), true);
        document->SetMaskOffset(1, QPoint(-2, 5));
        document->SetMaskLinked(1, false);
        KLDocumentModel model;

        // Without a document every getter answers its default.
        QCOMPARE(model.GetName(0), QString());
        QCOMPARE(model.GetBlendingMode(0), 0u);
        QCOMPARE(model.GetLockFlags(1), 0u);
        QCOMPARE(model.GetVisible(0), false);
        QCOMPARE(model.GetMaskLinked(0), false);
        QCOMPARE(model.GetMaskEnabled(0), false);
        QCOMPARE(model.GetLayerOffset(2), QPoint());
        QCOMPARE(model.GetMaskOffset(0), QPoint());
        QCOMPARE(model.GetTextLayerTransformation(0), QTransform());
        QCOMPARE(model.GetOpacity(0), 0.0);
        // Without a document the setters must do nothing at all; the untouched name and the count
        // of 4, composite included, confirm it.
        model.SetName(0, "Nobody");
        model.DeleteLayer(0);
        QCOMPARE(document->GetLayerName(1), QString("Top"));
        QCOMPARE(document->GetLayersCount(), 4u);

        model.SetDocument(document);
        QCOMPARE(model.GetName(1), QString("Middle"));
        QCOMPARE(model.GetBlendingMode(0), 7u);
        QCOMPARE(model.GetLockFlags(1), 3u);
        QCOMPARE(model.GetVisible(2), true);
        // Unlinking and enabling are separate: the mask of index 1 was unlinked above but is still
        // enabled.
        QCOMPARE(model.GetMaskLinked(0), false);
        QCOMPARE(model.GetMaskEnabled(0), true);
        QCOMPARE(model.GetLayerOffset(2), QPoint(4, 9));
        QCOMPARE(model.GetMaskOffset(0), QPoint(-2, 5));
        QCOMPARE(model.GetOpacity(1), 1.0);
        // Rows go from 0 to 2, so row 3 is past the end and answers 0.0, the same value as without
        // a document, while an existing layer has 1.0.
        QCOMPARE(model.GetOpacity(3), 0.0);
        QCOMPARE(model.GetTextLayerTransformation(0), QTransform());
    }

    void selectionRolesSignalOnce()
    {
        KLDocumentModel model;
        model.SetDocument(ThreeLayers());
        QSignalSpy layerSelected(&model, &KLDocumentModel::LayerSelectedChanged);
        QSignalSpy maskSelected(&model, &KLDocumentModel::MaskSelectedChanged);

        QVERIFY(!model.GetLayerSelected(1));
        model.SetLayerSelected(1, true);
        // The repeated call finds the value already set and must not signal again.
        model.SetLayerSelected(1, true);
        QCOMPARE(layerSelected.count(), 1);
        QCOMPARE(layerSelected.at(0).at(0).toBool(), true);
        QVERIFY(model.GetLayerSelected(1));
        QVERIFY(!model.GetMaskSelected(1));

        // A role that was never written counts as false, so setting it to false is no change.
        model.SetMaskSelected(1, false);
        QCOMPARE(maskSelected.count(), 0);
        model.SetMaskSelected(1, true);
        model.SetLayerSelected(1, false);
        QCOMPARE(maskSelected.count(), 1);
        // One signal came from selecting the layer and one from clearing it. The mask signal stays
        // at 1, as the two roles do not affect each other.
        QCOMPARE(layerSelected.count(), 2);
        QVERIFY(model.GetMaskSelected(1));

        // Missing rows change nothing and read as false.
        model.SetLayerSelected(3, true);
        // Three layers give the rows 0 to 2, so 3 is just past the end and 7 far beyond it.
        model.SetMaskSelected(7, true);
        QCOMPARE(layerSelected.count(), 2);
        QCOMPARE(maskSelected.count(), 1);
        QVERIFY(!model.GetLayerSelected(3));
        QVERIFY(!model.GetMaskSelected(7));
    }

    void reorder_data()
    {
        QTest::addColumn<QList<uint>>("order");
        QTest::addColumn<QStringList>("names");
        // A usable order has one entry per layer, starts with the composite 0 and names each old
        // index once. Here old index 3 becomes the first layer, so "Bottom" is row 0.
        QTest::newRow("0,3,1,2") << QList<uint>{0, 3, 1, 2} << QStringList{"Bottom", "Top", "Middle"};
        QTest::newRow("identity") << QList<uint>{0, 1, 2, 3} << QStringList{"Top", "Middle", "Bottom"};
        // From here on the lists are not valid orders, and the model has to keep its rows as they
        // are instead of applying a part of the list.
        QTest::newRow("wrong length") << QList<uint>{0, 2, 1} << QStringList{"Top", "Middle", "Bottom"};
        QTest::newRow("empty") << QList<uint>{} << QStringList{"Top", "Middle", "Bottom"};
        QTest::newRow("repeated index") << QList<uint>{0, 1, 1, 2} << QStringList{"Top", "Middle", "Bottom"};
        // With four layers, composite included, the highest index is 3, so 4 names nothing.
        QTest::newRow("index past the end") << QList<uint>{0, 4, 1, 2} << QStringList{"Top", "Middle", "Bottom"};
        QTest::newRow("composite among the layers")
            << QList<uint>{0, 0, 1, 2} << QStringList{"Top", "Middle", "Bottom"};
    }
    void reorder()
    {
        QFETCH(QList<uint>, order);
        QFETCH(QStringList, names);

        KLDocumentInterface* document = ThreeLayers();
        KLDocumentModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetDocument(document);
        // Thumbnails have to be complete before their colours are noted, or a result arriving
        // later would change them between the two comparisons.
        DocumentModelTest::SettleThumbnails();
        model.SetLayerSelected(2, true);
        // Items and colours are remembered by name, because the rows are about to change and the
        // names are not.
        QHash<QString, QStandardItem*> items;
        QHash<QString, QRgb> thumbnails;
        for (int row = 0; row < 3; ++row)
        {
            items.insert(model.item(row)->text(), model.item(row));
            thumbnails.insert(model.item(row)->text(), DocumentModelTest::CentreColour(DocumentModelTest::RoleImage(
                                                           model, row, KLDocumentModel::LayerThumbnailRole)));
        }
        // Created after the model was filled, so only rows removed or inserted by the reorder are
        // counted.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        // The signal as the document sends it after a reorder.
        emit document->LayersSequenceChanged(order);

        // Only the signal was sent; the document kept its own order. The names must therefore
        // follow from the list alone, and faulty lists reach the model directly.
        QCOMPARE(RowNames(model), names);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(inserted.count(), 0);
        // Items travel with their data, their thumbnails and the selection.
        for (int row = 0; row < 3; ++row)
        {
            // Comparing pointers shows that the same items were moved to other rows. Items built
            // anew would pass the name check but lose roles that only the model keeps, such as the
            // selection.
            QCOMPARE(model.item(row), items.value(names.at(row)));
            QCOMPARE(DocumentModelTest::CentreColour(
                         DocumentModelTest::RoleImage(model, row, KLDocumentModel::LayerThumbnailRole)),
                     thumbnails.value(names.at(row)));
            // "Bottom" was selected at row 2 before the signal and must be the only selected row
            // afterwards, wherever it ended up.
            QCOMPARE(model.GetLayerSelected(uint(row)), names.at(row) == QLatin1String("Bottom"));
        }
    }

    void mimeDataOfRows()
    {
        KLDocumentModel model;
        model.SetDocument(ThreeLayers());
        QCOMPARE(model.mimeTypes(), QStringList{"application/layers"});

        std::unique_ptr<QMimeData> data(model.mimeData({model.index(2, 0), model.index(0, 0)}));
        QCOMPARE(data->formats(), QStringList{"application/layers"});
        // Each row takes four bytes, highest byte first, in the order in which the indexes were
        // given: 2 and then 0, not sorted.
        QCOMPARE(data->data("application/layers"), QByteArray::fromHex("0000000200000000"));

        std::unique_ptr<QMimeData> invalid(model.mimeData({QModelIndex(), model.index(1, 0)}));
        // The invalid index is skipped and leaves no bytes behind.
        QCOMPARE(invalid->data("application/layers"), QByteArray::fromHex("00000001"));
        std::unique_ptr<QMimeData> empty(model.mimeData({}));
        // Even without any row the format is announced, so a drop target recognises the data and
        // finds it empty.
        QCOMPARE(empty->formats(), QStringList{"application/layers"});
        QVERIFY(empty->data("application/layers").isEmpty());

        const QModelIndex row1 = model.index(1, 0);
        // The index stays usable because detaching keeps the rows, but without a document no row
        // is written.
        model.SetDocument(nullptr);
        std::unique_ptr<QMimeData> detached(model.mimeData({row1}));
        QVERIFY(detached->data("application/layers").isEmpty());
    }

    void dropOnlyAnnounces()
    {
        KLDocumentModel model;
        model.SetDocument(ThreeLayers());
        QList<QPair<const QMimeData*, int>> dropped;
        connect(&model, &KLDocumentModel::dropMimeDataSignal, this,
                [&dropped](const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex&) {
                    // Drops with another action or column would not be recorded, so the count
                    // below also confirms these two arguments.
                    if (action == Qt::MoveAction && column == 0)
                        dropped.append(qMakePair(data, row));
                });
        QCOMPARE(model.supportedDropActions(), Qt::DropActions(Qt::MoveAction));

        // An ignored drop is answered with true before the data matters, so even null is accepted
        // here, and nothing is announced.
        QVERIFY(model.dropMimeData(nullptr, Qt::IgnoreAction, 0, 0, QModelIndex()));
        QMimeData text;
        text.setText("Top");
        // Text alone lacks the "application/layers" format, so the drop is refused without a
        // signal.
        QVERIFY(!model.dropMimeData(&text, Qt::MoveAction, 1, 0, QModelIndex()));
        QCOMPARE(dropped.count(), 0);

        std::unique_ptr<QMimeData> layers(model.mimeData({model.index(2, 0)}));
        QVERIFY(model.dropMimeData(layers.get(), Qt::MoveAction, 1, 0, QModelIndex()));
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped.at(0).first, layers.get());
        QCOMPARE(dropped.at(0).second, 1);
        // The model changes no rows on a drop. It hands the data and the target row to the
        // receivers of the signal, and the reorder is left to them.
        QCOMPARE(RowNames(model), (QStringList{"Top", "Middle", "Bottom"}));
    }

    void flagsAndRemoveRows()
    {
        KLDocumentModel model;
        model.SetDocument(ThreeLayers());
        // 8 is Qt::ItemIsDropEnabled alone, so between rows one can only drop. 47 is 1 + 2 + 4 + 8
        // + 32: selectable, editable, draggable, droppable and enabled.
        QCOMPARE(int(model.flags(QModelIndex())), 8);
        QCOMPARE(int(model.flags(model.index(1, 0))), 47);
        // Qt's item views may remove the source rows after a move by drag and drop. Refusing this
        // keeps the rows equal to the layers of the document.
        QVERIFY(!model.removeRows(0, 2));
        QVERIFY(!model.removeRow(1));
        QCOMPARE(model.rowCount(), 3);

        const QModelIndex row0 = model.index(0, 0);
        model.SetDocument(nullptr);
        QCOMPARE(model.rowCount(), 3);
        // A row left over after detaching gets the same flags as no row, so it can be neither
        // edited nor dragged.
        QCOMPARE(int(model.flags(row0)), 8);
    }

    void attachAndDetach()
    {
        KLDocumentInterface* first = ThreeLayers();
        KLDocumentInterface* second = m_fixture->Create();
        second->SetSize(QSize(10, 10));
        second->AddLayer("Only", DocumentFixture::Filled(QSize(10, 10), Blue));
        // Both objects live in unique_ptrs because the slot ends their lives itself, in a fixed
        // order, while the document still exists.
        auto model = std::make_unique<KLDocumentModel>();
        auto tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);

        model->SetDocument(first);
        QVERIFY(reset.count() >= 1);
        // Attaching may reset the model more than once, so the count is noted and only compared
        // with later ones.
        const int resets = reset.count();
        model->SetDocument(first);
        // Attaching the current document again is no change and must not reset the model, which
        // would cost views their selection and scroll position.
        QCOMPARE(reset.count(), resets);

        model->SetDocument(second);
        QVERIFY(reset.count() > resets);
        // Switching cuts the link on both sides: the old document forgets the model as well.
        QVERIFY(!first->GetModel());
        QCOMPARE(second->GetModel(), model.get());
        QCOMPARE(RowNames(*model), QStringList{"Only"});
        // The first document no longer reaches the model.
        first->SetLayerName(1, "Changed");
        first->DeleteLayer(1);
        // The renamed and then deleted layer belongs to the first document. A connection left
        // behind would change or remove the row of the second one.
        QCOMPARE(RowNames(*model), QStringList{"Only"});

        // Detaching keeps the rows until the next fill.
        model->SetDocument(nullptr);
        QVERIFY(!second->GetModel());
        QCOMPARE(RowNames(*model), QStringList{"Only"});
        second->SetLayerName(1, "Renamed");
        QCOMPARE(RowNames(*model), QStringList{"Only"});

        model->SetDocument(second);
        // The tester watches the model and so goes before it.
        tester.reset();
        model.reset();
        // The destructor of the model has to clear the document's pointer to it, as the document
        // lives on.
        QVERIFY(!second->GetModel());
    }

    void freedDocumentEmptiesTheModel()
    {
        KLDocumentInterface* document = ThreeLayers();
        KLDocumentModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetDocument(document);
        // Freeing the document differs from SetDocument(nullptr): the rows go too, where detaching
        // keeps them.
        QVERIFY(KLDocumentFactory::Instance()->Release(document));
        QVERIFY(!model.GetDocument());
        QCOMPARE(model.rowCount(), 0);
        // After the release these calls have no document to work on; they must return without
        // reaching for the freed one.
        model.SetName(0, "Nobody");
        model.UpdateLayerThumbnail(0);
        model.UpdateDocumentPreview();
        DocumentModelTest::SettleThumbnails();
        QCOMPARE(model.rowCount(), 0);
    }

    void complexFilter()
    {
        KLDocumentModel model;
        // The caller owns the returned filter, so each one goes into a unique_ptr. Without a
        // document it is an empty stack and not null.
        std::unique_ptr<KLColorTransformBase> detached(model.CreateComplexFilter());
        const auto* empty = dynamic_cast<const KLColorTransformStack*>(detached.get());
        QVERIFY(empty && empty->isEmpty());

        KLDocumentInterface* document = ThreeLayers();
        model.SetDocument(document);
        KLChannelModel* channels = document->GetChannelModel();
        QVERIFY(channels->SetVisible(channels->index(1, 0), false));
        const KLRGBChannelFilter shown = channels->CurrentFilter();
        // Makes sure that hiding the channel really changed the filter; otherwise the comparisons
        // below would hold for a filter that does nothing.
        QVERIFY(shown.GetChannelFilter() != KLRGBChannelFilter::ShowAll);
        std::unique_ptr<KLColorTransformBase> filter(model.CreateComplexFilter());
        // A snapshot: showing every channel again does not reach it.
        QVERIFY(channels->SetVisible(channels->index(0, 0), true));
        KLRGBA32i expected(0xFF804020u);
        // The filter changes the pixel in place. Its colour bytes 0x80, 0x40 and 0x20 differ from
        // each other and from 0, so the change can be seen in the value.
        shown(expected);
        QVERIFY(expected != KLRGBA32i(0xFF804020u));
        KLRGBA32i pixel(0xFF804020u);
        (*filter)(pixel);
        // The channels were shown again in between. Equal pixels therefore mean that the model's
        // filter still uses the state from when it was created.
        QCOMPARE(pixel.argb, expected.argb);
        QVERIFY(!dynamic_cast<const KLRGBA32ColorProfileTransform*>(
            static_cast<KLColorTransformStack*>(filter.get())->Top()));

        // With the colour profile manager the working profile comes last.
        QTemporaryDir noProfiles;
        VNCMSManager::InitInstance(noProfiles.path());
        std::unique_ptr<KLColorTransformBase> managed(model.CreateComplexFilter());
        // Released before the check, since a failing QVERIFY leaves the slot at once and would
        // keep the manager alive for the slots after it.
        VNCMSManager::ReleaseInstance();
        QVERIFY(dynamic_cast<const KLRGBA32ColorProfileTransform*>(
            static_cast<KLColorTransformStack*>(managed.get())->Top()));
    }

    void aboutToCloseStopsThumbnails()
    {
        KLDocumentInterface* document = ThreeLayers();
        QVERIFY(DocumentModelTest::QuietDocument(document));
        KLDocumentModel model;
        model.SetDocument(document);
        DocumentModelTest::SettleThumbnails();
        QSignalSpy pictures(&model, &KLDocumentModel::DocumentThumbnailChanged);

        // A job runs when the document announces that it closes: the model
        // waits for it and starts nothing more for that document.
        model.UpdateDocumentPreview();
        emit document->AboutToClose(document);
        // A new picture for the layer and the signal after it would normally lead to new
        // thumbnails. The thumbnail checked below stays red, so the model ignored both.
        document->SetLayerImage(1, DocumentFixture::Filled(QSize(40, 30), Blue));
        emit document->CompositionChanged(QRect());
        model.UpdateDocumentPreview();
        model.UpdateMaskThumbnail(1);
        DocumentModelTest::SettleThumbnails();
        // The preview requested before the announcement must not be delivered either, hence 0 and
        // not 1.
        QCOMPARE(pictures.count(), 0);
        QCOMPARE(DocumentModelTest::CentreColour(
                     DocumentModelTest::RoleImage(model, 0, KLDocumentModel::LayerThumbnailRole)),
                 QRgb(Red));
        // AboutToClose ends only the thumbnail work. The document stays attached and its rows
        // remain until it is freed or replaced.
        QCOMPARE(model.GetDocument(), document);
        QCOMPARE(model.rowCount(), 3);

        // Attached again, the document is served as before.
        model.SetDocument(nullptr);
        // Detaching first is necessary, as setting the document that is already attached changes
        // nothing and would not start the thumbnails again.
        model.SetDocument(document);
        DocumentModelTest::SettleThumbnails();
        QVERIFY(pictures.count() >= 1);
        // The picture set while the thumbnails were stopped shows up now, so attaching draws them
        // from the present layers and not from stored results.
        QCOMPARE(DocumentModelTest::CentreColour(
                     DocumentModelTest::RoleImage(model, 0, KLDocumentModel::LayerThumbnailRole)),
                 QRgb(Blue));
    }

    void switchDocumentsWhileJobsRun()
    {
        // The large size makes the jobs long enough to be still at work when the document is
        // switched and freed.
        const QSize size(3000, 2000);
        KLDocumentInterface* first = m_fixture->CreateWithLayers(size, {Red, Green, Blue});
        KLDocumentInterface* second = m_fixture->CreateWithLayers(size, {Blue, Red, Green});
        QVERIFY(DocumentModelTest::SettleComposition(first));
        QVERIFY(DocumentModelTest::SettleComposition(second));
        KLDocumentModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetDocument(first);
        // The first document's jobs end here; the second one's start.
        model.SetDocument(second);
        // What the first jobs left undelivered belongs to no job of the
        // second document; freeing it waits for the jobs that read it.
        QCoreApplication::processEvents();
        QVERIFY(KLDocumentFactory::Instance()->Release(second));
        // Freeing the attached document empties the model, even with results of its jobs on their
        // way.
        QCOMPARE(model.rowCount(), 0);
        DocumentModelTest::SettleThumbnails();
        // The first document was given up at the switch, so its release finds no link to the model
        // and the rows stay at 0.
        QVERIFY(KLDocumentFactory::Instance()->Release(first));
        QCOMPARE(model.rowCount(), 0);
    }

    void detachOrFreeWhileJobsRun_data()
    {
        QTest::addColumn<bool>("free");
        // The two rows differ in how the document goes away: by SetDocument(nullptr), after which
        // it still exists, or by Release, which destroys it.
        QTest::newRow("detach") << false;
        QTest::newRow("free") << true;
    }
    void detachOrFreeWhileJobsRun()
    {
        QFETCH(bool, free);
        // Large layers with masks keep every kind of job busy for a while.
        const QSize size(3000, 2000);
        KLDocumentInterface* document = m_fixture->CreateWithLayers(size, {Red, Green, Blue, Red});
        // Starts at 1 because index 0 is the composite. The four layers below it each get a
        // half-transparent mask, so that there are mask thumbnails to compute as well.
        for (uint index = 1; index < document->GetLayersCount(); ++index)
            document->CreateMask(index, DocumentFixture::Filled(size, 0x80000000), true);
        QVERIFY(DocumentModelTest::SettleComposition(document));

        KLDocumentModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy documentThumbnail(&model, &KLDocumentModel::DocumentThumbnailChanged);
        QSignalSpy thumbnails(&model, &QAbstractItemModel::dataChanged);
        model.SetDocument(document);
        // More requests pile up behind the running jobs.
        model.UpdateDocumentPreview();
        // These take rows, so they concern the first and the last of the four layers.
        model.UpdateLayerThumbnail(0);
        model.UpdateMaskThumbnail(3);

        if (free)
            QVERIFY(KLDocumentFactory::Instance()->Release(document));
        else
            model.SetDocument(nullptr);
        // Changes announced up to this point are legitimate, so they are dropped from the spy;
        // from here on none may come. The spy for the document thumbnail is not cleared, as that
        // signal must never have been sent.
        thumbnails.clear();
        // Results and finish signals of the jobs still arrive: nothing is
        // stored and nothing new starts.
        DocumentModelTest::SettleThumbnails();
        QCOMPARE(documentThumbnail.count(), 0);
        QCOMPARE(thumbnails.count(), 0);
        // Both ways to lose the document show here: freeing it removes the rows, while detaching
        // leaves the four that were filled in.
        QCOMPARE(model.rowCount(), free ? 0 : 4);
        QVERIFY(model.GetDocumentThumbnail().isNull());

        // The model serves the next document.
        KLDocumentInterface* next = m_fixture->CreateWithLayers(QSize(64, 64), {Green});
        model.SetDocument(next);
        DocumentModelTest::SettleThumbnails();
        QCOMPARE(model.rowCount(), 1);
        // The one row shows the colour of the new document's layer. A red picture here would be a
        // late result of the old jobs, stored in the wrong place.
        QCOMPARE(DocumentModelTest::CentreColour(
                     DocumentModelTest::RoleImage(model, 0, KLDocumentModel::LayerThumbnailRole)),
                 QRgb(Green));
        QVERIFY(!model.GetDocumentThumbnail().isNull());
    }
};

VARNEX_TEST_MAIN(TestDocumentModel)
#include "tst_documentmodel.moc"
