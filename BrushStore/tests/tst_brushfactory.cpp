// The brush factory of the built plug-in file: its kinds, making, copying and
// releasing brushes, the casts by name, foreign brushes, the application's
// loader and threads sharing the factory.
#include "BrushStoreFixture.h"
#include "VNApplication.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPluginLoader>
#include <QtCore/QSet>
#include <QtTest/QTest>

#include <thread>

using BrushStoreTest::LoadedBrushStore;

// Checks the factory through its public interfaces only. Apart from the two tests that drive a
// loader or the application themselves, each run of a test function builds its own
// LoadedBrushStore, so no brush passes from one test or data row to the next.
class tst_brushfactory : public QObject
{
    Q_OBJECT

private slots:
    void kindsAfterLoading()
    {
        LoadedBrushStore store;
        // A failed QVERIFY leaves the function, so the calls through the pointers below are not
        // reached without a factory.
        QVERIFY(store.Factory());
        // Compared as sets, so the order of the kinds is free but a missing or additional one
        // fails. The outer parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE(store.Factory()->GetBrushTypes(),
                 (QSet<QString>{BrushStoreTest::RoundKind, BrushStoreTest::PixmapKind, BrushStoreTest::SoftRoundKind}));
        QCOMPARE(store.Plugin()->GetName(), QStringLiteral("Basic brushes"));
        QCOMPARE(store.Plugin()->GetVersion(), 1);
        QCOMPARE(int(store.Plugin()->GetInterfaceType()), 1);
    }

    // One row for each kind. The column names and types must match the QFETCH lines of
    // makesEachKind, or the fetch fails at run time.
    void makesEachKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("pixmap");
        QTest::addColumn<bool>("hardness");
        QTest::newRow("round") << BrushStoreTest::RoundKind << "Round brush" << "RoundBrush" << false << true;
        // The plug-in object itself carries this id as well, so the row makes sure that asking for
        // it gives a brush.
        QTest::newRow("pixmap, not a second factory")
            << BrushStoreTest::PixmapKind << "Pixmap brush" << "PixmapBrush" << true << false;
        QTest::newRow("soft round") << BrushStoreTest::SoftRoundKind << "Soft round brush" << "SoftRoundBrush"
                                    << false << true;
    }
    // Checks a fresh brush's defaults, then that the factory's casts and Qt's casts by class name
    // lead to the same interfaces.
    void makesEachKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(bool, pixmap);
        QFETCH(bool, hardness);
        LoadedBrushStore store;
        IBrushFactory* factory = store.Factory();
        IBrush* brush = store.Make(kind);
        QVERIFY(brush);
        QCOMPARE(brush->GetTypeID(), kind);
        QCOMPARE(brush->GetName(), name);
        QCOMPARE(brush->SupportsHardness(), hardness);
        QVERIFY(brush->SupportsResize());
        QCOMPARE(factory->ToPixmapBrush(brush) != nullptr, pixmap);
        QVERIFY(factory->ToShapeDynamics(brush));
        QVERIFY(factory->ToColorDynamics(brush));

        // The interface pointer is turned into the QObject of the same brush through its run-time
        // type, since the name checks below need the meta-object.
        auto* object = dynamic_cast<QObject*>(brush);
        QVERIFY(object);
        // Without a parent no other QObject deletes the brush, which leaves its release to the
        // factory.
        QVERIFY(!object->parent());
        QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
        QVERIFY(object->qt_metacast(className.toLatin1().constData()));
        // Each interface can lie at its own address within the object, so the cast by name has to
        // return the adjusted pointer. Comparing as void pointers catches a cast that returns the
        // start of the object instead.
        QCOMPARE(object->qt_metacast("IBrush"), static_cast<void*>(brush));
        QCOMPARE(object->qt_metacast("IBrushShapeDynamics"), static_cast<void*>(factory->ToShapeDynamics(brush)));
        QCOMPARE(object->qt_metacast("IBrushColorDynamics"), static_cast<void*>(factory->ToColorDynamics(brush)));
        // For the round and soft round kinds both sides are null, so this also checks that the
        // name is refused there.
        QCOMPARE(object->qt_metacast("IPixmapBrush"), static_cast<void*>(factory->ToPixmapBrush(brush)));
    }

    // The number in a row selects the case in the switch of factoryCases; a new row needs a case
    // of the same number.
    void factoryCases_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("unknown kind makes nothing") << 0;
        QTest::newRow("kind ids are case-sensitive") << 1;
        QTest::newRow("null brush: no clone, no facets, no release") << 2;
        QTest::newRow("released twice: true, then false") << 3;
        QTest::newRow("a clone is independent") << 4;
        QTest::newRow("a clone of a clone keeps every setting") << 5;
    }
    void factoryCases()
    {
        QFETCH(int, which);
        LoadedBrushStore store;
        IBrushFactory* factory = store.Factory();
        switch (which)
        {
        case 0:
            // This id follows directly on the three known ones, so a lookup that matched only the
            // beginning would be caught.
            QVERIFY(!factory->CreateBrush(QStringLiteral("{00000000-0000-0000-0000-000000000004}")));
            QVERIFY(!factory->CreateBrush(QString()));
            break;
        case 1:
            QVERIFY(!factory->CreateBrush(QStringLiteral("{00000000-0000-0000-0000-00000000000A}").toLower()));
            break;
        case 2:
            // None of these calls may dereference the pointer; they answer with null or false.
            QVERIFY(!factory->CloneBrush(nullptr));
            QVERIFY(!factory->ToShapeDynamics(nullptr));
            QVERIFY(!factory->ToColorDynamics(nullptr));
            QVERIFY(!factory->ToPixmapBrush(nullptr));
            QVERIFY(!factory->ReleaseBrush(nullptr));
            break;
        case 3:
        {
            // Made by the factory directly, not by store.Make, so that the fixture does not
            // release it once more.
            IBrush* brush = factory->CreateBrush(BrushStoreTest::RoundKind);
            QVERIFY(factory->ReleaseBrush(brush));
            // Only the pointer's value may be used here, as the brush has already been released;
            // the factory has to recognise that it no longer owns it.
            QVERIFY(!factory->ReleaseBrush(brush));
            break;
        }
        case 4:
        {
            IBrush* original = store.Make(BrushStoreTest::SoftRoundKind);
            IBrush* copy = store.Clone(original);
            QVERIFY(copy && copy != original);
            copy->SetSize(40);
            copy->SetName(QStringLiteral("Copy"));
            // The original must still have its defaults, size 16 and the kind's name, after the
            // copy was changed.
            QCOMPARE(original->GetSize(), 16);
            QCOMPARE(original->GetName(), QStringLiteral("Soft round brush"));
            break;
        }
        case 5:
        {
            IBrush* original = store.Make(BrushStoreTest::PixmapKind);
            // The numeric settings all have different values, so two that were exchanged in
            // copying would show up.
            original->SetAngle(30);
            original->SetHardness(40);
            original->SetRoundness(70);
            original->SetSpacing(55);
            original->SetSize(48);
            original->SetFlipX(true);
            original->SetFlipY(true);
            original->SetUseAirbrush(true);
            original->SetAirbrushIntensity(0.25);
            original->SetUseRoundness(false);
            original->SetName(QStringLiteral("Leaf"));
            BrushStoreTest::Shape(original)->SetUseSizeDynamics(true);
            BrushStoreTest::Shape(original)->SetSizeDynamicsSteps(7);
            BrushStoreTest::Shape(original)->SetSizeDynamicsMinSize(30);
            BrushStoreTest::Colors(original)->SetUseColorDynamics(true);
            BrushStoreTest::Colors(original)->SetColorDynamicsSteps(9);
            // Two copies in a row: a setting that the first clone takes over but does not hand on
            // is lost in the second.
            IBrush* copy = store.Clone(store.Clone(original));
            QVERIFY(copy);
            QCOMPARE(copy->GetTypeID(), BrushStoreTest::PixmapKind);
            QCOMPARE(copy->GetAngle(), 30.0);
            QCOMPARE(copy->GetHardness(), 40.0);
            QCOMPARE(copy->GetRoundness(), 70.0);
            QCOMPARE(copy->GetSpacing(), 55.0);
            QCOMPARE(copy->GetSize(), 48);
            QVERIFY(copy->GetFlipX() && copy->GetFlipY() && copy->GetUseAirbrush() && !copy->GetUseRoundness());
            QCOMPARE(copy->GetAirbrushIntensity(), 0.25);
            QCOMPARE(copy->GetName(), QStringLiteral("Leaf"));
            QVERIFY(BrushStoreTest::Shape(copy)->GetUseSizeDynamics());
            QCOMPARE(BrushStoreTest::Shape(copy)->GetSizeDynamicsSteps(), 7);
            QCOMPARE(BrushStoreTest::Shape(copy)->GetSizeDynamicsMinSize(), 30.0);
            QVERIFY(BrushStoreTest::Colors(copy)->GetUseColorDynamics());
            QCOMPARE(BrushStoreTest::Colors(copy)->GetColorDynamicsSteps(), 9);
            // Compares the pixels and the outline, which also covers the tip picture and the way
            // angle, flips and roundness act on it.
            QCOMPARE(copy->GetImage(), original->GetImage());
            QCOMPARE(copy->GetShape(), original->GetShape());
            break;
        }
        // Reached only if a row's number has no case, which would otherwise pass without checking
        // anything.
        default:
            QFAIL("no such case");
        }
    }

    // Looks at the names the plug-in's objects answer to. The container and the factory are
    // separate objects, so the root must refuse the factory's name while the plug-in accepts it.
    void castsByName()
    {
        LoadedBrushStore store;
        QObject* root = store.Root();
        QVERIFY(root->qt_metacast("BrushStore"));
        QVERIFY(root->qt_metacast("VNPluginContainer"));
        QVERIFY(root->qt_metacast("VNIPluginContainer"));
        // qobject_cast to an interface asks for its id string rather than the class name, so a
        // container has to answer to such an id too.
        QVERIFY(root->qt_metacast("Varnex.PluginContainer/1.0"));
        QVERIFY(!root->qt_metacast("BrushFactory"));
        QVERIFY(store.Plugin()->qt_metacast("BrushFactory"));
        QCOMPARE(store.Plugin()->qt_metacast("IBrushFactory"), static_cast<void*>(store.Factory()));
        QVERIFY(store.Plugin()->qt_metacast("VNPlugin"));
        // The metadata is read from the plug-in file by a loader of its own, without asking it for
        // an instance.
        QCOMPARE(QPluginLoader(QStringLiteral(BRUSHSTORE_PLUGIN_FILE)).metaData().value(QStringLiteral("IID")).toString(),
                 QStringLiteral("BrushStore/1.0"));
        QCOMPARE(QPluginLoader(QStringLiteral(BRUSHSTORE_PLUGIN_FILE))
                     .metaData()
                     .value(QStringLiteral("className"))
                     .toString(),
                 QStringLiteral("BrushStore"));
        QCOMPARE(QFileInfo(QStringLiteral(BRUSHSTORE_PLUGIN_FILE)).fileName(), QStringLiteral("BrushStore.so"));
    }

    // Uses a loader directly, because the fixture would release the plug-ins itself at the end.
    void releaseRemovesTheFactory()
    {
        QPluginLoader loader(QStringLiteral(BRUSHSTORE_PLUGIN_FILE));
        auto* root = qobject_cast<VNIPluginContainer*>(loader.instance());
        QVERIFY(root);
        root->CreatePlugins();
        QCOMPARE(root->GetPlugins().size(), 1);
        root->ReleasePlugins();
        QVERIFY(root->GetPlugins().isEmpty());
        // Releasing an already empty container has to be harmless; the loader is unloaded only
        // after that.
        root->ReleasePlugins();
        loader.unload();
    }

