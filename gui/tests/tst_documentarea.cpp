// The document area: the application-wide access point with its copy names,
// the documents of the area's sub-windows, views opened on their own, and
// documents opened and closed through a document manager.
#include "DocumentFixture.h"
#include "GuiTestFonts.h"
#include "KLDocumentUtilizer.h"
#include "KLMdiArea.h"
#include "TestDocumentManager.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QMainWindow>

#include <memory>

namespace DocumentAreaTest
{
// A main window with the access point, the document area as its central
// widget, a document list and the tests' manager.
struct MainWindowStandIn
{
    // KLMdiArea refuses a second instance, so only one of these objects can exist at a time. The
    // manager comes last because it needs the finished area and the list.
    MainWindowStandIn()
    {
        mdi = new KLMdiArea(&window);
        area = new KLDocumentArea(&window);
        // The window takes ownership of the area here. The destructor may still delete it early,
        // as a deleted widget withdraws from its parent.
        window.setCentralWidget(area);
        window.resize(1000, 800);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("The area's window was not exposed.");
        manager = std::make_unique<TestDocumentManager>(area, &list);
    }
    ~MainWindowStandIn()
    {
        // The documents still open go with their views before the fixture ends.
        delete area;
        // The manager goes after the area, so it still exists while the sub-windows and their
        // documents are torn down.
        manager.reset();
    }

    // Gives the document on success and null when the manager refuses it, so callers check the
    // result before using it. The path and format stay empty, as for a document that was never
    // saved.
    KLDocumentInterface* Open(DocumentFixture& fixture, const QString& name, const QSize& size = QSize(64, 48))
    {
        KLDocumentInterface* document = fixture.CreateWithLayers(size, {0xFF202020u});
        // The name is set before the document is added, so the list can show it from the start.
        document->SetDocumentName(name);
        return manager->AddDocument(document, QString(), QByteArray()) ? document : nullptr;
    }

    // Members are destroyed in reverse order, so the window goes last and takes its child, the
    // access point, with it.
    QMainWindow window;
    KLMdiArea* mdi = nullptr;
    KLDocumentArea* area = nullptr;
    KLDocumentsComboBox list;
    std::unique_ptr<TestDocumentManager> manager;
};
} // namespace DocumentAreaTest

