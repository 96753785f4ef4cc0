// The posterize widget: the count held by the spin box, the slider linked to
// it, the silent setter within 2..255, the signals of a user change, reset.
#include "KLPosterizeWidget.h"
#include "ToneWidgetSupport.h"

#include <QtTest/QtTest>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

using namespace ToneWidgetTest;

namespace
{
// Writes the three signals into one journal, which makes their relative order comparable. Only
// what is emitted after this call is recorded.
void PosterizeWatch(Journal& journal, KLPosterizeWidget& widget)
{
    journal.Watch(&widget, &VNAdjustmentWidget::AboutUserParamsChanged, QStringLiteral("about"));
    journal.Watch(&widget, &KLPosterizeWidget::PosterizeChanged, QStringLiteral("posterize"));
    journal.Watch(&widget, &KLAdjustmentWidget::DataChanged, QStringLiteral("data"));
}
} // namespace

// The widget starts with a count of 4, and the tests use that as the known state before each
// change.
class TestPosterizeWidget : public QObject
{
    Q_OBJECT
private slots:
    // Values outside 2..255 stop at the nearer limit, down to INT_MIN.
    void silentSetter_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("shown");
        QTest::newRow("10") << 10 << 10;
        QTest::newRow("1 shows 2") << 1 << 2;
        QTest::newRow("0 shows 2") << 0 << 2;
        QTest::newRow("300 shows 255") << 300 << 255;
        QTest::newRow("INT_MIN shows 2") << INT_MIN << 2;
    }

    void silentSetter()
    {
        QFETCH(int, value);
        QFETCH(int, shown);
        AdjustmentWidgetFixture fixture;
        KLPosterizeWidget widget(false);
        Journal journal;
        PosterizeWatch(journal, widget);
        QCOMPARE(widget.GetPosterize(), 4);
        widget.SetPosterize(value);
        // The setter moves the spin box and the slider, and neither may pass its change on as a
        // user's edit.
        QCOMPARE(journal.Take(), QStringList());
        QCOMPARE(widget.GetPosterize(), shown);
        QCOMPARE(widget.findChild<QSlider*>(QStringLiteral("m_pPosterizeSlider"))->value(), shown);
    }

    // The last column counts whole rounds of the three signals, not single signals.
    void userChanges_data()
    {
        QTest::addColumn<bool>("slider");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("emissions");
        QTest::newRow("spin to 9") << false << 9 << 9 << 1;
        // The slider changes the spin box in turn, and the two together must still give one round.
        QTest::newRow("slider to 200, through the spin box") << true << 200 << 200 << 1;
        QTest::newRow("spin to the same 4") << false << 4 << 4 << 0;
        // The spin box stops 1 at its minimum of 2. That differs from the 4 held before, so it
        // counts as a change.
        QTest::newRow("spin to 1 stops at 2") << false << 1 << 2 << 1;
    }

    void userChanges()
    {
        QFETCH(bool, slider);
        QFETCH(int, value);
        QFETCH(int, shown);
        QFETCH(int, emissions);
        AdjustmentWidgetFixture fixture;
        KLPosterizeWidget widget(false);
        Journal journal;
        PosterizeWatch(journal, widget);
        if (slider)
            widget.findChild<QSlider*>(QStringLiteral("m_pPosterizeSlider"))->setValue(value);
        else
            widget.findChild<QSpinBox*>(QStringLiteral("m_pPosterizeSpin"))->setValue(value);
        // With 0 emissions the list stays empty, which demands complete silence.
        QStringList expected;
        for (int i = 0; i < emissions; ++i)
            expected << "about" << "posterize" << "data";
        QCOMPARE(journal.Take(), expected);
        QCOMPARE(widget.GetPosterize(), shown);
    }

    void reset()
    {
        AdjustmentWidgetFixture fixture;
        KLPosterizeWidget widget(false);
        Journal journal;
        PosterizeWatch(journal, widget);
        // At the default count a reset changes nothing and is silent, whereas the levels widget
        // reports even such a reset.
        widget.Reset();
        QCOMPARE(journal.Take(), QStringList());
        // The setter is silent, so all that the journal holds afterwards comes from the reset.
        widget.SetPosterize(10);
        widget.Reset();
        QCOMPARE(journal.Take(), (QStringList{"about", "posterize", "data"}));
        QCOMPARE(widget.GetPosterize(), 4);
    }
};

VARNEX_TEST_MAIN(TestPosterizeWidget)
#include "tst_posterizewidget.moc"
