// The entries of the document list: pictures cut to their box, sizes, and
// the elided lines of an entry in the list and on the face.
#include "GuiTestFonts.h"
#include "KLDocumentItemDelegate.h"

#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

class tst_KLDocumentItemDelegate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { GuiTestFonts::UseDejaVuSans(); }

    void pictureBox()
    {
        // A box 30 high is 43 wide, the size that the picture, size and painting tests below use.
        QCOMPARE(KLDocumentItemDelegate::PictureWidth(30), 43);
        QCOMPARE(KLDocumentItemDelegate::PictureWidth(31), 44);
        QCOMPARE(KLDocumentItemDelegate::PictureWidth(0), 0);
    }

    void fitPicture_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("scaled");
        QTest::addColumn<QPoint>("cut");

        // The picture is scaled to cover the box, so the larger factor wins: 30 / 100 = 0.3
        // against 43 / 200 = 0.215, which gives 60 x 30. Of the 17 surplus columns half, rounded
        // down to 8, goes on the left.
        QTest::newRow("200 x 100 cut to columns 8 to 50") << QSize(200, 100) << QSize(60, 30) << QPoint(8, 0);
        // Here the width decides: 43 / 100 = 0.43 gives 43 x 86, and half of the 56 surplus rows
        // is cut off at the top.
        QTest::newRow("tall picture cut to middle rows") << QSize(100, 200) << QSize(43, 86) << QPoint(0, 28);
        QTest::newRow("same shape is only scaled") << QSize(86, 60) << QSize(43, 30) << QPoint(0, 0);
    }

    void fitPicture()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, scaled);
        QFETCH(QPoint, cut);

        QImage picture(source, QImage::Format_ARGB32);
        // Red holds the column and green the row, so a picture cut at the wrong place or scaled
        // differently does not compare equal. No side exceeds 200, so the values fit into 8 bits
        // without wrapping.
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                picture.setPixel(x, y, qRgb(x, y, 7));
        const QImage fitted = KLDocumentItemDelegate::FitPicture(picture, QSize(43, 30));
        QCOMPARE(fitted.size(), QSize(43, 30));
        // The comparison is exact to the pixel, so the picture has to be scaled smoothly first and
        // cut afterwards.
        const QImage expected = picture.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .copy(QRect(cut, QSize(43, 30)));
        QCOMPARE(fitted, expected);
        // A missing picture and an empty box both give a null image.
        QVERIFY(KLDocumentItemDelegate::FitPicture(QImage(), QSize(43, 30)).isNull());
        QVERIFY(KLDocumentItemDelegate::FitPicture(picture, QSize(0, 0)).isNull());
    }

    void sizes()
    {
        KLDocumentItemDelegate delegate;
        QStyleOptionViewItem option;
        option.decorationSize = QSize(43, 30);
        option.font = QApplication::font();
        option.fontMetrics = QFontMetrics(option.font);
        const QSize hint = delegate.sizeHint(option, QModelIndex());
        // The plain hint holds the picture and 15 pixels beside it, with no room for text.
        // IdealItemSize adds the text's width and keeps the height.
        QCOMPARE(hint.width(), 15 + 43);
        QVERIFY(hint.height() >= 30);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("a rather long document name.jpg"), Qt::DisplayRole);
        const QSize ideal = delegate.IdealItemSize(option, model.index(0, 0));
        QVERIFY(ideal.width() > hint.width());
        QCOMPARE(ideal.height(), hint.height());
        QFont bold = option.font;
        bold.setWeight(75);
        // Without an entry the ideal size still reserves room for a name of twelve bold capital
        // Ms.
        const QSize least = delegate.IdealItemSize(option);
        QVERIFY(least.width() >= 15 + 43 + QFontMetrics(bold).horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")));
        // No editor is offered, so an entry cannot be renamed in place.
        QVERIFY(!delegate.createEditor(nullptr, option, model.index(0, 0)));
    }

    // A long name loses its beginning and a long information line its end, in
    // the list and on the face alike: the painted entry equals one painted
    // with the texts elided that way and differs from the other way.
    void elision_data()
    {
        QTest::addColumn<bool>("onFace");
        QTest::newRow("list") << false;
        QTest::newRow("face") << true;
    }

    void elision()
    {
        QFETCH(bool, onFace);
        // Both texts begin and end with different words, so cutting the wrong end changes the
        // painted picture.
        const QString name = QStringLiteral("BEGINNING_of_a_very_long_document_name_that_will_not_fit_END.jpg");
        const QString info = QStringLiteral("START 3000x2000 pixels, 8 bit, RGB colour, 300 dpi and more FINISH");
        const QImage painted = PaintEntry(onFace, name, info);
        QStyleOptionViewItem option = Option();
        const int w = KLDocumentItemDelegate::PictureWidth(30);
        // The rectangles of the written rule, without a check indicator width
        // that the default style would add.
        QStyleOptionViewItem check = option;
        // The style reserves room for an indicator only when the option asks for one.
        check.features |= QStyleOptionViewItem::HasCheckIndicator;
        const int cw = QApplication::style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check).width();
        const QRect r = option.rect;
        // For the 220 x 40 entry the name spans x = 49 to 210 - cw and y = 0 to 18, as 37 / 2 is
        // cut to 18. The information line starts at 18 + 3 = 21 and ends at 39.
        QRect nameRect(QPoint(r.left() + w + 6, r.top()), QPoint(r.right() - 6 - 3 - cw, r.top() + (r.bottom() - 3 - r.top() + 1) / 2));
        QRect infoRect = nameRect;
        infoRect.setTop(nameRect.bottom() + 3);
        infoRect.setBottom(r.bottom());
        const QFontMetrics metrics(QApplication::font());
        // A text that is already elided fits its line, so the delegate paints it unchanged. The
        // result matches the full texts only if the delegate cuts at the same end and to the same
        // width.
        const QImage right = PaintEntry(onFace, metrics.elidedText(name, Qt::ElideLeft, nameRect.width()),
                                        metrics.elidedText(info, Qt::ElideRight, infoRect.width()));
        const QImage wrong = PaintEntry(onFace, metrics.elidedText(name, Qt::ElideRight, nameRect.width()),
                                        metrics.elidedText(info, Qt::ElideLeft, infoRect.width()));
        QCOMPARE(painted, right);
        // This guards the test itself: if both ways gave the same picture, the comparison above
        // would prove nothing.
        QVERIFY(painted != wrong);
    }

