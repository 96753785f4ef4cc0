// The floating panels while the user picks tools from the tool box on a new
// image, in the editor's window with the built plug-ins: the tool property
// panel grows and shrinks with each tool's content, and no floating panel
// goes further into the document area (where the picture is) than the place
// it had, neither then nor at the next start with the layout that run left.
#include "MainWindowFixture.h"

#include "OToolBoxButton.h"
#include "OToolBoxWidget.h"

#include <QtCore/QHash>
#include <QtGui/QWindow>
#include <QtTest/QtTest>
#include <QtWidgets/QDockWidget>

#include <memory>

namespace
{
QRect ToolPanelsArea(MainWindowFixture::Window& window)
{
    const QWidget* area = window.Main()->centralWidget();
    return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
}

// A floating panel's frame on the screen: while a window manager frames a
// window, Qt may reckon its frame smaller than its inside.
QRect ToolPanelsFrame(const QWidget* panel)
{
    const QRect frame = panel->frameGeometry();
    return QRect(frame.topLeft(), frame.size().expandedTo(panel->size()));
}

// How far into the document area a frame reaches from the nearer of the
// area's left and right sides.
int ToolPanelsDepth(const QRect& frame, const QRect& area)
{
    return std::min(frame.left() - area.left(), area.right() - frame.right());
}

QList<QDockWidget*> ToolPanelsFloating(MainWindowFixture::Window& window)
{
    QList<QDockWidget*> panels;
    for (QDockWidget* dock : window.Main()->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (dock->isFloating() && dock->isVisible())
            panels << dock;
    return panels;
}

// The editor's window with the plug-ins, the panels of a start with the user
// settings as they are, and a new image from File > New file.
class ToolPanelsStage
{
public:
    ToolPanelsStage() { window = MainWindowFixture::StartWithTools(); }
    ~ToolPanelsStage() { MainWindowFixture::QuitWithTools(window); }
    ToolPanelsStage(const ToolPanelsStage&) = delete;
    ToolPanelsStage& operator=(const ToolPanelsStage&) = delete;

    bool NewImage() { return MainWindowFixture::NewFileAsProposed(*window) && window->Main()->GetCurrentDocument(); }

    // The tool box's buttons the user can press, in the box's order.
    QList<OToolBoxButton*> Buttons() const
    {
        QList<OToolBoxButton*> buttons;
        for (OToolBoxButton* button : OToolBoxWidget::GetInstance()->findChildren<OToolBoxButton*>())
            if (button->isVisible() && button->isEnabled())
                buttons << button;
        return buttons;
    }

    OToolBoxButton* Button(const QString& name) const
    {
        for (OToolBoxButton* button : Buttons())
            if (button->toolTip().startsWith(name, Qt::CaseInsensitive))
                return button;
        return nullptr;
    }

    // Clicks the button; true once its tool is the one chosen.
    bool Choose(OToolBoxButton* button) const
    {
        QTest::mouseClick(button, Qt::LeftButton);
        return QTest::qWaitFor([button] { return button->isChecked(); });
    }

    // Every shown floating panel on the screen at its laid-out size.
    bool Settled() const
    {
        for (QDockWidget* panel : ToolPanelsFloating(*window))
        {
            const QWindow* handle = panel->windowHandle();
            if (!handle || !handle->isExposed() || panel->size().expandedTo(panel->minimumSizeHint()) != panel->size())
                return false;
        }
        return true;
    }

    // The panels that stand further into the document area than the depth
    // recorded for them, which a panel seen for the first time records.
    QString Deeper(QHash<QString, int>& depths) const
    {
        const QRect area = ToolPanelsArea(*window);
        QStringList deeper;
        for (QDockWidget* panel : ToolPanelsFloating(*window))
        {
            const QRect frame = ToolPanelsFrame(panel);
            const int depth = ToolPanelsDepth(frame, area);
            const auto known = depths.constFind(panel->objectName());
            if (known == depths.cend())
                depths.insert(panel->objectName(), depth);
            else if (depth > *known)
            {
                QString text;
                QDebug(&text).nospace() << panel->objectName() << " at " << frame << " is " << depth
                                        << " pixels into the area " << area << ", its place " << *known;
                deeper << text;
            }
        }
        return deeper.join(QStringLiteral("; "));
    }

    std::unique_ptr<MainWindowFixture::Window> window;
};
} // namespace

class TestMainWindowToolPanels : public QObject
{
    Q_OBJECT

private slots:
    void init() { MainWindowFixture::ClearUserSettings(); }

    // Each row: the tools chosen in turn by the names their buttons show
    // first; an empty list chooses every tool of the box in its order.
    void toolChoicesKeepThePanelsOutOfThePicture_data()
    {
        QTest::addColumn<QStringList>("tools");
        QTest::newRow("Brush, Selection") << QStringList{"Brush", "Rectangle selection"};
        QTest::newRow("Brush, Text") << QStringList{"Brush", "Text"};
        QTest::newRow("Selection, Brush, Text, Brush") << QStringList{"Rectangle selection", "Brush", "Text", "Brush"};
        QTest::newRow("every tool of the tool box") << QStringList();
    }

    void toolChoicesKeepThePanelsOutOfThePicture()
    {
        QFETCH(QStringList, tools);
        QHash<QString, int> depths;
        for (int run = 0; run < 2; ++run)
        {
            // The second run starts with the settings the first left.
            ToolPanelsStage stage;
            QCOMPARE(MainWindowFixture::NotLoaded(MainWindowFixture::ToolPlugins()), QStringList());
            QVERIFY(stage.NewImage());
            QDockWidget* style = stage.window->Main()->findChild<QDockWidget*>(QStringLiteral("m_pStylePanel"));
            QTRY_VERIFY(style->isVisible());
            QTRY_VERIFY(stage.Settled());
            if (!ToolPanelsArea(*stage.window).contains(ToolPanelsFrame(style)))
                QSKIP("the screen is too small for a document area that holds the floating panels");
            QVERIFY2(stage.Deeper(depths).isEmpty(), qPrintable(stage.Deeper(depths)));
            QList<OToolBoxButton*> buttons;
            QStringList names;
            for (OToolBoxButton* button : stage.Buttons())
                names << button->toolTip();
            for (const QString& tool : qAsConst(tools))
            {
                buttons << stage.Button(tool);
                QVERIFY2(buttons.last(), qPrintable(tool + QStringLiteral(" is not among ") + names.join(", ")));
            }
            if (tools.isEmpty())
                buttons = stage.Buttons();
            QVERIFY(buttons.size() > 1);
            for (OToolBoxButton* button : qAsConst(buttons))
            {
                QVERIFY2(stage.Choose(button), qPrintable(button->toolTip()));
                QTRY_VERIFY(stage.Settled());
                QTRY_VERIFY2(stage.Deeper(depths).isEmpty(),
                             qPrintable(button->toolTip() + QStringLiteral(": ") + stage.Deeper(depths)));
            }
            stage.window->Main()->SkipCloseQuestions();
            QVERIFY(stage.window->Main()->close());
        }
    }
};

VARNEX_TEST_MAIN(TestMainWindowToolPanels)
#include "tst_mainwindowtoolpanels.moc"
