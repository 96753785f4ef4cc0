// Modal dialogs: outcomes of Exec, key handling, placement and the session's
// commit-data request.
#include "KLDialog.h"
#include "WidgetkitTestTheme.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtGui/QSessionManager>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>

// Lets the test data hold the function type in a QVariant. It has to stand at global scope and
// before the first use; the alias below names the same type, so it is covered too.
Q_DECLARE_METATYPE(std::function<void(KLDialog*)>)

namespace
{
using DialogAction = std::function<void(KLDialog*)>;

// A dialog with two push buttons; the first ends it with 7 when clicked.
struct ButtonDialog
{
    ButtonDialog()
        : dialog(new KLDialog)
    {
        // The layout belongs to the content widget, so adding the buttons also makes them its
        // children, in this order. The tests rely on that order when they look buttons up by
        // position.
        auto* layout = new QVBoxLayout(dialog->Content());
        first = new QPushButton(QStringLiteral("first"));
        second = new QPushButton(QStringLiteral("second"));
        layout->addWidget(first);
        layout->addWidget(second);
        // The lambdas capture this, so the object must stay where it was built while the dialog
        // lives. With the dialog as context, the connections end when it is deleted.
        QObject::connect(first, &QPushButton::clicked, dialog, [this] { dialog->Done(7); });
        QObject::connect(second, &QPushButton::clicked, dialog, [this] { dialog->Done(8); });
        // Finished, Accepted and Rejected write to one list, so a comparison checks their order as
        // well as their number.
        QObject::connect(dialog, &KLDialog::Finished, dialog,
                         [this](int r) { signals_.append(QStringLiteral("Finished(%1)").arg(r)); });
        QObject::connect(dialog, &KLDialog::Accepted, dialog, [this] { signals_.append(QStringLiteral("Accepted")); });
        QObject::connect(dialog, &KLDialog::Rejected, dialog, [this] { signals_.append(QStringLiteral("Rejected")); });
    }

    // Turns null when the dialog is deleted, which one test action does while Exec is running.
    // There is no destructor here, so each test deletes the dialog itself.
    QPointer<KLDialog> dialog;
    QPushButton* first;
    QPushButton* second;
    QStringList signals_;
};

// Runs `action` on the active modal widget as soon as the dialog runs.
void WhenModal(const DialogAction& action)
{
    // Exec blocks its caller, so the action has to be scheduled beforehand. The timer looks every
    // 10 ms until a KLDialog is the active modal widget.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto* dialog = qobject_cast<KLDialog*>(QApplication::activeModalWidget()))
        {
            // The timer stops before the action runs, so the action cannot be started twice. It is
            // deleted later because this lambda belongs to its connection and is still running.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

// Sends the key to the dialog itself and not to the focused child, so the dialog's own key
// handling is what gets tested.
void Key(KLDialog* dialog, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(dialog, &event);
}

// The session manager cannot be built outside Qt; the dialog only passes the
// reference on, so a stand-in object carries the request.
void RequestCommitData()
{
    // The storage has the size and alignment of the real class, but no object is ever constructed
    // in it. Slots reached from here may pass the reference on but must not use it.
    alignas(QSessionManager) static char standIn[sizeof(QSessionManager)] = {};
    emit qApp->commitDataRequest(*reinterpret_cast<QSessionManager*>(standIn));
}
} // namespace

class TestKLDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WidgetkitTest::UseDejaVuSans();
        WidgetkitTest::UseTheme(QStringLiteral("Dark"));
    }

