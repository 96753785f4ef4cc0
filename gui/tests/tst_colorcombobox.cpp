// The colour combo box and its delegates: rows and colour list kept in step,
// lookups, the current colour, silent empty additions, swatches drawn by the
// item delegate, and the sample delegate's rows over a bound document and
// over an unbound model.
#include "DocumentFixture.h"
#include "GuiTestFonts.h"
#include "KLColorComboBox.h"
#include "KLColorItemDelegate.h"
#include "KLColorSampleDelegate.h"
#include "KLColorSampleModel.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace ColorComboTest
{
// Reads the colours from the rows' ColorRole data in row order, without moving the current index.
// insertions() compares this with what GetCurrentColor() returns, so rows and colour list are
// checked separately.
QList<QColor> RowColors(const KLColorComboBox& box)
{
    QList<QColor> colors;
    for (int i = 0; i < box.count(); ++i)
        colors << box.itemData(i, KLColorComboBox::ColorRole).value<QColor>();
    return colors;
}

// The one hidden form of the sample delegates.
QWidget* SampleForm()
{
    // The form is found by its object name among the top-level widgets, a list that includes
    // hidden ones. nullptr means that no such form exists yet, which sampleRows() checks before it
    // reads any label.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("KLColorSampleDelegate"))
            return widget;
    }
    return nullptr;
}

// Joins the texts of the labels in the fixed order of the names below, not in layout order: first
// the headings, then the position, then the components with their delimiters. The test rows'
// expected texts depend on this order.
QString Shown(QWidget* form)
{
    QStringList texts;
    for (const char* name : {"m_pXLbl", "m_pYLbl", "m_pComp1Lbl", "m_pComp2Lbl", "m_pComp3Lbl", "m_pComp4Lbl",
                              "m_pXPosLbl", "m_pDelimXYLbl", "m_pYPosLbl", "m_pCom1Lbl", "m_pDelim12Lbl",
                              "m_pCom2Lbl", "m_pDelim23Lbl", "m_pCom3Lbl", "m_pDelim34Lbl", "m_pCom4Lbl"}) {
        // The form itself is never shown, so isVisible() would be false for its labels too.
        // isHidden() tells apart the labels that were hidden one by one. Empty but unhidden labels
        // would show up as double spaces in the joined text.
        auto* label = form->findChild<QLabel*>(QLatin1String(name));
        if (label && !label->isHidden())
            texts << label->text();
    }
    return texts.join(QLatin1Char(' '));
}

// Paints one row into an image of its own, with the item rectangle at the origin, so that image
// coordinates are also row coordinates. The state defaults to enabled; callers add State_Selected
// for the selected look.
QImage PaintRow(const QStyledItemDelegate& delegate, const QModelIndex& index, const QSize& size,
                QStyle::State state = QStyle::State_Enabled)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Pixels the delegate doesn't paint keep alpha 0; unboundModelRowStaysEmpty() relies on this
    // to prove that nothing was drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = state;
    delegate.paint(&painter, option, index);
    return image;
}
} // namespace ColorComboTest

