// Link label and settings page: signals, elision, cursor and the basic and
// advanced states under both content policies.
#include "KLLinkLabel.h"
#include "KLSettingsWidget.h"
#include "WidgetkitTestTheme.h"

#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QVBoxLayout>

namespace
{
// Records the texts push buttons are drawn with.
class TextRecordingStyle : public QProxyStyle
{
public:
    QStringList texts;
    // Notes the text and then lets the base style draw as usual. The function is const in QStyle,
    // so the list can only be filled through the cast.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                      const QWidget* widget) const override
    {
        if (element == CE_PushButton)
            if (auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
                const_cast<TextRecordingStyle*>(this)->texts.append(button->text);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// The page is searched by object name, as the tests have no other access to the button. The result
// is null if that name changes.
QPushButton* StateButton(KLSettingsWidget* page)
{
    return page->findChild<QPushButton*>(QStringLiteral("KLSettingsWidgetButton"));
}
} // namespace

class TestKLSettingsWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WidgetkitTest::UseDejaVuSans();
        WidgetkitTest::UseTheme(QStringLiteral("Dark"));
        // With an application style sheet in force, Qt draws through its own style sheet style,
        // which can pass over the style set in linkElidesButAsksForTheWholeText(). It is emptied
        // last, so nothing set by the calls above remains.
        qApp->setStyleSheet(QString());
    }

    void linkTextSignals()
    {
        KLLinkLabel label;
        QStringList log;
        // TextChanged has two overloads, so QOverload has to pick one for each connection. Both
        // write to one log, which also fixes their order: the one without arguments comes first.
        connect(&label, QOverload<>::of(&KLLinkLabel::TextChanged), this, [&log] { log << QStringLiteral("TextChanged()"); });
        connect(&label, QOverload<const QString&>::of(&KLLinkLabel::TextChanged), this,
                [&log](const QString& text) { log << QStringLiteral("TextChanged(%1)").arg(text); });
        // A new label's text is already empty, so this is no change and must not signal. The same
        // holds further down for setting "batch.log" a second time.
        label.SetText(QString());
        QVERIFY(log.isEmpty());
        label.SetText(QStringLiteral("batch.log"));
        QCOMPARE(log, (QStringList{"TextChanged()", "TextChanged(batch.log)"}));
        label.SetText(QStringLiteral("batch.log"));
        QCOMPARE(log.size(), 2);
        QCOMPARE(label.GetText(), QStringLiteral("batch.log"));
    }

    void linkData()
    {
        KLLinkLabel label;
        QSignalSpy spy(&label, &KLLinkLabel::DataChanged);
        QVERIFY(!label.GetData(3).isValid());
        // Nothing is stored under 3 yet, and an invalid QVariant equals that, so no signal is due.
        // Of the two calls with 42 only the first changes anything, and the signal carries the
        // key, not the value.
        label.SetData(QVariant(), 3);
        QCOMPARE(spy.count(), 0);
        label.SetData(42, 3);
        label.SetData(42, 3);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 3);
        QCOMPARE(label.GetData(3).toInt(), 42);
    }

    // Given the width it asks for, the link draws its whole text; narrower it
    // elides at the right.
    void linkElidesButAsksForTheWholeText()
    {
        // setStyle() does not take ownership, so the test deletes the style itself at the end.
        auto* style = new TextRecordingStyle;
        KLLinkLabel label;
        label.setStyle(style);
        const QString text = QStringLiteral("a rather long link text that does not fit");
        label.SetText(text);
        const QFontMetrics metrics(label.font());
        QVERIFY(label.sizeHint().width() >= metrics.horizontalAdvance(text));
        QVERIFY(label.sizeHint().height() >= metrics.height());
        label.resize(label.sizeHint());
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        // repaint() draws at once, unlike update(), so the last recorded text belongs to the size
        // just set.
        label.repaint();
        QVERIFY(!style->texts.isEmpty());
        QCOMPARE(style->texts.last(), text);
        label.resize(60, label.sizeHint().height());
        label.repaint();
        // U+2026 is the ellipsis character. It stands at the end because the text is cut at the
        // right.
        QVERIFY(style->texts.last().endsWith(QChar(0x2026)));
        QVERIFY(style->texts.last().size() < text.size());
        // The label must let go of the style before it is deleted, or it would keep a dangling
        // pointer until its own destruction.
        label.setStyle(nullptr);
        delete style;
    }

