// The preferences dialog: its seven page titles in order, each page framed
// under its title, a row showing its page, the first page shown, and a
// change on the batch policies page (never shown) stored by OK and dropped by
// Cancel and by Escape; the main window's Preferences entry opens it.
#include "KLBatchExceptionPolicies.h"
#include "KLBatchManager.h"
#include "KLStyleWidget.h"
#include "MainWindowFixture.h"
#include "SettingsDialog.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>

#include <functional>

namespace
{
// Acts on the settings dialog once it runs.
void SettingsWhenShown(const std::function<void(SettingsDialog*)>& action)
{
    // Exec and trigger hold the caller until the dialog closes, so the action has to be armed
    // first. The timer then fires inside the dialog's own event loop, every 5 ms, until the dialog
    // is there.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // Without a modal widget, or with one of another class, the cast gives null and the next
        // tick tries again.
        auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the action, so that events handled while the action runs cannot start it
        // a second time. The deletion is deferred because this code runs inside the timer's own
        // signal.
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

QStringList SettingsTitles(const SettingsDialog& dialog)
{
    QStringList titles;
    const QListWidget* list = dialog.findChild<QListWidget*>(QStringLiteral("m_pListWidget"));
    for (int i = 0; i < list->count(); ++i)
        titles << list->item(i)->text();
    return titles;
}
} // namespace

class tst_SettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. A batch manager that already exists is
    // used as it is, and only one made here sets ownManager.
    void init()
    {
        if (KLBatchManager::Instance())
            return;
        QVERIFY(folder.isValid());
        KLBatchManager::InitInstance(folder.path());
        ownManager = true;
    }

    void cleanup()
    {
        if (ownManager)
            KLBatchManager::ReleaseInstance();
        // Reset for the next round: if init then returns early, a flag left at true would make
        // cleanup release a manager that init did not make.
        ownManager = false;
    }

    void pages()
    {
        SettingsDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
        const QStringList expected = {"Appearance",      "Messages and confirmations", "Color management settings",
                                      "Style preset management", "Batch processing policies", "Export and share",
                                      "Miscellaneous"};
        QCOMPARE(SettingsTitles(dialog), expected);
        auto* stack = dialog.findChild<QStackedWidget*>(QStringLiteral("m_pStackedWidget"));
        QCOMPARE(stack->count(), 7);
        QCOMPARE(stack->currentIndex(), 0);
        for (int i = 0; i < stack->count(); ++i)
        {
            auto* title = stack->widget(i)->findChild<QLabel*>(QStringLiteral("SETTINGSPAGETITLE"));
            QVERIFY(title);
            QCOMPARE(title->text(), expected.at(i));
            // Only direct children are searched, so a group box deeper inside the page's content
            // cannot pass for the frame.
            auto* frame = stack->widget(i)->findChild<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY(frame);
            QVERIFY(frame->title().isEmpty());
        }
        // Page numbers count from 0 as in the expected titles: 4 is "Batch processing policies"
        // and 3 is "Style preset management".
        QVERIFY(stack->widget(4)->findChild<KLBatchExceptionPolicies*>());
        QVERIFY(stack->widget(3)->findChild<KLStyleWidget*>());
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("m_pListWidget"));
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(list->minimumWidth() >= 260);
        list->setCurrentRow(5);
        QCOMPARE(stack->currentIndex(), 5);
        QCOMPARE(stack->currentWidget()->findChild<QLabel*>(QStringLiteral("SETTINGSPAGETITLE"))->text(),
                 QStringLiteral("Export and share"));
    }

    // The result column is what Exec returns, and stored is the manager's input policy afterwards.
    // Each row starts from policy 2 and selects the skip button, so 0 means the change was stored
    // and 2 that it was dropped.
    void unshownPolicyPage_data()
    {
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("stored");
        QTest::newRow("OK stores") << "ok" << 1 << 0;
        QTest::newRow("Cancel drops") << "cancel" << 0 << 2;
        QTest::newRow("Escape drops") << "escape" << 0 << 2;
    }

    void unshownPolicyPage()
    {
        QFETCH(QString, close);
        QFETCH(int, result);
        QFETCH(int, stored);
        KLBatchManager* manager = KLBatchManager::Instance();
        QVERIFY(manager);
        manager->SetInputPolicy(KLBatchManager::InputPolicy(2));
        SettingsDialog dialog(nullptr);
        // Starts as true, so the check after Exec passes only if the action really ran and found
        // the page hidden.
        bool pageShown = true;
        // Capturing the locals by reference works because the action runs during Exec, while this
        // function is still active.
        SettingsWhenShown([&](SettingsDialog* shown) {
            auto* page = shown->findChild<KLBatchExceptionPolicies*>();
            pageShown = page->isVisible();
            page->findChild<QRadioButton*>(QStringLiteral("m_pInputSkip"))->setChecked(true);
            auto* buttons = shown->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            if (close == QLatin1String("ok"))
                buttons->button(QDialogButtonBox::Ok)->click();
            else if (close == QLatin1String("cancel"))
                buttons->button(QDialogButtonBox::Cancel)->click();
            else
                QTest::keyClick(shown, Qt::Key_Escape);
        });
        QCOMPARE(dialog.Exec(), result);
        QVERIFY(!pageShown);
        QCOMPARE(int(manager->GetInputPolicy()), stored);
        // The dialog object outlives Exec, so its button can still be read. After Escape the
        // button stays checked although the manager still holds policy 2.
        auto* skip = dialog.findChild<QRadioButton*>(QStringLiteral("m_pInputSkip"));
        // Cancel shows the stored policy again; Escape leaves the page as it was.
        QCOMPARE(skip->isChecked(), close != QLatin1String("cancel"));
    }

    void preferencesEntryOpensDialog()
    {
        MainWindowFixture::Window window;
        // The ampersand is the menu title's mnemonic mark and belongs to the text looked up.
        QAction* entry = window.Entry(QStringLiteral("Se&ttings"), QStringLiteral("Preferences"));
        QVERIFY(entry);
        QString shownTitle;
        SettingsWhenShown([&](SettingsDialog* shown) {
            shownTitle = shown->windowTitle();
            shown->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
        });
        // The title is compared straight afterwards, so this relies on trigger returning only once
        // the action has cancelled the dialog.
        entry->trigger();
        QCOMPARE(shownTitle, QStringLiteral("Preferences"));
        QVERIFY(!QApplication::activeModalWidget());
    }

private:
    // A member rather than a local in init, because the folder is removed with its object and must
    // outlast every manager made on it.
    QTemporaryDir folder;
    bool ownManager = false;
};

VARNEX_TEST_MAIN(tst_SettingsDialog)
#include "tst_settingsdialog.moc"
