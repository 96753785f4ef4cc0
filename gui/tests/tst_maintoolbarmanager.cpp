// The main tool bar: one instance, its fixed order, the document list and
// the export getters.
#include "KLDocumentsComboBox.h"
#include "KLExportActionContainer.h"
#include "KLExportSettings.h"
#include "KLMainToolBarManager.h"
#include "KLToolBarContainer.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMainWindow>

class tst_MainToolBarManager : public QObject
{
    Q_OBJECT
private slots:
    // Covers both ends of the single instance: released by hand while its window is alive, and
    // deleted along with its parent window.
    void instanceLifecycle()
    {
        QMainWindow window;
        KLMainToolBarManager::InitInstance(QStringLiteral("Main tool bar"), &window);
        KLMainToolBarManager* first = KLMainToolBarManager::Instance();
        QVERIFY(first);
        QCOMPARE(first->objectName(), QStringLiteral("KLMAINTOOLBARMANAGER"));
        QCOMPARE(first->allowedAreas(), Qt::TopToolBarArea);
        // A second InitInstance() is ignored completely; the title checked below still being the
        // first one shows that not even the name is taken over.
        KLMainToolBarManager::InitInstance(QStringLiteral("Other"), &window);
        QCOMPARE(KLMainToolBarManager::Instance(), first);
        QCOMPARE(first->windowTitle(), QStringLiteral("Main tool bar"));
        KLMainToolBarManager::ReleaseInstance();
        QVERIFY(!KLMainToolBarManager::Instance());

        // Its parent's death releases it as well.
        auto* parent = new QMainWindow;
        KLMainToolBarManager::InitInstance(QStringLiteral("Main tool bar"), parent);
        QVERIFY(KLMainToolBarManager::Instance());
        delete parent;
        QVERIFY(!KLMainToolBarManager::Instance());
    }

    // Checks the left-to-right order (documents, main buttons, export settings, export actions) by
    // real positions, and what happens to a document list that is replaced.
    void orderAndDocumentList()
    {
        QMainWindow window;
        KLMainToolBarManager::InitInstance(QStringLiteral("Main tool bar"), &window);
        KLMainToolBarManager* manager = KLMainToolBarManager::Instance();
        window.addToolBar(Qt::TopToolBarArea, manager);
        // A QPointer turns null when its object is deleted, which is how the test sees the end of
        // the replaced list.
        QPointer<KLDocumentsComboBox> first = new KLDocumentsComboBox;
        manager->SetDocumentList(first);
        // Setting the current list again must not be treated as a replacement, or the manager
        // would delete the list it is about to keep.
        manager->SetDocumentList(first);
        QCOMPARE(manager->GetDocumentList(), first.data());
        // Room for the whole bar is needed: a QToolBar hides widgets that do not fit behind its
        // extension button, and their positions would say nothing.
        window.resize(1200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Maps to the manager's coordinates, since the widgets compared may sit in different
        // containers.
        const auto x = [manager](const QWidget* widget) { return widget->mapTo(manager, QPoint()).x(); };
        auto* settings = manager->findChild<KLExportSettings*>();
        auto* actions = manager->findChild<KLExportActionContainer*>();
        KLToolBarContainer* main = nullptr;
        // Containers nested inside the export actions are passed over, so what remains is the main
        // one.
        for (KLToolBarContainer* container : manager->findChildren<KLToolBarContainer*>())
            if (actions && !actions->isAncestorOf(container))
                main = container;
        QVERIFY(main && settings && actions);
        QVERIFY(x(first) < x(main));
        QVERIFY(x(main) < x(settings));
        QVERIFY(x(settings) < x(actions));

        QPointer<KLDocumentsComboBox> second = new KLDocumentsComboBox;
        manager->SetDocumentList(second);
        QCOMPARE(manager->GetDocumentList(), second.data());
        // The manager deletes the list it replaces. The check polls because the deletion may be
        // deferred to the event loop, and so may the layout that puts the new list in the same
        // leftmost place.
        QTRY_VERIFY(!first);
        QTRY_VERIFY(x(second) < x(main));
        KLMainToolBarManager::ReleaseInstance();
    }

    // Reads the export values of an untouched bar, then changes the format box and checks that the
    // getters follow it.
    void exportGetters()
    {
        QMainWindow window;
        KLMainToolBarManager::InitInstance(QStringLiteral("Main tool bar"), &window);
        KLMainToolBarManager* manager = KLMainToolBarManager::Instance();
        QCOMPARE(manager->GetDefaultExportFileFormat(), QStringLiteral("JPG"));
        QCOMPARE(manager->GetExportFileFormat(), QStringLiteral("JPG"));
        QCOMPARE(manager->GetExportSize(), QSize(-1, -1));
        QCOMPARE(manager->GetExportFileLimit(), -1);
        auto* formats = manager->findChild<QComboBox*>(QStringLiteral("m_pExportFileFormat"));
        QVERIFY(formats);
        // findText() gives -1 for a missing entry, which would clear the box and fail the
        // comparison below.
        formats->setCurrentIndex(formats->findText(QStringLiteral("BMP")));
        QCOMPARE(manager->GetExportFileFormat(), QStringLiteral("BMP"));
        // Without a "JPG" row there is no default format.
        formats->removeItem(formats->findText(QStringLiteral("JPG")));
        // The default format is looked up in the box and is not a constant, so it becomes empty
        // once the row is gone.
        QCOMPARE(manager->GetDefaultExportFileFormat(), QString());
        KLMainToolBarManager::ReleaseInstance();
    }
};

VARNEX_TEST_MAIN(tst_MainToolBarManager)
#include "tst_maintoolbarmanager.moc"