    // The cursor must follow the enabled state in both directions, so the label is enabled again
    // at the end.
    void linkCursorFollowsEnabled()
    {
        KLLinkLabel label;
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        label.setEnabled(false);
        QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
        label.setEnabled(true);
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    }

    void pageStartsBasicAfterTheEventLoop()
    {
        KLSettingsWidget page;
        // Before the event loop runs, the page reads Advanced and shows its advanced content. The
        // state machine starts only with the loop and then takes the page to Basic.
        QCOMPARE(page.GetState(), KLSettingsWidget::Advanced);
        QCOMPARE(page.GetPolicy(), KLSettingsWidget::AddAdvancedOptions);
        QVERIFY(!page.GetAdvancedContent()->isHidden());
        QCOMPARE(StateButton(&page)->objectName(), QStringLiteral("KLSettingsWidgetButton"));
        QStringList log;
        connect(&page, &KLSettingsWidget::StateChanged, this,
                [&log](KLSettingsWidget::State s) { log << QStringLiteral("StateChanged(%1)").arg(int(s)); });
        connect(&page, &KLSettingsWidget::BasicActivated, this, [&log] { log << QStringLiteral("BasicActivated"); });
        connect(&page, &KLSettingsWidget::AdvancedActivated, this, [&log] { log << QStringLiteral("AdvancedActivated"); });
        // Made before the machine starts: the state already reads Advanced, and the start overtakes it.
        page.SetState(KLSettingsWidget::Advanced);
        QVERIFY(log.isEmpty());
        QTRY_COMPARE(page.GetState(), KLSettingsWidget::Basic);
        // State values are logged as numbers, 0 for Basic and 1 for Advanced. StateChanged comes
        // before the signal that is specific to the state.
        QCOMPARE(log, (QStringList{"StateChanged(0)", "BasicActivated"}));
        QVERIFY(page.GetAdvancedContent()->isHidden());
        QCOMPARE(StateButton(&page)->toolTip(), QStringLiteral("Show advanced settings"));

        // A click switches to Advanced.
        log.clear();
        StateButton(&page)->click();
        QTRY_COMPARE(page.GetState(), KLSettingsWidget::Advanced);
        QCOMPARE(log, (QStringList{"StateChanged(1)", "AdvancedActivated"}));
        QVERIFY(!page.GetAdvancedContent()->isHidden());
        // The button's look is awaited separately, because it can change later than the value
        // GetState() returns.
        QTRY_COMPARE(StateButton(&page)->toolTip(), QStringLiteral("Show basic settings"));
        const QImage up = QPixmap(QStringLiteral("theme:arrow-up.png")).toImage();
        // The pixmap is requested at the picture's own size, and both images are brought to one
        // format, so that the comparison depends on the pixels alone.
        QCOMPARE(StateButton(&page)->icon().pixmap(up.size()).toImage().convertToFormat(QImage::Format_ARGB32),
                 up.convertToFormat(QImage::Format_ARGB32));

        // Set by code, the machine follows without a second round of signals.
        log.clear();
        page.SetState(KLSettingsWidget::Basic);
        // SetState() signals before it returns, so no waiting is needed here. The machine arrives
        // later, which the tool tip shows, and by then the log must still hold two entries.
        QCOMPARE(log, (QStringList{"StateChanged(0)", "BasicActivated"}));
        QTRY_COMPARE(StateButton(&page)->toolTip(), QStringLiteral("Show advanced settings"));
        QCOMPARE(log.size(), 2);
    }