    void outcomes_data()
    {
        QTest::addColumn<DialogAction>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("emitted");
        // Result 1 adds Accepted and result 0 adds Rejected, each after Finished. Any other value,
        // such as 5 below, gives Finished alone.
        const QStringList accepted{"Finished(1)", "Accepted"};
        const QStringList rejected{"Finished(0)", "Rejected"};
        QTest::newRow("Accept") << DialogAction([](KLDialog* d) { d->Accept(); }) << 1 << accepted;
        QTest::newRow("Reject") << DialogAction([](KLDialog* d) { d->Reject(); }) << 0 << rejected;
        QTest::newRow("Done(1)") << DialogAction([](KLDialog* d) { d->Done(1); }) << 1 << accepted;
        QTest::newRow("Done(0)") << DialogAction([](KLDialog* d) { d->Done(0); }) << 0 << rejected;
        QTest::newRow("Done(5)") << DialogAction([](KLDialog* d) { d->Done(5); }) << 5 << QStringList{"Finished(5)"};
        QTest::newRow("Escape") << DialogAction([](KLDialog* d) { Key(d, Qt::Key_Escape); }) << 0 << rejected;
        // findChild returns the first push button, whose click ends the dialog with 7. The title
        // bar's close button is a QToolButton and does not match.
        QTest::newRow("Return clicks the default") << DialogAction([](KLDialog* d) {
            d->findChild<QPushButton*>()->setDefault(true);
            Key(d, Qt::Key_Return);
        }) << 7 << QStringList{"Finished(7)"};
        QTest::newRow("keypad Enter") << DialogAction([](KLDialog* d) {
            // Making the second button the default shows that Enter follows the default and not
            // the button order: the result is 8, not 7. The keypad modifier must not block the
            // key.
            d->findChildren<QPushButton*>().at(1)->setDefault(true);
            Key(d, Qt::Key_Enter, Qt::KeypadModifier);
        }) << 8 << QStringList{"Finished(8)"};
        QTest::newRow("Ctrl+Return ignored") << DialogAction([](KLDialog* d) {
            d->findChild<QPushButton*>()->setDefault(true);
            // Neither combination may end the dialog. If one did, the result would be 7 or 0;
            // otherwise the dialog is still visible and Done(3) ends it.
            Key(d, Qt::Key_Return, Qt::ControlModifier);
            Key(d, Qt::Key_Escape, Qt::ShiftModifier);
            if (d->isVisible())
                d->Done(3);
        }) << 3 << QStringList{"Finished(3)"};
        QTest::newRow("hidden and disabled defaults") << DialogAction([](KLDialog* d) {
            const QList<QPushButton*> buttons = d->findChildren<QPushButton*>();
            buttons.at(0)->setDefault(true);
            buttons.at(0)->hide();
            buttons.at(1)->setDefault(true);
            buttons.at(1)->setEnabled(false);
            // The first button is hidden and the second disabled, so Return has nothing to click.
            // A result of 7 or 8 would reveal a click; 4 shows that the dialog stayed open.
            Key(d, Qt::Key_Return);
            if (d->isVisible())
                d->Done(4);
        }) << 4 << QStringList{"Finished(4)"};
        QTest::newRow("close button") << DialogAction([](KLDialog* d) {
            d->findChild<QToolButton*>(QStringLiteral("CLOSEBUTTON"))->click();
        }) << 0 << rejected;
        QTest::newRow("commit-data request") << DialogAction([](KLDialog*) { RequestCommitData(); }) << 0 << rejected;
        // Exec has to notice that its dialog is gone and return 0 without touching it.
        QTest::newRow("deleted during Exec") << DialogAction([](KLDialog* d) { delete d; }) << 0 << QStringList{};
    }

    void outcomes()
    {
        QFETCH(DialogAction, action);
        QFETCH(int, result);
        QFETCH(QStringList, emitted);
        ButtonDialog box;
        // Must come before Exec, which returns only after the action has ended the dialog.
        WhenModal(action);
        QCOMPARE(box.dialog->Exec(), result);
        // After the deletion case there is no dialog left to ask, so only the return value is
        // checked there.
        if (!box.dialog)
            return;
        QCOMPARE(box.signals_, emitted);
        QVERIFY(!box.dialog->isVisible());
        QCOMPARE(box.dialog->Result(), result);
        QVERIFY(!QApplication::activeModalWidget());
        delete box.dialog;
    }

