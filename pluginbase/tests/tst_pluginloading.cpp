// Loads a real plug-in file and reaches its objects only through the
// interfaces, as the application's loader does: the container by its
// interface id, the objects by qobject_cast and dynamic_cast across the
// plug-in boundary, and back from the plug-in into the application's own
// trigger objects.

#include "IBrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushFactory.h"
#include "IBrushShapeDynamics.h"
#include "IPixmapBrush.h"
#include "TestPluginIds.h"
#include "VNAdjustment.h"
#include "VNAdjustmentWidget.h"
#include "VNBrushPlugin.h"
#include "VNImageFilePlugin.h"
#include "VNImageFileWriter.h"
#include "VNPlugin.h"
#include "VNPluginContainer.h"
#include "VNTrigger.h"

#include <QtCore/QBuffer>
#include <QtCore/QPluginLoader>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtTest/QtTest>

namespace
{
// A trigger of the application's side that the plug-in's adjustment fires.
class CountingTrigger : public VNTrigger
{
public:
    void Fire() override { ++count; }
    int count = 0;
};

// Gives a brush made by the factory back at the end of a test.
struct BrushGuard
{
    // The destructor hands this brush back through the factory, so the factory must outlive the
    // guard. A null brush skips the call, which is how a test opts out after releasing the brush
    // by hand.
    IBrushFactory* factory;
    IBrush* brush;
    ~BrushGuard()
    {
        if (brush)
            factory->ReleaseBrush(brush);
    }
};
} // namespace

