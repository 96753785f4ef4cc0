// The plug-in root: the adjustments built and registered, menu entries,
// base sessions and dialogs only where the application has its menus, the
// entries in the order of their keys, release deleting everything, and the
// built plug-in file through the application's loader.
#include "AdjustmentsDialogStage.h"
#include "AdjustmentsTestSupport.h"
#include "ImageAdjustmentPlugin.h"
#include "KLAdjustmentConstants.h"
#include "KLApplyLast.h"
#include "KLBrightnessContrast.h"
#include "KeloUndoStack.h"
#include "private/KLAdjustmentWidgetTiming.h"
#include "VNApplication.h"
#include "VNMenuManager.h"
#include "VNToolGroupManager.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <memory>

using namespace AdjustmentsTest;

namespace
{
// Returns the first plug-in whose type matches, or null if the container holds none. The container
// keeps ownership, so the pointer ends with ReleasePlugins.
KLBrightnessContrast* PluginBrightnessContrast(ImageAdjustmentPlugin& container)
{
    for (VNPlugin* plugin : container.GetPlugins())
    {
        if (auto* adjustment = qobject_cast<KLBrightnessContrast*>(plugin))
            return adjustment;
    }
    return nullptr;
}
} // namespace

class tst_AdjustmentsPlugin : public QObject
{
    Q_OBJECT
private slots:
    void withoutMenus()
    {
        Fixture fixture;
        // Declared outside the container's block so that it can still be asked after the container
        // is gone. QPointer turns null when the object is deleted.
        QPointer<KLBrightnessContrast> made;
        {
            ImageAdjustmentPlugin container;
            // Asks for the interface by its id string, as qobject_cast to an interface does. A
            // null answer would mean the container cannot be recognised as one.
            QVERIFY(container.qt_metacast(VNIPluginContainer_iid));
            container.CreatePlugins();
            // Every adjustment of the table, then the apply-last command.
            const QStringList ids{Adjustment::BrightnessContrastID, Adjustment::ColorBalanceID,
                                  Adjustment::ExposureID,           Adjustment::GammaCorrectionID,
                                  Adjustment::HueSaturationID,      Adjustment::InvertID,
                                  Adjustment::PosterizeID};
            for (const QString& id : ids)
                QVERIFY2(VNAdjustmentManager::GetInstance()->GetAdjustment(id), qPrintable(id));
            QStringList registered;
            // The cast is used without a check, so every plug-in in the list has to be a
            // KLImageAdjustment, the apply-last command included.
            for (VNPlugin* plugin : container.GetPlugins())
                registered << qobject_cast<KLImageAdjustment*>(plugin)->GetAdjustmentUID();
            // Compares neighbours of the list by position, so other adjustments may stand between
            // them as long as the relative order holds.
            for (int i = 1; i < ids.size(); ++i)
                QVERIFY2(registered.indexOf(ids.at(i - 1)) < registered.indexOf(ids.at(i)), qPrintable(ids.at(i)));
            made = PluginBrightnessContrast(container);
            QVERIFY(made);
            // The apply-last command has to be the last plug-in made, and Instance must give that
            // same object.
            QVERIFY(qobject_cast<Adjustment::KLApplyLast*>(container.GetPlugins().last()));
            QCOMPARE(Adjustment::KLApplyLast::Instance(), container.GetPlugins().last());
            QCOMPARE(Adjustment::KLApplyLast::Instance()->GetFlags(), 0);
            // No menu manager was set up in this test, and without one there is neither a base
            // session's dialog nor a menu action.
            QVERIFY(!made->GetDialog());
            QVERIFY(!made->GetAction());
            QCOMPARE(VNAdjustmentManager::GetInstance()->GetAdjustment(Adjustment::BrightnessContrastID),
                     static_cast<VNAdjustment*>(made.data()));
            // Styles and batches still work through sessions.
            const QString session = made->CreateSession();
            QCOMPARE(made->GetSessionData(session).size(), 66);
            made->ReleaseSession(session);
            // Release must clear four things: the objects themselves, the container's list, the
            // apply-last instance and the registry entries.
            container.ReleasePlugins();
            QVERIFY(made.isNull());
            QVERIFY(container.GetPlugins().isEmpty());
            QVERIFY(!Adjustment::KLApplyLast::Instance());
            QVERIFY(!VNAdjustmentManager::GetInstance()->GetAdjustment(Adjustment::BrightnessContrastID));
            // Building again after a release must work. This second set is deliberately not
            // released by hand, which leaves it to the destructor.
            container.CreatePlugins();
            made = PluginBrightnessContrast(container);
        }
        // The container's destructor releases what is left.
        QVERIFY(made.isNull());
    }