#ifdef FOREIGN_BRUSH_PLUGIN_FILE
    // Each factory has to refuse brushes made by the other, for cloning as well as for release.
    // Built only when the path of a second brush plug-in is defined.
    void foreignBrushRefused()
    {
        LoadedBrushStore store;
        QPluginLoader foreignLoader(QStringLiteral(FOREIGN_BRUSH_PLUGIN_FILE));
        auto* foreignRoot = qobject_cast<VNIPluginContainer*>(foreignLoader.instance());
        QVERIFY(foreignRoot);
        foreignRoot->CreatePlugins();
        IBrushFactory* foreignFactory = nullptr;
        for (VNPlugin* plugin : foreignRoot->GetPlugins())
            if (auto* factory = dynamic_cast<IBrushFactory*>(plugin))
                foreignFactory = factory;
        QVERIFY(foreignFactory);
        // A QSet has no fixed order, so this is an arbitrary kind of the other factory, which must
        // offer at least one. The string is copied before the temporary set ends.
        const QString foreignKind = *foreignFactory->GetBrushTypes().cbegin();
        IBrush* foreign = foreignFactory->CreateBrush(foreignKind);
        QVERIFY(foreign);
        foreign->SetName(QStringLiteral("Mine"));

        QVERIFY(!store.Factory()->CloneBrush(foreign));
        QVERIFY(!store.Factory()->ReleaseBrush(foreign));
        // Untouched: still the other factory's, with its settings.
        QCOMPARE(foreign->GetName(), QStringLiteral("Mine"));
        // The refused brush stays with the fixture, which releases it through the right factory.
        QVERIFY(!foreignFactory->ReleaseBrush(store.Make(BrushStoreTest::RoundKind)));
        // Comes before the plug-ins are released and the library unloaded, while the factory and
        // the brush's code still exist.
        QVERIFY(foreignFactory->ReleaseBrush(foreign));
        foreignRoot->ReleasePlugins();
        foreignLoader.unload();
    }