// QtTest runs initTestCase first, then the test slots in declaration order, and cleanupTestCase
// last. All of them share one loaded library and one container, so a test must leave the plug-in
// objects usable for those after it.
class TestPluginLoading : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        loader.setFileName(QStringLiteral(TEST_PLUGIN_FILE));
        // A failed check here makes QtTest skip the test functions, which all depend on a loaded
        // library and a valid container.
        QVERIFY2(loader.load(), qPrintable(loader.errorString()));
        container = qobject_cast<VNIPluginContainer*>(loader.instance());
        QVERIFY(container);
        // The tests look their objects up in GetPlugins, so the container is asked to create them
        // once, before the first test function runs.
        container->CreatePlugins();
    }

    void rootAnswersContainerId()
    {
        QObject* root = loader.instance();
        // Comparing as void pointers makes the exact address matter. The lookup by id and the
        // lookup by class name must both answer the address of the VNIPluginContainer part, which
        // can differ from that of the QObject part.
        QCOMPARE(root->qt_metacast("Varnex.PluginContainer/1.0"), static_cast<void*>(container));
        QCOMPARE(root->qt_metacast("VNIPluginContainer"), static_cast<void*>(container));
        VNPluginContainer* base = qobject_cast<VNPluginContainer*>(root);
        QVERIFY(base);
        // The implicit adjustment from the class to its interface must land on the same address
        // that the lookup by id gave.
        QCOMPARE(static_cast<VNIPluginContainer*>(base), container);
    }

    void handsOutEveryObjectOnce()
    {
        QStringList ids;
        for (VNPlugin* plugin : container->GetPlugins())
            ids << plugin->GetUID();
        // Comparing whole lists checks the order as well as the content, so a missing, doubled or
        // reordered object fails.
        QCOMPARE(ids, (QStringList{TEST_TOOL_UID, TEST_IMAGEFILE_UID, TEST_ADJUSTMENT_UID, TEST_BRUSHTOOL_UID,
                                   TEST_BRUSHFACTORY_UID}));
    }

    void objectsAnswerTheirInterfaces_data()
    {
        // The column names and types must match the QFETCH lines of the test function exactly. The
        // kind column decides which of the casts there has to succeed.
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<QString>("kind");
        // Three rows share interface type 1, so the type number alone does not tell these objects
        // apart; the casts have to.
        QTest::newRow("tool") << TEST_TOOL_UID << 1 << "tool";
        QTest::newRow("image file plug-in") << TEST_IMAGEFILE_UID << 2 << "image file";
        QTest::newRow("adjustment") << TEST_ADJUSTMENT_UID << 1 << "adjustment";
        QTest::newRow("brush tool") << TEST_BRUSHTOOL_UID << 3 << "brush tool";
        QTest::newRow("brush factory") << TEST_BRUSHFACTORY_UID << 1 << "brush factory";
    }
    void objectsAnswerTheirInterfaces()
    {
        QFETCH(QString, uid);
        QFETCH(int, interfaceType);
        QFETCH(QString, kind);
        VNPlugin* plugin = Find(uid);
        QVERIFY(plugin);
        QCOMPARE(int(plugin->GetInterfaceType()), interfaceType);
        QCOMPARE(plugin->GetProductVersion(), 240u);
        // Going through the QObject pointer makes this a real downcast that is decided by the
        // meta-object at run time.
        QVERIFY(qobject_cast<VNPlugin*>(static_cast<QObject*>(plugin)));
        // These four lines check both directions: a cast must succeed for its own kind and give
        // null for the others. For the row "tool" all four must give null.
        QCOMPARE(bool(qobject_cast<VNImageFilePlugin*>(plugin)), kind == QLatin1String("image file"));
        QCOMPARE(bool(qobject_cast<VNBrushPlugin*>(plugin)), kind == QLatin1String("brush tool"));
        // VNAdjustment shares the meta-object of VNPlugin, so qobject_cast could not single it
        // out. dynamic_cast relies on the type information matching on both sides of the library
        // boundary.
        QCOMPARE(bool(dynamic_cast<VNAdjustment*>(plugin)), kind == QLatin1String("adjustment"));
        QCOMPARE(bool(dynamic_cast<IBrushFactory*>(plugin)), kind == QLatin1String("brush factory"));
    }

    void writerReportsProgressAcrossTheBoundary()
    {
        auto* files = qobject_cast<VNImageFilePlugin*>(Find(TEST_IMAGEFILE_UID));
        QVERIFY(files);
        QCOMPARE(files->GetFormatCapabilities(QStringLiteral("TST")), 2);
        VNImageFileWriter* writer = files->CreateWriter(QStringLiteral("TST"));
        QVERIFY(writer);
        QCOMPARE(qobject_cast<VNImageFileWriter*>(static_cast<QObject*>(writer)), writer);

        // The spies must exist before WriteDocument is called, because they record only what is
        // emitted after they connect.
        QSignalSpy range(writer, &VNImageFileWriter::WriteProgressRangeChanged);
        QSignalSpy progress(writer, &VNImageFileWriter::WriteProgressChanged);
        QSignalSpy finished(writer, &VNImageFileWriter::WriteFinished);
        // This spy finds the signal by its text signature, the three above by member function
        // pointer, so both ways of connecting are exercised on a plug-in object.
        QSignalSpy stage(writer, SIGNAL(ProgressStageChanged(QString)));
        writer->WriteDocument(nullptr, QStringLiteral("out.tst"), false, nullptr);

        QCOMPARE(range.count(), 1);
        QCOMPARE(range.at(0), (QVariantList{0, 2}));
        // With the range 0 to 2 the writer reports two steps, and the second one carries 2, the
        // upper end of the range.
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.at(1).at(0).toInt(), 2);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(stage.count(), 1);
        QCOMPARE(stage.at(0).at(0).toString(), QStringLiteral("Writing out.tst"));
        QCOMPARE(writer->GetLastError(), 2);

        // A QPointer turns null when its object is destroyed, so the check after the release shows
        // that the writer is deleted at once and not later from the event loop.
        QPointer<VNImageFileWriter> watched(writer);
        QVERIFY(files->ReleaseWriter(writer));
        QVERIFY(!watched);
        // The pointer dangles by now, so the plug-in has to refuse it by its address without
        // touching the object.
        QVERIFY(!files->ReleaseWriter(writer));
    }

    void adjustmentFiresTheApplicationsTriggers()
    {
        auto* adjustment = dynamic_cast<VNAdjustment*>(Find(TEST_ADJUSTMENT_UID));
        QVERIFY(adjustment);
        // The session string is the key under which the triggers, the data and the widget are kept
        // in the calls below.
        const QString session = adjustment->CreateSession();
        CountingTrigger aboutChange, change, release;
        adjustment->AddAboutChangeTrigger(session, &aboutChange);
        adjustment->AddChangeTrigger(session, &change);
        // The same trigger is added twice on purpose: one data change must still fire it once, as
        // the count of 1 below requires.
        adjustment->AddChangeTrigger(session, &change);
        adjustment->AddReleaseTrigger(session, &release);

        QVERIFY(adjustment->SetSessionData(session, QByteArray("params")));
        QCOMPARE(adjustment->GetSessionData(session), QByteArray("params"));
        QCOMPARE(aboutChange.count, 1);
        QCOMPARE(change.count, 1);

        VNAdjustmentWidget* widget = adjustment->CreateSessionWidget(session);
        QVERIFY(widget);
        QCOMPARE(qobject_cast<VNAdjustmentWidget*>(static_cast<QObject*>(widget)), widget);
        QCOMPARE(adjustment->GetSessionWidget(session), widget);
        QPointer<VNAdjustmentWidget> watched(widget);

        // Releasing the session fires the release trigger and destroys the widget before the call
        // returns. The triggers are locals of this test, so they must outlive the session.
        QVERIFY(adjustment->ReleaseSession(session));
        QCOMPARE(release.count, 1);
        QVERIFY(!watched);
        QVERIFY(!adjustment->ReleaseSession(session));
    }

    void brushFactoryHandsOutFacets()
    {
        auto* factory = dynamic_cast<IBrushFactory*>(Find(TEST_BRUSHFACTORY_UID));
        QVERIFY(factory);
        QCOMPARE(factory->GetBrushTypes(), (QSet<QString>{TEST_ROUND_BRUSH, TEST_PIXMAP_BRUSH}));
        QVERIFY(!factory->CreateBrush(QStringLiteral("{unknown}")));

        // The guard returns the brush even when a failed check leaves the test early.
        BrushGuard round{factory, factory->CreateBrush(QStringLiteral(TEST_ROUND_BRUSH))};
        QVERIFY(round.brush);
        QCOMPARE(round.brush->GetTypeID(), QStringLiteral(TEST_ROUND_BRUSH));
        QVERIFY(!factory->ToPixmapBrush(round.brush));
        // The factory's answer and the direct cast must agree that a round brush has no pixmap
        // side.
        QVERIFY(!dynamic_cast<IPixmapBrush*>(round.brush));
        IBrushShapeDynamics* shape = factory->ToShapeDynamics(round.brush);
        QVERIFY(shape);
        // The facet the factory answers is the one a cross-cast finds.
        QCOMPARE(dynamic_cast<IBrushShapeDynamics*>(round.brush), shape);
        IBrushColorDynamics* color = factory->ToColorDynamics(round.brush);
        QVERIFY(color);
        QCOMPARE(dynamic_cast<const IBrushColorDynamics*>(static_cast<const IBrush*>(round.brush)), color);
        // A negative step count is not stored as given: -3 reads back as 0.
        color->SetColorDynamicsSteps(-3);
        QCOMPARE(color->GetColorDynamicsSteps(), 0);

        BrushGuard pixmap{factory, factory->CreateBrush(QStringLiteral(TEST_PIXMAP_BRUSH))};
        IPixmapBrush* tip = factory->ToPixmapBrush(pixmap.brush);
        QVERIFY(tip);
        QImage picture(24, 12, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        tip->SetImage(picture);
        // GetSize gives one number for a picture of 24 by 12, here 24, the longer side and also
        // the width. The image itself must keep both measures.
        QCOMPARE(pixmap.brush->GetSize(), 24);
        QCOMPARE(pixmap.brush->GetImage().size(), QSize(24, 12));
    }

    void brushFactoryCopiesAndReleases()
    {
        auto* factory = dynamic_cast<IBrushFactory*>(Find(TEST_BRUSHFACTORY_UID));
        QVERIFY(factory);
        BrushGuard original{factory, factory->CreateBrush(QStringLiteral(TEST_PIXMAP_BRUSH))};
        // The name is set before cloning, so finding it in the copy shows that the state was
        // copied and not just the type.
        original.brush->SetName(QStringLiteral("Leaf"));
        BrushGuard copy{factory, factory->CloneBrush(original.brush)};
        QVERIFY(copy.brush);
        QVERIFY(copy.brush != original.brush);
        QCOMPARE(copy.brush->GetName(), QStringLiteral("Leaf"));
        QVERIFY(factory->ToPixmapBrush(copy.brush));
        QVERIFY(!factory->CloneBrush(nullptr));

        QBuffer record;
        QVERIFY(record.open(QIODevice::ReadWrite));
        QVERIFY(copy.brush->Serialize(&record));
        // Writing leaves the buffer positioned at its end; without the rewind Deserialize would
        // find nothing to read.
        record.seek(0);
        // The record comes from a pixmap brush but is read into a round one, so the name must
        // survive a change of brush type.
        BrushGuard read{factory, factory->CreateBrush(QStringLiteral(TEST_ROUND_BRUSH))};
        QVERIFY(read.brush->Deserialize(&record));
        QCOMPARE(read.brush->GetName(), QStringLiteral("Leaf"));

        QVERIFY(factory->ReleaseBrush(copy.brush));
        QVERIFY(!factory->ReleaseBrush(copy.brush));
        // The brush is already released, and null keeps the guard's destructor from handing it
        // back once more.
        copy.brush = nullptr;
    }

    void brushToolStrokesAPath()
    {
        auto* tool = qobject_cast<VNBrushPlugin*>(Find(TEST_BRUSHTOOL_UID));
        QVERIFY(tool);
        QCOMPARE(tool->GetIcon().size(), QSize(16, 16));
        QPainterPath path(QPointF(0, 0));
        // The line from (0, 0) to (30, 40) has the length sqrt(900 + 1600) = 50, the value
        // expected below. The property is read by name, so the test needs no header of the
        // concrete tool.
        path.lineTo(30, 40);
        tool->StrokePath(path);
        QCOMPARE(tool->property("strokedLength").toDouble(), 50.0);
    }

    void cleanupTestCase()
    {
        // The guarded pointers are collected before the release, because the container's list is
        // empty afterwards and could not show whether the objects were destroyed.
        QList<QPointer<VNPlugin>> objects;
        for (VNPlugin* plugin : container->GetPlugins())
            objects << plugin;
        container->ReleasePlugins();
        QVERIFY(container->GetPlugins().isEmpty());
        for (const QPointer<VNPlugin>& object : objects)
            QVERIFY(!object);
        // Unloading comes last, since the code of the plug-in objects, destructors included, lives
        // in the library.
        QVERIFY(loader.unload());
    }

private:
    // Searches the container's current list from the front and answers null for an unknown id, so
    // callers check the result before using it.
    VNPlugin* Find(const QString& uid)
    {
        for (VNPlugin* plugin : container->GetPlugins())
            if (plugin->GetUID() == uid)
                return plugin;
        return nullptr;
    }

    QPluginLoader loader;
    // Points into the root object, which belongs to the loaded library and goes away when it is
    // unloaded.
    VNIPluginContainer* container = nullptr;
};

VARNEX_TEST_MAIN(TestPluginLoading)
#include "tst_pluginloading.moc"