    // Policy 0 is HideBasicOptions and 1 is AddAdvancedOptions; state 0 is Basic and 1 is
    // Advanced. The policies differ only in Advanced, where the general content is either hidden
    // or left in view beside the advanced one.
    void policyAndState_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("generalVisible");
        QTest::addColumn<bool>("advancedVisible");
        QTest::newRow("hide basic, Basic") << 0 << 0 << true << false;
        QTest::newRow("hide basic, Advanced") << 0 << 1 << false << true;
        QTest::newRow("add advanced, Basic") << 1 << 0 << true << false;
        QTest::newRow("add advanced, Advanced") << 1 << 1 << true << true;
    }

    void policyAndState()
    {
        QFETCH(int, policy);
        QFETCH(int, state);
        QFETCH(bool, generalVisible);
        QFETCH(bool, advancedVisible);
        KLSettingsWidget page;
        // The machine's start moves the page to Basic by itself, so a state set earlier would be
        // overtaken.
        QTRY_COMPARE(page.GetState(), KLSettingsWidget::Basic);
        page.SetPolicy(KLSettingsWidget::ContentPolicy(policy));
        if (state == KLSettingsWidget::Basic)
        {
            // Reach Basic through Advanced, so that the policy applies.
            page.SetState(KLSettingsWidget::Advanced);
            // Waits for the machine to arrive in Advanced before the state is set back, as the
            // button changes only when the machine follows.
            QTRY_COMPARE(StateButton(&page)->toolTip(), QStringLiteral("Show basic settings"));
        }
        page.SetState(KLSettingsWidget::State(state));
        // The page is never shown in this test, so isVisible() would be false throughout.
        // isHidden() tells whether the content itself was hidden explicitly.
        QCOMPARE(!page.GetGeneralContent()->isHidden(), generalVisible);
        QCOMPARE(!page.GetAdvancedContent()->isHidden(), advancedVisible);
        QVERIFY(!page.GetFooterContent()->isHidden());
    }

    void policyWaitsForTheNextStateChange()
    {
        KLSettingsWidget page;
        QTRY_COMPARE(page.GetState(), KLSettingsWidget::Basic);
        QSignalSpy spy(&page, &KLSettingsWidget::PolicyChanged);
        page.SetPolicy(KLSettingsWidget::HideBasicOptions);
        // Setting the same policy again is no change, so the spy counts one signal for the two
        // calls.
        page.SetPolicy(KLSettingsWidget::HideBasicOptions);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!page.GetGeneralContent()->isHidden());
        QVERIFY(page.GetAdvancedContent()->isHidden());
        // In Advanced the policy shows at once.
        page.SetState(KLSettingsWidget::Advanced);
        // The policy chosen while in Basic takes effect with this switch to Advanced, and the
        // general content disappears.
        QVERIFY(page.GetGeneralContent()->isHidden());
        page.SetPolicy(KLSettingsWidget::AddAdvancedOptions);
        // The new policy would have the general content in view, yet it stays hidden: SetPolicy()
        // alone does not bring it back, and the state has not changed since.
        QVERIFY(page.GetGeneralContent()->isHidden());
        QVERIFY(!page.GetAdvancedContent()->isHidden());
    }

    void buttonTexts()
    {
        KLSettingsWidget page;
        QTRY_COMPARE(page.GetState(), KLSettingsWidget::Basic);
        // Each text belongs to a state, not to the button as a whole. In Basic the button takes
        // "More" at once, while "Less" is only stored and appears when the click has led to
        // Advanced.
        page.SetBasicButtonText(QStringLiteral("More"));
        QCOMPARE(StateButton(&page)->text(), QStringLiteral("More"));
        page.SetAdvancedButtonText(QStringLiteral("Less"));
        QCOMPARE(StateButton(&page)->text(), QStringLiteral("More"));
        StateButton(&page)->click();
        QTRY_COMPARE(StateButton(&page)->text(), QStringLiteral("Less"));
        page.ShowStateButton(false);
        QVERIFY(StateButton(&page)->isHidden());
    }
};

VARNEX_TEST_MAIN(TestKLSettingsWidget)
#include "tst_klsettingswidget.moc"