// The access point and the manager are application-wide. Each test therefore keeps its objects
// local, so that the next one starts with neither; accessPointLifetime and oneManagerRegistered
// check this at their start.
class tst_KLMdiArea : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { GuiTestFonts::UseDejaVuSans(); }

    void accessPointLifetime()
    {
        // With no access point the static functions still answer, with null or an empty list.
        QVERIFY(!KLMdiArea::instance());
        QVERIFY(!KLMdiArea::MainWindow());
        QVERIFY(KLMdiArea::Views().isEmpty());
        QVERIFY(!KLMdiArea::GetViewAt(nullptr));
        QVERIFY(!KLMdiArea::DocumentOpen(nullptr));
        QVERIFY(KLMdiArea::Documents().isEmpty());
        {
            QMainWindow window;
            auto* mdi = new KLMdiArea(&window);
            QCOMPARE(KLMdiArea::instance(), mdi);
            QCOMPARE(KLMdiArea::MainWindow(), &window);
            QCOMPARE(mdi->parent(), &window);
            QMainWindow other;
            // The constructor is expected to throw the integer 0, so the start value must be
            // something else to show that nothing was thrown.
            int thrown = -1;
            try
            {
                // The pointer is not kept: when a constructor throws, the language releases the
                // memory itself.
                new KLMdiArea(&other);
            }
            catch (int value)
            {
                thrown = value;
            }
            QCOMPARE(thrown, 0);
            // The failed attempt must leave the first access point and its main window in place.
            QCOMPARE(KLMdiArea::instance(), mdi);
            QCOMPARE(KLMdiArea::MainWindow(), &window);
        }
        // The access point was never deleted directly. It went as a child of the window, and that
        // alone must clear the static access.
        QVERIFY(!KLMdiArea::instance());
        QVERIFY(!KLMdiArea::MainWindow());
    }

    void copyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QString>("copy");

        QTest::newRow("first copy") << QStringLiteral("Untitled-1") << QStringList() << QStringLiteral("Untitled-1_copy1");
        // The number in the source's own name counts even with no other document open: 3 leads to
        // 4.
        QTest::newRow("copy of a copy") << QStringLiteral("Untitled-1_copy3") << QStringList()
                                        << QStringLiteral("Untitled-1_copy4");
        // The new number is one above the highest in use, 5 + 1 = 6, and the gap from 2 to 4 is
        // not filled. Copy 9 belongs to another base and is ignored.
        QTest::newRow("above the open copies")
            << QStringLiteral("Untitled-1") << QStringList{"Untitled-1_copy1", "Untitled-1_copy5", "Untitled-2_copy9"}
            << QStringLiteral("Untitled-1_copy6");
        QTest::newRow("with a suffix") << QStringLiteral("photo.jpg") << QStringList() << QStringLiteral("photo_copy1.jpg");
        QTest::newRow("open copies with a suffix never match")
            << QStringLiteral("photo.jpg") << QStringList{"photo_copy1.jpg"} << QStringLiteral("photo_copy1.jpg");
        // The name is split at its first dot, so the copy mark goes before the whole of tar.gz.
        QTest::newRow("complete suffix") << QStringLiteral("archive.tar.gz") << QStringList()
                                         << QStringLiteral("archive_copy1.tar.gz");
        // A copy mark without a number counts as zero, so the next copy is number 1 and the mark
        // is not doubled.
        QTest::newRow("copy without number") << QStringLiteral("photo_copy") << QStringList()
                                             << QStringLiteral("photo_copy1");
        // The base goes into the sibling pattern unescaped: with the
        // parenthesis the pattern is void and finds no sibling.
        QTest::newRow("base with a parenthesis") << QStringLiteral("a(b.jpg") << QStringList{"a(b_copy2"}
                                                 << QStringLiteral("a(b_copy1.jpg");
        // The base ends at the first dot and is just a, so a_copy2 is a sibling and leads to 3.
        // With a.b as the base, its dot would match any character, and axb_copy4 would have led to
        // 5.
        QTest::newRow("base with a dot pattern") << QStringLiteral("a.b") << QStringList{"axb_copy4", "a_copy2"}
                                                 << QStringLiteral("a_copy3.b");
    }

    void copyNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, open);
        QFETCH(QString, copy);

        DocumentFixture fixture;
        DocumentAreaTest::MainWindowStandIn main;
        for (const QString& openName : open)
            QVERIFY(main.Open(fixture, openName));
        // The source is created but not opened, so it is not itself among the open documents
        // searched for siblings.
        KLDocumentInterface* source = fixture.CreateWithLayers(QSize(8, 8), {0xFF000000u});
        source->SetDocumentName(name);
        QCOMPARE(KLMdiArea::MakeDefaultCopyName(source), copy);
        QCOMPARE(KLMdiArea::MakeDefaultCopyName(nullptr), QString());
    }

    void documentsSkipBatchSubwindows()
    {
        DocumentFixture fixture;
        DocumentAreaTest::MainWindowStandIn main;
        KLDocumentInterface* first = main.Open(fixture, QStringLiteral("first.png"));
        auto* batch = new KLDocumentSubwindow(nullptr);
        // A plain widget stands in for a batch page: the sub-window has contents but no document
        // view.
        batch->SetWidget(new QWidget);
        main.area->AddSubWindow(batch);
        KLDocumentInterface* second = main.Open(fixture, QStringLiteral("second.png"));
        QVERIFY(first && second);
        QList<KLDocumentInterface*> expected;
        // The expected list follows the order that SubWindows reports, so the test does not depend
        // on what that order is. Apart from the batch window there are just two, so the one that
        // is not the first document's is the second's.
        for (KLMdiSubWindow* subwindow : main.area->SubWindows())
            if (subwindow != batch)
                expected.append(subwindow == main.manager->SubwindowOf(first) ? first : second);
        QCOMPARE(main.area->SubWindows().size(), 3);
        QCOMPARE(KLMdiArea::Documents(), expected);
    }

    void managerOpensFittedNeverAbove100_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fitted");
        // A 50 x 40 picture would have to be enlarged to fill the window, and the scale must stay
        // at exactly 1.0 instead.
        QTest::newRow("small stays at 100 %") << QSize(50, 40) << false;
        // In a window 1000 pixels wide the full width of 4000 fits at a scale of 0.25 at most. The
        // test only asks for a value from 0.05 to below 1.
        QTest::newRow("large is fitted") << QSize(4000, 3000) << true;
    }

    void managerOpensFittedNeverAbove100()
    {
        QFETCH(QSize, size);
        QFETCH(bool, fitted);

        DocumentFixture fixture;
        DocumentAreaTest::MainWindowStandIn main;
        QCOMPARE(KLDocumentManager::Instance(), main.manager.get());
        QCOMPARE(KLDocumentManager::GetDocumentArea(), main.area);
        KLDocumentInterface* document = main.Open(fixture, QStringLiteral("picture.tif"), size);
        QVERIFY(document);
        KLDocumentSubwindow* subwindow = main.manager->SubwindowOf(document);
        QVERIFY(subwindow);
        QVERIFY(subwindow->IsMaximized());
        auto* widget = qobject_cast<VNDocumentWidget*>(subwindow->GetWidget());
        const double scale = widget->GetView()->GetScale();
        if (fitted)
            QVERIFY(scale < 1.0 && scale >= 0.05);
        else
            QCOMPARE(scale, 1.0);
        QCOMPARE(main.list.GetItemCount(), 1);
        // The list shows the name without its suffix.
        QCOMPARE(main.list.GetDocumentName(0), QStringLiteral("picture"));
        QCOMPARE(main.list.GetDocumentPointer(0), document);
        QVERIFY(!main.list.IsChecked(0));
        QCOMPARE(KLMdiArea::Documents(), QList<KLDocumentInterface*>{document});
    }

    void managerRefusesWhatItCannotShow()
    {
        DocumentFixture fixture;
        DocumentAreaTest::MainWindowStandIn main;
        QVERIFY(!main.manager->AddDocument(nullptr, QString(), QByteArray()));
        // A factory document always lists its composite, so the refusal of a
        // document without layers cannot be shown with one; a document that
        // is not open has no path.
        KLDocumentInterface* empty = fixture.Create();
        QVERIFY(main.area->SubWindows().isEmpty());
        // The marker texts show whether a failed lookup writes to its output arguments. Both must
        // come back unchanged.
        QString path = QStringLiteral("kept");
        QByteArray format("kept");
        QVERIFY(!main.manager->GetDocumentPath(empty, path, format));
        QCOMPARE(path, QStringLiteral("kept"));
        QCOMPARE(format, QByteArray("kept"));
        // Being unknown to the manager does not dispose of a document: the factory still lists it.
        QVERIFY(KLDocumentFactory::Instance()->CreatedDocuments().contains(empty));
    }

    void closingDisposesOnce()
    {
        DocumentFixture fixture;
        // The utilizer is set up outside the inner block and released after it, so it outlives the
        // window and the manager that use it.
        KLDocumentUtilizer::InitInstance();
        {
            DocumentAreaTest::MainWindowStandIn main;
            KLDocumentInterface* document = main.Open(fixture, QStringLiteral("close.png"), QSize(300, 200));
            QVERIFY(document);
            // Both spies must be attached before the close, or the signals would be missed.
            QSignalSpy utilize(KLDocumentUtilizer::Instance(), &KLDocumentUtilizer::Utilize);
            QSignalSpy gone(document, &QObject::destroyed);
            main.manager->SubwindowOf(document)->close();
            // The deletion may wait for the event loop, so the check is repeated until it holds or
            // times out. From here on the document pointer dangles and must not be used.
            QTRY_COMPARE(gone.count(), 1);
            // The document must be handed over exactly once, although closing involves the
            // sub-window, its view and the manager.
            QCOMPARE(utilize.count(), 1);
            QCOMPARE(main.list.GetItemCount(), 0);
            QVERIFY(KLMdiArea::Documents().isEmpty());
        }
        KLDocumentUtilizer::ReleaseInstance();
    }

    void viewsOpenedOnTheirOwn()
    {
        DocumentFixture fixture;
        DocumentAreaTest::MainWindowStandIn main;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(32, 32), {0xFF101010u});
        QSignalSpy registered(main.mdi, &KLMdiArea::RegisterDocumentView);
        VNDocumentView* view = KLMdiArea::DocumentOpen(document);
        QVERIFY(view);
        // The view has no parent that would delete it, so the caller owns it and deletes it below.
        QVERIFY(!view->parent());
        QCOMPARE(registered.count(), 1);
        QCOMPARE(KLMdiArea::Views(), QList<VNDocumentView*>{view});
        QCOMPARE(KLMdiArea::GetViewAt(document), view);
        QVERIFY(!KLMdiArea::GetViewAt(nullptr));
        QSignalSpy gone(document, &QObject::destroyed);
        delete view;
        QVERIFY(KLMdiArea::Views().isEmpty());
        // Deleting the view destroys its document at once. No waiting is needed here, unlike after
        // closing a sub-window.
        QCOMPARE(gone.count(), 1);
    }

    void oneManagerRegistered()
    {
        QVERIFY(!KLDocumentManager::Instance());
        KLDocumentArea area;
        KLDocumentArea otherArea;
        // The list and both areas are declared before the managers and so outlive them.
        KLDocumentsComboBox list;
        {
            TestDocumentManager first(&area, &list);
            {
                TestDocumentManager second(&otherArea, &list);
                // The two access points behave differently: the first manager remains the
                // registered one, while the document area is that of the manager created last.
                QCOMPARE(KLDocumentManager::Instance(), &first);
                QCOMPARE(KLDocumentManager::GetDocumentArea(), &otherArea);
            }
            // Destroying any manager clears both access points.
            QVERIFY(!KLDocumentManager::Instance());
            QVERIFY(!KLDocumentManager::GetDocumentArea());
        }
        QVERIFY(!KLDocumentManager::Instance());
    }
};

VARNEX_TEST_MAIN(tst_KLMdiArea)
#include "tst_documentarea.moc"
