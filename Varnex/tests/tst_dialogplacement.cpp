// The editor's dialogs as the X server places them, on a screen of its own
// under openbox where the test runs with it and with no window manager
// otherwise: each dialog, opened over a document view inside a main window
// away from the screen's corner (as saving opens its format question), lies
// centred over that window at the size it keeps, Qt knows the place the
// server gave it, the dialog stays there when it grows, and it goes where its
// own code moves it. A reparenting window manager now and then leaves Qt with
// the place of its half-built frame (the screen's corner), where the dialog's
// next resize would move it. A floating window of the editor's window meets
// the same manager as it opens where that window puts it. The server's state
// is read through a connection of the test's own, not through Qt.
#include "KLMessageBox.h"
#include "KLWidget.h"
#include "MainWindowFixture.h"
#include "PanelScreen.h"
#include "VNJPEGCompressionDialog.h"
#include "VNPNGCompressionDialog.h"
#include "VNTIFFCompressionDialog.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>
#include <QtWidgets/QMainWindow>

#include <functional>
#include <memory>

using DialogMaker = std::function<KLDialog*(QWidget*)>;
Q_DECLARE_METATYPE(DialogMaker)

namespace
{
// What is wrong with the window's place now: not on the screen, not inside
// the rectangle, or not where Qt has it; empty when nothing is.
QString PlaceProblem(PanelScreenX& x, const QWidget& window, const QRect& inside)
{
    const QRect shown = x.Inside(xcb_window_t(window.winId()));
    if (shown.isEmpty())
        return QStringLiteral("the window is not on the screen");
    if (!inside.contains(shown))
        return QStringLiteral("the window at %1 is not inside %2").arg(PanelScreenText(shown), PanelScreenText(inside));
    if (window.geometry() != shown)
        return QStringLiteral("the window is at %1, Qt has it at %2").arg(PanelScreenText(shown), PanelScreenText(window.geometry()));
    return QString();
}

// The same for a dialog, which also lies centred over its window.
QString PlacementProblem(PanelScreenX& x, const QWidget& dialog, const QRect& parent)
{
    const QString problem = PlaceProblem(x, dialog, parent);
    if (!problem.isEmpty())
        return problem;
    const QRect shown = dialog.geometry();
    const QPoint centred = parent.topLeft() + QPoint(parent.width() / 2, parent.height() / 2)
        - QPoint(shown.width() / 2, shown.height() / 2);
    if (shown.topLeft() != centred)
        return QStringLiteral("the dialog at %1 is not centred over its window at %2")
            .arg(PanelScreenText(shown), PanelScreenText(parent));
    return QString();
}

// Waits until the X server shows the window at the place its own code moved
// it to, and Qt has it there too.
bool KeptWhereMoved(PanelScreenX& x, const QWidget& window, const QPoint& asked, QString* problem)
{
    return QTest::qWaitFor(
        [&] {
            const QRect shown = x.Inside(xcb_window_t(window.winId()));
            *problem = QStringLiteral("the window moved to %1,%2 is at %3, Qt has it at %4")
                           .arg(asked.x())
                           .arg(asked.y())
                           .arg(PanelScreenText(shown), PanelScreenText(window.geometry()));
            return shown.topLeft() == asked && window.pos() == asked;
        },
        PanelScreenSettleBound);
}
} // namespace