    void withMenus()
    {
        Fixture fixture;
        VNToolGroupManager::InitInstance();
        VNMenuManager::InitInstance();
        // The menu has to exist before CreatePlugins, because the entries are put into it while
        // the plug-ins are made.
        std::unique_ptr<QMenu> menu(VNMenuManager::CreateMenu(VNMenuManager::AdjustMenu, QStringLiteral("A&djust")));
        {
            ImageAdjustmentPlugin container;
            container.CreatePlugins();
            KLBrightnessContrast* adjustment = PluginBrightnessContrast(container);
            QVERIFY(adjustment->GetDialog());
            QCOMPARE(adjustment->GetDialog()->windowTitle(), QStringLiteral("Brightness Contrast"));
            QVERIFY(adjustment->GetSessionWidget(Adjustment::BaseSessionID));
            // A copy of the list taken once. The positions checked below all refer to it.
            const QList<QAction*> entries = menu->actions();
            QVERIFY(entries.at(0)->isSeparator());
            QCOMPARE(entries.at(1)->text(), QStringLiteral("Last adjustment"));
            QCOMPARE(entries.at(1)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
            // The entries of this table in the order of their keys, a
            // separator just before those that put one there; entries of
            // adjustments outside it may stand between them.
            const QList<QPair<QString, QKeySequence>> ordered{
                {QStringLiteral("Hue Saturation"), QKeySequence(Qt::CTRL | Qt::Key_U)},
                {QStringLiteral("Color Balance"), QKeySequence(Qt::CTRL | Qt::Key_B)},
                {QStringLiteral("Brightness Contrast  "), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Minus)},
                {QStringLiteral("Gamma Correction"), QKeySequence()},
                {QStringLiteral("Exposure"), QKeySequence()},
                {QStringLiteral("Invert"), QKeySequence(Qt::CTRL | Qt::Key_I)},
                {QStringLiteral("Posterize"), QKeySequence()}};
            // Position 1 is the "Last adjustment" entry, so the first entry of the table must come
            // at 2 or later.
            int previous = 1;
            for (const auto& entry : ordered)
            {
                // Stays -1 when no entry has this text, which then fails the comparison with
                // previous, so a missing entry and a misplaced one are caught by the same check.
                int at = -1;
                for (int i = 0; i < entries.size(); ++i)
                {
                    if (entries.at(i)->text() == entry.first)
                        at = i;
                }
                QVERIFY2(at > previous, qPrintable(entry.first));
                previous = at;
                QCOMPARE(entries.at(at)->shortcut(), entry.second);
                if (!entry.second.isEmpty())
                    QCOMPARE(entries.at(at)->shortcutContext(), Qt::ApplicationShortcut);
                // at is greater than previous, which is at least 1, so the position before it
                // exists.
                const bool separated = entry.first == QLatin1String("Hue Saturation") ||
                                       entry.first == QLatin1String("Invert");
                if (separated)
                    QVERIFY2(entries.at(at - 1)->isSeparator(), qPrintable(entry.first));
            }
            // No document is open here, so no adjustment can be started. Separators are exempt, as
            // they count as enabled actions.
            for (QAction* entry : entries)
                QVERIFY(!entry->isEnabled() || entry->isSeparator());
            container.ReleasePlugins();
            // The separators have to go along with the entries, or a later CreatePlugins would add
            // to what was left behind.
            QVERIFY(menu->actions().isEmpty());
        }
        // The menu goes before the manager that made it, and the container has already been
        // destroyed at the end of its block.
        menu.reset();
        VNMenuManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }

    void throughTheLoader()
    {
        Fixture fixture;
        // The build tree keeps test programs in tests/ and plug-ins in bin/plugins/.
        const QString file = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/../bin/plugins/adjustments.so"));
        // Checked apart from loading, so that a plug-in that was not built is reported by its path
        // and not as a load error.
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        VNApplication::LoadPlugin(file);
        // This text is what the loader reports for success, so a failure shows its actual message
        // in the comparison.
        QCOMPARE(VNApplication::GetErrorInfo(file), QStringLiteral("Plugin OK."));
        VNAdjustment* adjustment = VNAdjustmentManager::GetInstance()->GetAdjustment(Adjustment::BrightnessContrastID);
        QVERIFY(adjustment);
        QCOMPARE(adjustment->GetAdjustmentName(), QStringLiteral("Brightness Contrast"));
        QCOMPARE(adjustment->GetFlags(), 7);
        // The apply-last command is found in the same registry, under a plain name and not a UUID
        // in braces.
        QVERIFY(VNAdjustmentManager::GetInstance()->GetAdjustment(QStringLiteral("KLApplyLastAdjustment")));

        // A job through the interface alone, as adjustment layers and styles use it.
        const QString session = adjustment->CreateSession();
        QByteArray block;
        {
            // Written field by field: a count of 1, then key 1 with its record. Key 0 is left out,
            // as a block may hold just the values to change. The inner scope ends the stream
            // before the bytes are used.
            QDataStream stream(&block, QIODevice::WriteOnly);
            // The encoding of a QVariant depends on the stream's version, so it is fixed here and
            // does not follow the Qt library in use.
            stream.setVersion(QDataStream::Qt_5_5);
            stream << qint32(1) << qint32(1) << QVariant(Record(20, -10));
        }
        QVERIFY(adjustment->SetSessionData(session, block));
        Image image = Pattern(140, 130);
        // Taken before Apply, which writes its result into the same image.
        const QVector<quint32> before = Pixels(image);
        // The size passed is an invalid one in Qt's terms, both sides being negative, and the job
        // must still succeed with it.
        QVERIFY(adjustment->Apply(session, &image, QRect(0, 0, 140, 130), QSize(-1, -1)));
        QCOMPARE(Pixels(image).at(77), ByHand(before.at(77), 20, -10));
        // The session is released while the plug-in's code is still loaded.
        QVERIFY(adjustment->ReleaseSession(session));

        // After this the adjustment pointer must not be used, as its object belonged to the
        // plug-in. The registry is asked by id instead.
        VNApplication::UnloadPlugins(QStringList{file});
        QVERIFY(!VNAdjustmentManager::GetInstance()->GetAdjustment(Adjustment::BrightnessContrastID));
    }

    // The loaded file in a window with its menus: Adjust > "Brightness
    // Contrast  ", values typed into the dialog, Ok, undo and redo.
    void fromTheMenu()
    {
        DocumentFixture documents;
        DialogStage stage;
        // The setting is static and would outlast this test, so the guard on the next line puts it
        // back to -1 however the test ends.
        KLAdjustmentWidgetTiming::SetProgressTimeout(100);
        auto restoreTiming = qScopeGuard([] { KLAdjustmentWidgetTiming::SetProgressTimeout(-1); });
        const QString file = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/../bin/plugins/adjustments.so"));
        VNApplication::LoadPlugin(file);
        QCOMPARE(VNApplication::GetErrorInfo(file), QStringLiteral("Plugin OK."));
        // Declared after stage and documents and so run before they are destroyed: the plug-in is
        // unloaded while the menu it put its entries into still exists.
        auto unload = qScopeGuard([file] { VNApplication::UnloadPlugins(QStringList{file}); });

        KLDocumentInterface* document = stage.Open(documents, QSize(260, 180));
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(document, 1));
        QAction* entry = nullptr;
        QAction* last = nullptr;
        for (QAction* action : stage.menu->actions())
        {
            if (action->text() == QStringLiteral("Brightness Contrast  "))
                entry = action;
            // Matched by its beginning, because the text later gains the name of the adjustment in
            // parentheses. The other entry must match exactly, with its two trailing spaces.
            if (action->text().startsWith(QStringLiteral("Last adjustment")))
                last = action;
        }
        QVERIFY(entry);
        QVERIFY(last);
        QVERIFY(entry->isEnabled());
        // Nothing has been applied yet, so there is nothing to repeat, even though a document is
        // open.
        QVERIFY(!last->isEnabled());
        entry->trigger();
        VNDocumentView* view = stage.ViewOf(document);
        // Found below the document's view, so triggering the entry has to place the dialog there.
        auto* dialog = view->findChild<KLDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Brightness Contrast"));
        dialog->findChild<QSpinBox*>(QStringLiteral("m_pBrightnessSpin"))->setValue(20);
        dialog->findChild<QSpinBox*>(QStringLiteral("m_pContrastSpin"))->setValue(-10);
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"))->button(QDialogButtonBox::Ok)->click();
        KeloUndoStack* history = view->GetHistory();
        // Ok does not have to finish the job before click returns, so the test waits for the undo
        // entry and then for the document to be unlocked before it reads any pixels.
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Brightness Contrast"));
        // The expected picture is worked out from the pixels read before the dialog was opened, so
        // it does not depend on the plug-in's own result.
        QVector<quint32> adjusted = original;
        for (quint32& word : adjusted)
            word = ByHand(word, 20, -10);
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), adjusted);
        // Undo and redo are compared at once, without polling: the layer's pixels must be in place
        // when the calls return.
        history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);
        history->redo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), adjusted);
        // After one applied adjustment the repeat entry names it and becomes available.
        QCOMPARE(last->text(), QStringLiteral("Last adjustment (Brightness Contrast)"));
        QVERIFY(last->isEnabled());
    }
};

VARNEX_TEST_MAIN(tst_AdjustmentsPlugin)
#include "tst_adjustmentsplugin.moc"