    void deleteOnCloseEndsWithExec()
    {
        QPointer<KLDialog> dialog = new KLDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        WhenModal([](KLDialog* d) { d->Accept(); });
        // Exec must still return the result of Accept although the dialog is destroyed. No
        // deferred deletions are delivered by hand here, so it has to be gone by the time Exec
        // returns.
        QCOMPARE(dialog->Exec(), 1);
        QVERIFY(dialog.isNull());
    }

    void finishingWithoutExec()
    {
        ButtonDialog box;
        box.dialog->show();
        // Ending a dialog that was merely shown hides it and emits the same signals as ending one
        // under Exec.
        box.dialog->Done(1);
        QVERIFY(!box.dialog->isVisible());
        QCOMPARE(box.signals_, (QStringList{"Finished(1)", "Accepted"}));
        // A dialog that runs no Exec ignores the commit-data request.
        box.dialog->show();
        RequestCommitData();
        QVERIFY(box.dialog->isVisible());
        delete box.dialog;
    }

    void topLevelWidget()
    {
        QWidget main;
        KLDialog::SetTopLevelWidget(&main);
        QCOMPARE(KLDialog::GetTopLevelWidget(), &main);
        // The pointer is static and would outlive the local widget, so it is cleared before the
        // widget goes out of scope.
        KLDialog::SetTopLevelWidget(nullptr);
        QVERIFY(!KLDialog::GetTopLevelWidget());
    }

    void placement_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << QSize(200, 100);
        // Assumes a screen smaller than 4000 by 3000, so that the clamping branches are taken.
        QTest::newRow("larger than the area") << QSize(4000, 3000);
    }

    void placement()
    {
        QFETCH(QSize, size);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        KLDialog dialog;
        dialog.setFixedSize(size);
        dialog.show();
        // Frameless: centred as it is, no allowance for a native frame.
        QPoint expected = QPoint(area.x() + area.width() / 2, area.y() + area.height() / 2)
                          - QPoint(size.width() / 2, size.height() / 2);
        // The right edge is clamped first and the left edge last, so the left wins if the dialog
        // is too wide. For an area 800 wide at 0 and a width of 4000: 400 - 2000 = -1600, then 800
        // - 4000 = -3200, then 0.
        if (expected.x() + size.width() > area.x() + area.width())
            expected.setX(area.x() + area.width() - size.width());
        expected.setX(qMax(expected.x(), area.x()));
        if (expected.y() + size.height() > area.y() + area.height())
            expected.setY(area.y() + area.height() - size.height());
        expected.setY(qMax(expected.y(), area.y()));
        QCOMPARE(dialog.pos(), expected);
        if (size.width() > area.width())
            QCOMPARE(dialog.pos(), area.topLeft());

        // A dialog the user has moved is not centred again.
        dialog.hide();
        // Moved while hidden, so the next show has to keep this position and not compute a new
        // one.
        dialog.move(5, 7);
        dialog.show();
        QCOMPARE(dialog.pos(), QPoint(5, 7));
    }

    void centresOverItsParent()
    {
        QWidget parent;
        parent.setGeometry(100, 80, 400, 300);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        KLDialog dialog(&parent);
        dialog.setFixedSize(100, 60);
        dialog.show();
        // Other windows' native frames are no part of the dialog's place.
        const QPoint centre = parent.mapToGlobal(QPoint(0, 0)) + QPoint(200, 150);
        // Half of the 100 by 60 dialog is taken from the parent's centre. With the parent's client
        // area at (100, 80), the centre is (300, 230) and the dialog lands at (250, 200).
        QCOMPARE(dialog.pos(), centre - QPoint(50, 30));
    }
};

VARNEX_TEST_MAIN(TestKLDialog)
#include "tst_kldialog.moc"
