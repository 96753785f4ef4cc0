// The plug-in root: the filters built and registered, menu entries, base
// sessions and dialogs only where the application has its menus, the entries
// in the order of their keys with their separators, release deleting
// everything, and the built plug-in file through the application's loader,
// driven from its menu entry through the dialog's Ok to undo and redo.
#include "FilterDialogStage.h"
#include "KLApplyLastFilter.h"
#include "KLImageFilter.h"
#include "KeloUndoStack.h"
#include "VNApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

using namespace FilterTest;

namespace
{
KLGaussianBlurFilter* PluginGaussianBlur(KLImageFilter& container)
{
    for (VNPlugin* plugin : container.GetPlugins())
    {
        if (auto* filter = qobject_cast<KLGaussianBlurFilter*>(plugin))
            return filter;
    }
    return nullptr;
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
            const QStringList ids{QStringLiteral("{00000000-0000-0000-0000-000000000020}"),
                                  QStringLiteral("{00000000-0000-0000-0000-000000000021}"),
                                  QStringLiteral("{00000000-0000-0000-0000-000000000022}"),
                                  QStringLiteral("{00000000-0000-0000-0000-000000000023}"),
                                  QStringLiteral("{00000000-0000-0000-0000-000000000010}"),
                                  QStringLiteral("{00000000-0000-0000-0000-000000000011}"),
                                  QStringLiteral("{00000000-0000-0000-0000-000000000026}"),
                                  QStringLiteral("{00000000-0000-0000-0000-000000000027}"),
                                  QStringLiteral("{00000000-0000-0000-0000-000000000028}"),
                                  QStringLiteral("{00000000-0000-0000-0000-000000000029}"),
                                  QStringLiteral("KLApplyLastFilter"),
                                  QStringLiteral("{00000000-0000-0000-0000-000000000035}")};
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
        for (QAction* action : stage.menu->actions())
        {
            if (action->text() == QStringLiteral("Gaussian blur"))
                entry = action;
            if (action->text().startsWith(QStringLiteral("Last filter")))
                last = action;
        }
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
        QReadWriteLock guard;
        bool stop = false;
        KLGaussianBlurProcessing processing(guard, stop);
        KLGaussianBlurProcessing::BlurData data;
        data.source = source;
        data.radius = 4.0;
        const QVector<quint32> blurred = Pixels(processing.run(data));
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), blurred);
        history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);
        history->redo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), blurred);
        QCOMPARE(last->text(), QStringLiteral("Last filter (Gaussian blur)    "));
        QVERIFY(last->isEnabled());
    }
};

VARNEX_TEST_MAIN(tst_FilterPlugin)
#include "tst_filterplugin.moc"
