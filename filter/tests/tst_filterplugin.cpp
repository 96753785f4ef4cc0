// The plug-in root: the filters built and registered, menu entries, base
// sessions and dialogs only where the application has its menus, the entries
// in the order of their keys with their separators, release deleting
// everything, the built plug-in file through QPluginLoader and through the
// application's loader, driven from its menu entry through the dialog's Ok to
// undo and redo, and "Last filter" repeated by its shortcut.
#include "FilterDialogStage.h"
#include "KLApplyLastFilter.h"
#include "KLImageFilter.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "VNApplication.h"
#include "VNRefineSelection.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPluginLoader>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

using namespace FilterTest;

namespace
{
// A filter under a name of the test's.
class PluginNamedFilter : public KLGaussianBlurFilter
{
public:
    explicit PluginNamedFilter(const QString& name)
        : m_name(name)
    {
    }
    QString GetAdjustmentName() override { return m_name; }

private:
    QString m_name;
};

KLGaussianBlurFilter* PluginGaussianBlur(KLImageFilter& container)
{
    for (VNPlugin* plugin : container.GetPlugins())
    {
        if (auto* filter = qobject_cast<KLGaussianBlurFilter*>(plugin))
            return filter;
    }
    return nullptr;
}

// The ids in the order the plug-in builds its objects.
QStringList PluginIds()
{
    return {QStringLiteral("{00000000-0000-0000-0000-000000000020}"), QStringLiteral("{00000000-0000-0000-0000-000000000021}"),
            QStringLiteral("{00000000-0000-0000-0000-000000000022}"), QStringLiteral("{00000000-0000-0000-0000-000000000023}"),
            QStringLiteral("{00000000-0000-0000-0000-000000000010}"), QStringLiteral("{00000000-0000-0000-0000-000000000011}"),
            QStringLiteral("{00000000-0000-0000-0000-000000000026}"), QStringLiteral("{00000000-0000-0000-0000-000000000027}"),
            QStringLiteral("{00000000-0000-0000-0000-000000000028}"), QStringLiteral("{00000000-0000-0000-0000-000000000029}"),
            QStringLiteral("KLApplyLastFilter"),                      QStringLiteral("{00000000-0000-0000-0000-000000000035}")};
}

// The Filter menu's gaussian blur and "Last filter" entries.
void PluginEntries(QMenu* menu, QAction*& entry, QAction*& last)
{
    entry = nullptr;
    last = nullptr;
    for (QAction* action : menu->actions())
    {
        if (action->text() == QStringLiteral("Gaussian blur"))
            entry = action;
        if (action->text().startsWith(QStringLiteral("Last filter")))
            last = action;
    }
}

QString PluginFilterFile()
{
    // The build tree keeps test programs in tests/ and plug-ins in bin/plugins/.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/plugins/filter.so"));
}
} // namespace

class tst_FilterPlugin : public QObject
{
    Q_OBJECT
private slots:
    void withoutMenus()
    {
        Fixture fixture;
        QPointer<KLGaussianBlurFilter> made;
        {
            KLImageFilter container;
            QVERIFY(container.qt_metacast(VNIPluginContainer_iid));
            container.CreatePlugins();
            // Box blur, gaussian blur, drop shadow, inner shadow, smoothen,
            // sharpen, high pass, vignette, diffuse glow, add noise, the last
            // filter and refine selection, in this order.
            const QStringList ids = PluginIds();
            QCOMPARE(container.GetPlugins().size(), ids.size());
            for (int i = 0; i < ids.size(); ++i)
            {
                auto* filter = qobject_cast<KLFilter*>(container.GetPlugins().at(i));
                QVERIFY(filter);
                QCOMPARE(filter->GetAdjustmentUID(), ids.at(i));
                QCOMPARE(VNAdjustmentManager::GetInstance()->GetAdjustment(ids.at(i)), static_cast<VNAdjustment*>(filter));
            }
            made = PluginGaussianBlur(container);
            QVERIFY(made);
            QCOMPARE(container.GetPlugins().at(1), static_cast<VNPlugin*>(made.data()));
            QVERIFY(qobject_cast<Filter::KLApplyLast*>(container.GetPlugins().at(10)));
            QCOMPARE(Filter::KLApplyLast::Instance(), container.GetPlugins().at(10));
            QVERIFY(!made->GetDialog());
            QVERIFY(!made->GetAction());
            QVERIFY(!made->GetSessionWidget(Filter::BaseSessionID));
            QCOMPARE(VNAdjustmentManager::GetInstance()->GetAdjustment(Filter::GaussianBlurID),
                     static_cast<VNAdjustment*>(made.data()));
            QVERIFY(VNAdjustmentManager::GetInstance()->GetAdjustment(QStringLiteral("KLApplyLastFilter")));
            // Styles and batches still work through sessions.
            const QString session = made->CreateSession();
            QCOMPARE(made->GetSessionData(session).size(), 47);
            QVERIFY(made->ReleaseSession(session));
            container.ReleasePlugins();
            QVERIFY(made.isNull());
            QVERIFY(container.GetPlugins().isEmpty());
            QVERIFY(!Filter::KLApplyLast::Instance());
            QVERIFY(!VNAdjustmentManager::GetInstance()->GetAdjustment(Filter::GaussianBlurID));
            container.CreatePlugins();
            made = PluginGaussianBlur(container);
        }
        // The container's destructor releases what is left.
        QVERIFY(made.isNull());
    }

