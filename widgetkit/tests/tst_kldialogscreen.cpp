// Dialogs as a window manager places them, on an X server of the test's own
// under openbox (skipped under the offscreen platform, where no window
// manager places anything): each dialog of a row opened over the same parent
// opens over it, as the dialog computed, not where the manager put a window
// that asked for no place of its own (now and then the screen's corner).
#include "KLDialog.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

class tst_KLDialogScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen of its own (xvfb-test.sh)");
    }

    void eachDialogOpensOverItsParent()
    {
        QWidget parent;
        parent.setGeometry(300, 200, 900, 700);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The manager's misplacement came for about every other dialog.
        for (int i = 0; i < 6; ++i)
        {
            KLDialog dialog(&parent);
            auto* layout = new QVBoxLayout(dialog.Content());
            layout->addWidget(new QLabel(QStringLiteral("Quality:"), dialog.Content()));
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // Centred but for the frame allowance the placement keeps.
            auto offset = [&] { return dialog.frameGeometry().center() - parent.frameGeometry().center(); };
            QTRY_VERIFY2_WITH_TIMEOUT(qAbs(offset().x()) <= 40 && qAbs(offset().y()) <= 60,
                                      qPrintable(QStringLiteral("dialog %1 at %2,%3, parent at %4,%5")
                                                     .arg(i)
                                                     .arg(dialog.x())
                                                     .arg(dialog.y())
                                                     .arg(parent.x())
                                                     .arg(parent.y())),
                                      10000);
            dialog.Reject();
        }
    }
};

VARNEX_TEST_MAIN(tst_KLDialogScreen)
#include "tst_kldialogscreen.moc"
