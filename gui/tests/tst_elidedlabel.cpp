// The elided label: the full text cut to the width at each resize.
#include "GuiTestFonts.h"
#include "KLElidedTextLabel.h"

#include <QtTest/QtTest>

// Holds the label to keeping its full text apart from the text it shows, with the shown text
// derived from the width on a resize. Each row stores a full text over an old shown one, resizes,
// and compares the result with the elision computed from the label's own font metrics. The font is
// chosen once, before any row measures a text.
class tst_ElidedLabel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        GuiTestFonts::UseDejaVuSans();
    }

    void resizeElides_data()
    {
        QTest::addColumn<QString>("fullText");
        QTest::addColumn<int>("width");
        QTest::newRow("narrower than the label") << QStringLiteral("Layer 1") << 400;
        QTest::newRow("wider than the label") << QStringLiteral("A very long layer name that never fits") << 60;
        QTest::newRow("empty") << QString() << 100;
    }

    void resizeElides()
    {
        QFETCH(QString, fullText);
        QFETCH(int, width);
        KLElidedTextLabel label;
        label.setText(QStringLiteral("old"));
        label.SetFullText(fullText);
        // Shown text changes only at the next resize.
        QCOMPARE(label.text(), QStringLiteral("old"));
        QCOMPARE(label.GetFullText(), fullText);
        // Qt holds back the resize event of a hidden widget until it is shown, so the label has to
        // be shown and exposed before its text is read.
        label.resize(width, 20);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        const QString expected = label.fontMetrics().elidedText(fullText, Qt::ElideRight, width, Qt::TextSingleLine);
        QCOMPARE(label.text(), expected);
        // "Layer 1" and the empty text, whose advance is 0, take the first branch; the long name
        // at 60 pixels must end in the ellipsis character.
        if (label.fontMetrics().horizontalAdvance(fullText) <= width)
            QCOMPARE(label.text(), fullText);
        else
            QVERIFY(label.text().endsWith(QChar(0x2026)));
    }
};

VARNEX_TEST_MAIN(tst_ElidedLabel)
#include "tst_elidedlabel.moc"