private:
    static QStyleOptionViewItem Option()
    {
        QStyleOptionViewItem option;
        // The rectangle has the size of the image in PaintEntry, so the two must be changed
        // together.
        option.rect = QRect(0, 0, 220, 40);
        option.decorationSize = QSize(43, 30);
        option.font = QApplication::font();
        option.fontMetrics = QFontMetrics(option.font);
        option.palette = QApplication::palette();
        // The entry is enabled but neither selected nor hovered, so no highlight enters the
        // comparison.
        option.state = QStyle::State_Enabled;
        return option;
    }

    static QImage PaintEntry(bool onFace, const QString& name, const QString& info)
    {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), name, Qt::DisplayRole);
        // The information line is read from the role Qt::UserRole + 1, next to the name in the
        // display role.
        model.setData(model.index(0, 0), info, Qt::UserRole + 1);
        KLDocumentItemDelegate delegate;
        QImage image(220, 40, QImage::Format_ARGB32);
        // A new image is uninitialised, and an even background leaves the delegate's painting as
        // the only possible difference between two pictures.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setFont(QApplication::font());
        if (onFace)
            delegate.PaintOnComboBox(&painter, Option(), model.index(0, 0));
        else
            delegate.paint(&painter, Option(), model.index(0, 0));
        return image;
    }
};

VARNEX_TEST_MAIN(tst_KLDocumentItemDelegate)
#include "tst_documentitemdelegate.moc"