#endif

    // The application keeps its factory in static state, so the test starts and ends by checking
    // that there is none. The brush is released before UnloadPlugins, which takes the factory
    // away.
    void throughTheApplication()
    {
        QVERIFY(!VNApplication::GetBrushFactory());
        VNApplication::LoadPlugin(QStringLiteral(BRUSHSTORE_PLUGIN_FILE));
        IBrushFactory* factory = VNApplication::GetBrushFactory();
        QVERIFY(factory);
        QCOMPARE(factory->GetBrushTypes().size(), 3);
        IBrush* brush = factory->CreateBrush(BrushStoreTest::RoundKind);
        QVERIFY(brush);
        QVERIFY(factory->ReleaseBrush(brush));
        VNApplication::UnloadPlugins();
        QVERIFY(!VNApplication::GetBrushFactory());
    }

    // Four threads run 200 rounds each of creating, cloning and releasing on one factory, 800 in
    // all, while also cloning the same shared brush.
    void threadsShareTheFactory()
    {
        LoadedBrushStore store;
        IBrushFactory* factory = store.Factory();
        IBrush* shared = store.Make(BrushStoreTest::PixmapKind);
        const QStringList kinds{BrushStoreTest::RoundKind, BrushStoreTest::PixmapKind, BrushStoreTest::SoftRoundKind};
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        // The thread number is captured by value since the loop goes on changing it; the rest is
        // captured by reference and outlives the threads, which are joined below.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 200; ++i)
                {
                    // Adding the thread number shifts the sequence, so in the same round threads
                    // 0, 1 and 2 ask for different kinds.
                    IBrush* made = factory->CreateBrush(kinds.at((t + i) % 3));
                    // Odd rounds clone the thread's own brush, even rounds the one all threads
                    // share.
                    IBrush* copy = factory->CloneBrush(i % 2 ? made : shared);
                    if (!made || !copy || !factory->ReleaseBrush(copy) || !factory->ReleaseBrush(made)
                        || factory->ReleaseBrush(made))
                        ++failures;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        // Read after all joins, so the count is final.
        QCOMPARE(failures.load(), 0);
    }
};

VARNEX_TEST_MAIN(tst_brushfactory)
#include "tst_brushfactory.moc"