class tst_DialogPlacement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen of its own (xvfb-test.sh)");
        QVERIFY(m_x.IsValid());
        QCOMPARE(m_x.ManagerRuns(), qEnvironmentVariableIsSet("VARNEX_TEST_WINDOW_MANAGER"));
    }

    void opensOverItsWindow_data()
    {
        QTest::addColumn<DialogMaker>("make");
        QTest::newRow("JPEG quality") << DialogMaker([](QWidget* parent) -> KLDialog* {
            return new VNJPEGCompressionDialog(parent);
        });
        QTest::newRow("PNG options") << DialogMaker([](QWidget* parent) -> KLDialog* {
            return new VNPNGCompressionDialog(parent);
        });
        QTest::newRow("TIFF options") << DialogMaker([](QWidget* parent) -> KLDialog* {
            return new VNTIFFCompressionDialog(parent);
        });
        QTest::newRow("message box") << DialogMaker([](QWidget* parent) -> KLDialog* {
            auto* box = new KLMessageBox(parent);
            box->SetIcon(KLMessageBox::WarningIcon);
            box->SetText(QStringLiteral("The file could not be opened."));
            box->AddButtons(KLMessageBox::Close);
            return box;
        });
    }

    void opensOverItsWindow()
    {
        QFETCH(DialogMaker, make);
        QMainWindow window;
        auto* view = new QWidget(&window);
        window.setCentralWidget(view);
        window.setGeometry(520, 260, 1000, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(m_x.Inside(xcb_window_t(window.winId())), window.geometry(), PanelScreenSettleBound);
        const QRect parent = window.geometry();

        // The manager's misplacement comes for some dialogs only.
        for (int round = 0; round < 3; ++round)
        {
            std::unique_ptr<KLDialog> dialog(make(view));
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            QString problem;
            const auto placed = [&] {
                problem = PlacementProblem(m_x, *dialog, parent);
                return problem.isEmpty();
            };
            QVERIFY2(QTest::qWaitFor(placed, PanelScreenSettleBound), qPrintable(problem));

            // Growing, as a dialog does when a part of it shows, keeps its place.
            const QRect before = m_x.Inside(xcb_window_t(dialog->winId()));
            dialog->resize(dialog->size() + QSize(40, 30));
            const auto grown = [&] {
                const QRect shown = m_x.Inside(xcb_window_t(dialog->winId()));
                problem = QStringLiteral("the dialog at %1 grew from %2").arg(PanelScreenText(shown), PanelScreenText(before));
                return shown.size() == dialog->size() && shown.topLeft() == before.topLeft();
            };
            QVERIFY2(QTest::qWaitFor(grown, PanelScreenSettleBound), qPrintable(problem));

            // A place the dialog's own code asks for, as its title bar's drag does, is kept.
            const QPoint asked = before.topLeft() + QPoint(30, 20);
            dialog->move(asked);
            QVERIFY2(KeptWhereMoved(m_x, *dialog, asked, &problem), qPrintable(problem));
            dialog->Reject();
        }
    }

    // A floating window of the editor's window (the Navigator is one) opens
    // where that window puts it, over the document area, and stays there as
    // it grows right after it is shown, as a panel does when its contents
    // are laid out; a place its own code asks for, as a drag of its title
    // bar does, is kept.
    void floatingWindowStaysWhereTheEditorPutsIt()
    {
        MainWindowFixture::ClearUserSettings();
        MainWindowFixture::Window window;
        window.Top()->setGeometry(520, 260, 1000, 640);
        QVERIFY(QTest::qWaitForWindowExposed(window.Top()));
        QTRY_COMPARE_WITH_TIMEOUT(m_x.Inside(xcb_window_t(window.Top()->winId())), window.Top()->geometry(),
                                  PanelScreenSettleBound);
        const QWidget* area = window.Main()->centralWidget();
        const QRect areaOnScreen(area->mapToGlobal(QPoint(0, 0)), area->size());

        // The manager's misplacement comes now and then only.
        for (int round = 0; round < 3; ++round)
        {
            std::unique_ptr<KLWidget> panel(new KLWidget(window.Main(), Qt::Tool));
            panel->resize(180, 120);
            panel->show();
            panel->resize(200, 160);
            QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
            QString problem;
            const auto placed = [&] {
                problem = PlaceProblem(m_x, *panel, areaOnScreen);
                return problem.isEmpty();
            };
            QVERIFY2(QTest::qWaitFor(placed, PanelScreenSettleBound), qPrintable(problem));

            // Further into the area: the window's first place is at its left edge.
            const QPoint asked = panel->pos() + QPoint(30, 20);
            panel->move(asked);
            QVERIFY2(KeptWhereMoved(m_x, *panel, asked, &problem), qPrintable(problem));
        }
    }

private:
    PanelScreenX m_x;
};

VARNEX_TEST_MAIN(tst_DialogPlacement)
#include "tst_dialogplacement.moc"