class tst_ColorComboBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QtTest runs this once before the first test function, so the font is set before any
        // widget is built or measured.
        GuiTestFonts::UseDejaVuSans();
    }

    void viewAndModel()
    {
        KLColorComboBox box(nullptr);
        auto* view = qobject_cast<QListView*>(box.view());
        QVERIFY(view);
        QCOMPARE(view->viewMode(), QListView::IconMode);
        QCOMPARE(view->resizeMode(), QListView::Adjust);
        QCOMPARE(view->movement(), QListView::Static);
        QVERIFY(qobject_cast<KLColorItemDelegate*>(view->itemDelegate()));
        QVERIFY(qobject_cast<QStandardItemModel*>(box.model()));
        // The view owns the model, so the model is deleted along with the view.
        QCOMPARE(box.model()->parent(), view);
        // A box without rows has no current index, and its current colour is then an invalid
        // QColor rather than black.
        QCOMPARE(box.GetCurrentColor(), QColor());
    }

    // Each row starts from red and green, so the valid insert positions are 0, 1 and 2. Position 2
    // equals the row count and appends.
    void insertions_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<QColor>>("inserted");
        QTest::addColumn<QList<QColor>>("expected");
        const QColor r(Qt::red), g(Qt::green), b(Qt::blue), y(Qt::yellow);
        // Start: red, green.
        QTest::newRow("one at the front") << 0 << QList<QColor>{b} << QList<QColor>{b, r, g};
        QTest::newRow("one in the middle") << 1 << QList<QColor>{b} << QList<QColor>{r, b, g};
        QTest::newRow("one at the end") << 2 << QList<QColor>{b} << QList<QColor>{r, g, b};
        QTest::newRow("two in the middle") << 1 << QList<QColor>{b, y} << QList<QColor>{r, b, y, g};
        // Positions outside 0 to 2 are ignored, not clamped: -1 doesn't insert at the front and 3
        // doesn't append. This row goes through InsertItem, the next one through InsertItems, so
        // both methods have their range tested.
        QTest::newRow("before the start") << -1 << QList<QColor>{b} << QList<QColor>{r, g};
        QTest::newRow("past the end") << 3 << QList<QColor>{b, y} << QList<QColor>{r, g};
        // An empty list at a valid position changes nothing either, and must not announce an
        // insertion.
        QTest::newRow("none") << 1 << QList<QColor>{} << QList<QColor>{r, g};
    }

    void insertions()
    {
        QFETCH(int, row);
        QFETCH(QList<QColor>, inserted);
        QFETCH(QList<QColor>, expected);
        KLColorComboBox box(nullptr);
        box.AddItems({Qt::red, Qt::green});
        // Attached after the two starting rows are in, so it counts just the insertion under test.
        QSignalSpy rows(box.model(), &QAbstractItemModel::rowsInserted);
        // A single colour uses InsertItem; two colours or none use InsertItems.
        if (inserted.size() == 1)
            box.InsertItem(row, inserted.first());
        else
            box.InsertItems(row, inserted);
        QCOMPARE(ColorComboTest::RowColors(box), expected);
        // More than two expected rows means that something was inserted. Two colours must still
        // arrive as one rowsInserted signal, so "two in the middle" expects 1, not 2, and a
        // refused insertion expects 0.
        QCOMPARE(rows.count(), expected.size() > 2 ? 1 : 0);
        // The colour list follows the rows.
        for (int i = 0; i < expected.size(); ++i) {
            // Walking the current index over the rows shows a colour list that got out of step.
            // For "one in the middle", index 1 must give blue and index 2 green.
            box.setCurrentIndex(i);
            QCOMPARE(box.GetCurrentColor(), expected.at(i));
            // Rows carry a colour and no text.
            QCOMPARE(box.itemText(i), QString());
        }
    }

    void findAndCurrent_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("found");
        // Blue stands at rows 1 and 3, and the lookup returns the first match.
        QTest::newRow("first of two") << QColor(Qt::blue) << 1;
        QTest::newRow("single") << QColor(Qt::red) << 0;
        QTest::newRow("missing") << QColor(Qt::cyan) << -1;
        // Alpha takes part in the comparison: half transparent red doesn't match the opaque red in
        // row 0.
        QTest::newRow("same rgb other alpha") << QColor(255, 0, 0, 128) << -1;
    }

    void findAndCurrent()
    {
        QFETCH(QColor, color);
        QFETCH(int, found);
        KLColorComboBox box(nullptr);
        // Mixing both ways of adding gives the rows red, blue, green, blue, and shows that
        // AddItems appends after what is already there.
        box.AddItem(Qt::red);
        box.AddItems({Qt::blue, Qt::green, Qt::blue});
        QCOMPARE(box.FindColor(color), found);
        // For a colour that isn't found this passes -1, which clears the current row, so the next
        // line expects an invalid colour.
        box.setCurrentIndex(found);
        QCOMPARE(box.GetCurrentColor(), found < 0 ? QColor() : color);
    }

    void emptyAddItemsSilent()
    {
        KLColorComboBox box(nullptr);
        box.AddItem(Qt::red);
        QSignalSpy inserted(box.model(), &QAbstractItemModel::rowsInserted);
        // Watched as well as rowsInserted, because views already react to the announcement that
        // comes before an insertion.
        QSignalSpy aboutToInsert(box.model(), &QAbstractItemModel::rowsAboutToBeInserted);
        QSignalSpy changed(box.model(), &QAbstractItemModel::dataChanged);
        box.AddItems({});
        box.InsertItems(0, {});
        // Counts can't be negative, so a sum of 0 means that none of the three signals came.
        QCOMPARE(inserted.count() + aboutToInsert.count() + changed.count(), 0);
        QCOMPARE(box.count(), 1);
    }

    void closedBoxShowsCurrentColour()
    {
        KLColorComboBox box(nullptr);
        box.AddItems({Qt::red, QColor(0, 0, 255)});
        box.setCurrentIndex(1);
        box.resize(80, 24);
        box.show();
        // The box must be on screen before it is grabbed, and the test fails here if the window
        // never appears.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QImage image = box.grab().toImage();
        // A quarter of the way across keeps the sample in the colour area, away from the drop-down
        // arrow at the right end.
        const QRgb middle = image.pixel(image.width() / 4, image.height() / 2);
        // The limits leave room for blending by the style, yet still tell blue in row 1 from red
        // in row 0. On failure the pixel is printed in hexadecimal.
        QVERIFY2(qBlue(middle) > 200 && qRed(middle) < 50, qPrintable(QString::number(middle, 16)));
    }

    void itemSwatch()
    {
        QStandardItemModel model(1, 1);
        // The delegate is given a plain model whose single cell holds nothing but ColorRole data,
        // so it has to work without a combo box around it.
        model.setData(model.index(0, 0), QColor(0, 200, 0), KLColorComboBox::ColorRole);
        KLColorItemDelegate delegate(nullptr);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 40, 40);
        option.decorationSize = QSize(16, 16);
        // The focus flag makes the row take the path of a focused item, and the swatch must still
        // be there.
        option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        int green = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                green += image.pixel(x, y) == qRgb(0, 200, 0) ? 1 : 0;
        // A swatch filling the 16 by 16 decoration would have 256 pixels of the exact colour.
        // Asking for 100 leaves room for a border or focus frame and doesn't fix the position.
        QVERIFY2(green >= 100, qPrintable(QString::number(green)));
    }

    void sampleRows_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<quint32>("pixel");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QRgb>("swatch");
        // The components are shown in decimal: 0x11 is 17, 0x22 is 34 and 0x33 is 51. The point
        // inserted in sampleRows() supplies the "3 , 4".
        QTest::newRow("rgb") << 0 << 0xFF112233u << "X Y R G B 3 , 4 17 , 34 , 51" << qRgba(0x11, 0x22, 0x33, 255);
        // At alpha 0 the component headings and values are hidden, while the position and the two
        // delimiters stay.
        QTest::newRow("rgb transparent") << 0 << 0x00000000u << "X Y 3 , 4 , ," << qRgba(0, 0, 0, 0);
        // The CMYK values run from 0 to 255, not in percent: pure red has no cyan, full magenta
        // and yellow, and no black.
        QTest::newRow("cmyk red") << 1 << 0xFFFF0000u << "X Y C M Y K 3 , 4 0 , 255 , 255 , 0"
                                  << qRgba(255, 0, 0, 255);
        // Four components have three delimiters, and these remain for a transparent pixel.
        QTest::newRow("cmyk transparent") << 1 << 0x00000000u << "X Y 3 , 4 , , ," << qRgba(0, 0, 0, 0);
    }

    void sampleRows()
    {
        QFETCH(int, format);
        QFETCH(quint32, pixel);
        QFETCH(QString, shown);
        QFETCH(QRgb, swatch);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(8, 8), {pixel});
        KLColorSampleModel* model = document->GetColorSamples();
        model->InsertPoint(0, QPoint(3, 4), QColor());
        QVERIFY(model->SetDisplayFormat(0, KLColorSampleModel::SampleFormat(format)));
        // The top byte of the pixel is its alpha, so 0xFF112233 expects 255 and 0 expects 0.
        // QTRY_COMPARE keeps the event loop running until the value matches or the time is up.
        QTRY_COMPARE(model->GetColor(0).alpha(), int(pixel >> 24));
        KLColorSampleDelegate delegate(nullptr);
        QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model->index(0, 0)), QSize(176, 28));
        // Painting has to come before the form is read, because the labels checked below hold the
        // values of the row painted last.
        const QImage row = ColorComboTest::PaintRow(delegate, model->index(0, 0), QSize(176, 28));
        QWidget* form = ColorComboTest::SampleForm();
        QVERIFY(form);
        QCOMPARE(ColorComboTest::Shown(form), shown);
        const QPixmap* pixmap = form->findChild<QLabel*>(QStringLiteral("m_pColorLbl"))->pixmap();
        QVERIFY(pixmap);
        // A pixel inside the swatch, away from its edges. The comparison includes alpha, so a
        // transparent sample must leave the swatch fully transparent.
        QCOMPARE(pixmap->toImage().pixel(8, 8), swatch);
        QVERIFY(!row.isNull());
    }

    void selectedRowAndWidth()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(8, 8), {0xFF00FF00u});
        KLColorSampleModel* model = document->GetColorSamples();
        model->InsertPoint(0, QPoint(1, 1), QColor());
        QTRY_COMPARE(model->GetColor(0).alpha(), 255);
        KLColorSampleDelegate delegate(nullptr);
        delegate.SetWidth(200);
        const QSize hint = delegate.sizeHint(QStyleOptionViewItem(), model->index(0, 0));
        // The hint is one pixel narrower than the width that was set: 200 gives 199. The height
        // comes from the form's own size hint.
        QCOMPARE(hint.width(), 199);
        QCOMPARE(hint.height(), ColorComboTest::SampleForm()->sizeHint().height());
        const QImage row = ColorComboTest::PaintRow(delegate, model->index(0, 0), hint,
                                                    QStyle::State_Enabled | QStyle::State_Selected);
        // The bottom left corner lies outside the labels' texts, so the selection colour shows
        // there.
        QCOMPARE(row.pixel(0, hint.height() - 1), qRgb(0, 140, 255));
    }

    void unboundModelRowStaysEmpty()
    {
        KLColorSampleModel model;
        model.InsertPoint(0, QPoint(2, 2), QColor());
        KLColorSampleDelegate delegate(nullptr);
        // Must be registered before the painting. QtTest also fails the test if the announced
        // message never arrives, so this line checks that the exception was caught and logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Unexpected exception: .*KLColorSampleDelegate")));
        const QImage row = ColorComboTest::PaintRow(delegate, model.index(0, 0), QSize(176, 28),
                                                    QStyle::State_Enabled | QStyle::State_Selected);
        // Even the selection background must be missing, although the row is painted as selected:
        // the delegate gives up before it draws anything.
        for (int y = 0; y < row.height(); ++y)
            for (int x = 0; x < row.width(); ++x)
                QCOMPARE(qAlpha(row.pixel(x, y)), 0);

        // A model of another class gives an empty form, no throw.
        QStandardItemModel other(1, 1);
        ColorComboTest::PaintRow(delegate, other.index(0, 0), QSize(176, 28));
    }
};

// The test class is declared in a source file, so its moc output has to be included at the end of
// that same file.
VARNEX_TEST_MAIN(tst_ColorComboBox)
#include "tst_colorcombobox.moc"