    void withMenus()
    {
        Fixture fixture;
        VNToolGroupManager::InitInstance();
        VNMenuManager::InitInstance();
        std::unique_ptr<QMenu> menu(VNMenuManager::CreateMenu(VNMenuManager::FilterMenu, QStringLiteral("Filter")));
        std::unique_ptr<QMenu> select(VNMenuManager::CreateMenu(VNMenuManager::SelectMenu, QStringLiteral("&Select")));
        {
            KLImageFilter container;
            container.CreatePlugins();
            KLGaussianBlurFilter* filter = PluginGaussianBlur(container);
            // Dialog sessions only for the filters with a dialog.
            for (VNPlugin* plugin : container.GetPlugins())
            {
                auto* each = qobject_cast<KLFilter*>(plugin);
                QCOMPARE(each->GetDialog() != nullptr, bool(each->GetFlags() & Filter::FlagDialog));
            }
            // Refine selection in the Select menu.
            QCOMPARE(select->actions().size(), 1);
            QCOMPARE(select->actions().first()->text(), QStringLiteral("Refine selection"));
            QVERIFY(filter->GetDialog());
            QCOMPARE(filter->GetDialog()->windowTitle(), QStringLiteral("Gaussian blur"));
            QVERIFY(qobject_cast<KLGaussianBlurWidget*>(filter->GetSessionWidget(Filter::BaseSessionID)));
            // The last filter has no dialog session.
            QVERIFY(!Filter::KLApplyLast::Instance()->GetDialog());
            const QList<QAction*> entries = menu->actions();
            // The entries in the order of their keys, separators at 1, 4, 7, 10 and 14.
            const QStringList texts{QStringLiteral("Last filter"), QString(), QStringLiteral("Box blur"),
                                    QStringLiteral("Gaussian blur"), QString(), QStringLiteral("Drop shadow"),
                                    QStringLiteral("Inner shadow"), QString(), QStringLiteral("Smoothen"),
                                    QStringLiteral("Sharpen"), QString(), QStringLiteral("High pass"),
                                    QStringLiteral("Vignette"), QStringLiteral("Diffuse glow"), QString(),
                                    QStringLiteral("Add noise")};
            QCOMPARE(entries.size(), texts.size());
            for (int i = 0; i < texts.size(); ++i)
            {
                QCOMPARE(entries.at(i)->isSeparator(), texts.at(i).isEmpty());
                if (!texts.at(i).isEmpty())
                    QCOMPARE(entries.at(i)->text(), texts.at(i));
            }
            QCOMPARE(entries.at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
            QCOMPARE(entries.at(3)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_G));
            QCOMPARE(entries.at(15)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_Z));
            for (QAction* entry : entries)
                QVERIFY(!entry->isEnabled() || entry->isSeparator());
            container.ReleasePlugins();
            QVERIFY(menu->actions().isEmpty());
            QVERIFY(select->actions().isEmpty());
        }
        select.reset();
        menu.reset();
        VNMenuManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }

    void menuGoneFirst_data()
    {
        QTest::addColumn<bool>("refine");
        QTest::newRow("gaussian blur") << false;
        QTest::newRow("refine selection") << true;
    }

    // The menu deleted before the filter takes the entry with it: the filter
    // neither updates nor deletes it afterwards, and the application no
    // longer offers it as refine selection's.
    void menuGoneFirst()
    {
        QFETCH(bool, refine);
        Fixture fixture;
        VNToolGroupManager::InitInstance();
        VNMenuManager::InitInstance();
        auto releaseManagers = qScopeGuard([] {
            VNMenuManager::ReleaseInstance();
            VNToolGroupManager::ReleaseInstance();
        });
        std::unique_ptr<QMenu> menu(refine ? VNMenuManager::CreateMenu(VNMenuManager::SelectMenu, QStringLiteral("&Select"))
                                           : VNMenuManager::CreateMenu(VNMenuManager::FilterMenu, QStringLiteral("Filter")));
        std::unique_ptr<KLFilter> filter;
        if (refine)
            filter.reset(new VNRefineSelection);
        else
            filter.reset(new KLGaussianBlurFilter);
        const auto entry = [&filter, refine]() -> QAction* {
            return refine ? static_cast<VNRefineSelection*>(filter.get())->GetMenuAction()
                          : static_cast<KLGaussianBlurFilter*>(filter.get())->GetAction();
        };
        filter->CreateMenuAction();
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(entry(), menu->actions().first());
        QCOMPARE(VNApplication::GetInstance()->GetRefineSelection() == entry(), refine);

        menu.reset();
        QVERIFY(!entry());
        QVERIFY(!VNApplication::GetInstance()->GetRefineSelection());
        filter->UpdateActionState();
        filter.reset();
    }

    // The remembered filter's name stands as itself in the "Last filter"
    // entry: its "&" marks no mnemonic.
    void lastFilterNameAsItself()
    {
        Fixture fixture;
        VNToolGroupManager::InitInstance();
        VNMenuManager::InitInstance();
        auto releaseManagers = qScopeGuard([] {
            VNMenuManager::ReleaseInstance();
            VNToolGroupManager::ReleaseInstance();
        });
        std::unique_ptr<QMenu> menu(VNMenuManager::CreateMenu(VNMenuManager::FilterMenu, QStringLiteral("Filter")));
        Filter::KLApplyLast last;
        last.CreateMenuAction();
        PluginNamedFilter named(QStringLiteral("Black & White"));
        last.Remember(&named);
        QAction* entry = last.GetAction();
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("Last filter (Black && White)    "));
        QCOMPARE(entry->iconText(), QStringLiteral("Last filter (Black & White)"));
        QVERIFY(QKeySequence::mnemonic(entry->text()).isEmpty());
        last.Remember(nullptr);
    }

    // The file through QPluginLoader alone, with the application's managers,
    // its menus and a layers panel: the root object and its metadata, the
    // twelve filters registered, their entries where they belong, and
    // release leaving nothing registered or in a menu.
    void throughQPluginLoader()
    {
        Fixture fixture;
        // The panel comes before the menus: it keeps no entries of its own
        // in them.
        LayersWidget::InitInstance(nullptr);
        auto releasePanel = qScopeGuard([] { LayersWidget::ReleaseInstance(); });
        VNToolGroupManager::InitInstance();
        VNMenuManager::InitInstance();
        auto releaseManagers = qScopeGuard([] {
            VNMenuManager::ReleaseInstance();
            VNToolGroupManager::ReleaseInstance();
        });
        std::unique_ptr<QMenu> menu(VNMenuManager::CreateMenu(VNMenuManager::FilterMenu, QStringLiteral("Filter")));
        std::unique_ptr<QMenu> select(VNMenuManager::CreateMenu(VNMenuManager::SelectMenu, QStringLiteral("&Select")));
        QMenu* panelFilters = LayersWidget::GetInstance()->GetFiltersMenu();
        QVERIFY(panelFilters);
        const int panelEntries = panelFilters->actions().size();

        QPluginLoader loader(PluginFilterFile());
        QVERIFY2(loader.load(), qPrintable(loader.errorString()));
        QCOMPARE(loader.metaData().value(QStringLiteral("IID")).toString(), QStringLiteral("filters/1.0"));
        QCOMPARE(loader.metaData().value(QStringLiteral("className")).toString(), QStringLiteral("KLImageFilter"));
        auto* container = qobject_cast<VNIPluginContainer*>(loader.instance());
        QVERIFY(container);
        // The filters' classes of the file are not those of this program:
        // they are reached through the shared adjustment interface.
        container->CreatePlugins();
        auto release = qScopeGuard([container] { container->ReleasePlugins(); });
        const QStringList ids = PluginIds();
        QCOMPARE(container->GetPlugins().size(), ids.size());
        for (int i = 0; i < ids.size(); ++i)
        {
            auto* filter = dynamic_cast<VNAdjustment*>(container->GetPlugins().at(i));
            QVERIFY(filter);
            QCOMPARE(filter->GetAdjustmentUID(), ids.at(i));
            QCOMPARE(VNAdjustmentManager::GetInstance()->GetAdjustment(ids.at(i)), filter);
        }
        QCOMPARE(menu->actions().size(), 16);
        QCOMPARE(select->actions().size(), 1);
        QAction* refine = select->actions().first();
        QCOMPARE(VNApplication::GetInstance()->GetRefineSelection(), refine);
        QStringList shadows;
        for (QAction* action : panelFilters->actions().mid(panelEntries))
            shadows << action->text();
        QCOMPARE(shadows, QStringList({QStringLiteral("Drop shadow"), QStringLiteral("Inner shadow")}));

        release.dismiss();
        container->ReleasePlugins();
        QVERIFY(container->GetPlugins().isEmpty());
        for (const QString& id : ids)
            QVERIFY2(!VNAdjustmentManager::GetInstance()->GetAdjustment(id), qPrintable(id));
        QVERIFY(menu->actions().isEmpty());
        QVERIFY(select->actions().isEmpty());
        QCOMPARE(panelFilters->actions().size(), panelEntries);
        QVERIFY(!VNApplication::GetInstance()->GetRefineSelection());
        QVERIFY(loader.unload());
    }

    void throughTheLoader()
    {
        Fixture fixture;
        const QString file = PluginFilterFile();
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        VNApplication::LoadPlugin(file);
        QCOMPARE(VNApplication::GetErrorInfo(file), QStringLiteral("Plugin OK."));
        VNAdjustment* filter = VNAdjustmentManager::GetInstance()->GetAdjustment(Filter::GaussianBlurID);
        QVERIFY(filter);
        QCOMPARE(filter->GetAdjustmentName(), QStringLiteral("Gaussian blur"));
        QCOMPARE(filter->GetFlags(), 0xd);
        QVERIFY(VNAdjustmentManager::GetInstance()->GetAdjustment(QStringLiteral("KLApplyLastFilter")));

        // A job through the interface alone, as styles and batches use it.
        const QString session = filter->CreateSession();
        QVERIFY(filter->SetSessionData(session, Block({{0, QVariant(GaussianRecord(1.5))}})));
        Image image = Pattern(140, 130);
        const Plane expected = GaussianJobByHand(PlaneOf(image), QRect(0, 0, 140, 130), 1.5);
        QVERIFY(filter->Apply(session, &image, QRect(0, 0, 140, 130), QSize(-1, -1)));
        QCOMPARE(Pixels(image), expected.words);
        QVERIFY(filter->ReleaseSession(session));

        VNApplication::UnloadPlugins(QStringList{file});
        QVERIFY(!VNAdjustmentManager::GetInstance()->GetAdjustment(Filter::GaussianBlurID));
    }

    // The loaded file in a window with its menus: Filter > "Gaussian blur",
    // a radius typed into the dialog, Ok, undo and redo.
    void fromTheMenu()
    {
        DocumentFixture documents;
        DialogStage stage;
        KLOperationWidgetTiming::SetProgressTimeout(100);
        auto restoreTiming = qScopeGuard([] { KLOperationWidgetTiming::SetProgressTimeout(-1); });
        const QString file = PluginFilterFile();
        VNApplication::LoadPlugin(file);
        QCOMPARE(VNApplication::GetErrorInfo(file), QStringLiteral("Plugin OK."));
        auto unload = qScopeGuard([file] { VNApplication::UnloadPlugins(QStringList{file}); });

        KLDocumentInterface* document = stage.Open(documents, QSize(260, 180));
        const Image source = DialogStage::LayerPixels(document, 1);
        const QVector<quint32> original = Pixels(source);
        QAction* entry = nullptr;
        QAction* last = nullptr;
        PluginEntries(stage.menu.get(), entry, last);
        QVERIFY(entry);
        QVERIFY(last);
        QVERIFY(entry->isEnabled());
        QVERIFY(!last->isEnabled());
        entry->trigger();
        VNDocumentView* view = stage.ViewOf(document);
        auto* dialog = view->findChild<KLDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Gaussian blur"));
        dialog->findChild<QSpinBox*>()->setValue(4);
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"))->button(QDialogButtonBox::Ok)->click();
        KeloUndoStack* history = view->GetHistory();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Gaussian blur"));
        const QVector<quint32> blurred = Pixels(GaussianByProcessing(source, 4.0));
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), blurred);
        history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);
        history->redo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), blurred);
        QCOMPARE(last->text(), QStringLiteral("Last filter (Gaussian blur)    "));
        QVERIFY(last->isEnabled());
    }

    // "Last filter" of the loaded file in a window whose menu bar holds the
    // Filter menu: off before any Ok; after an accepted blur it names it; a
    // blur opened with another radius and cancelled changes nothing; Ctrl+F
    // typed into another window repeats the accepted radius; on a locked
    // document the entry is off and Ctrl+F does nothing.
    void lastFilterByShortcut()
    {
        DocumentFixture documents;
        DialogStage stage;
        stage.window.menuBar()->addMenu(stage.menu.get());
        KLOperationWidgetTiming::SetProgressTimeout(100);
        auto restoreTiming = qScopeGuard([] { KLOperationWidgetTiming::SetProgressTimeout(-1); });
        const QString file = PluginFilterFile();
        VNApplication::LoadPlugin(file);
        QCOMPARE(VNApplication::GetErrorInfo(file), QStringLiteral("Plugin OK."));
        auto unload = qScopeGuard([file] { VNApplication::UnloadPlugins(QStringList{file}); });

        KLDocumentInterface* document = stage.Open(documents, QSize(160, 120));
        const Image original = DialogStage::LayerPixels(document, 1);
        QAction* entry = nullptr;
        QAction* last = nullptr;
        PluginEntries(stage.menu.get(), entry, last);
        QVERIFY(entry);
        QVERIFY(last);
        QCOMPARE(last->text(), QStringLiteral("Last filter"));
        QVERIFY(!last->isEnabled());

        VNDocumentView* view = stage.ViewOf(document);
        KeloUndoStack* history = view->GetHistory();
        const auto runDialog = [&](int radius, QDialogButtonBox::StandardButton button) {
            entry->trigger();
            auto* dialog = view->findChild<KLDialog*>();
            QVERIFY(dialog && dialog->isVisible());
            dialog->findChild<QSpinBox*>()->setValue(radius);
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"))->button(button)->click();
            QTRY_VERIFY(!document->GetLockState());
        };
        runDialog(2, QDialogButtonBox::Ok);
        QTRY_COMPARE(history->count(), 1);
        QCOMPARE(last->text(), QStringLiteral("Last filter (Gaussian blur)    "));
        QVERIFY(last->isEnabled());
        const Image once = GaussianByProcessing(original, 2.0);
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(once));
        runDialog(9, QDialogButtonBox::Cancel);
        QCOMPARE(history->count(), 1);
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(once));
        QCOMPARE(last->text(), QStringLiteral("Last filter (Gaussian blur)    "));

        QLineEdit other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QApplication::setActiveWindow(&other);
        other.setFocus();
        QTest::keyClick(&other, Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(history->count(), 2);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Gaussian blur"));
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(GaussianByProcessing(once, 2.0)));

        document->Lock();
        QVERIFY(!last->isEnabled());
        QTest::keyClick(&other, Qt::Key_F, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(history->count(), 2);
        document->Unlock();
        QVERIFY(last->isEnabled());
    }
};

VARNEX_TEST_MAIN(tst_FilterPlugin)
#include "tst_filterplugin.moc"
