// The channel row delegate: geometry by thumbnail size and aspect, hit zones,
// painting and name editing.
#include "GuiTestFonts.h"
#include "KLChannelDelegate.h"
#include "KLResource.h"

#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace
{
// The rows of a channels list: name, thumbnail, shortcut text, visibility.
QStandardItemModel* ChannelRows(QObject* parent)
{
    // The model belongs to the parent, so a test's local owner object deletes it on leaving.
    auto* model = new QStandardItemModel(parent);
    QImage thumbnail(32, 32, QImage::Format_ARGB32);
    // Half-transparent on purpose: paint() checks that the thumbnail is blended over an opaque
    // backing.
    thumbnail.fill(QColor(200, 10, 10, 128));
    auto* item = new QStandardItem(QStringLiteral("Red"));
    item->setData(thumbnail, Qt::DecorationRole);
    item->setData(QStringLiteral("Ctrl+3"), Qt::UserRole + 1);
    item->setData(true, Qt::CheckStateRole);
    model->appendRow(item);
    return model;
}

// The named widget of the newest hidden form (each delegate builds its own).
template <class T>
T* DelegateFormChild(const QString& name)
{
    // Both the object name and the type must match; without such a widget the result stays null.
    T* found = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == name && qobject_cast<T*>(widget))
            found = qobject_cast<T*>(widget);
    return found;
}

// The centre is in the coordinates of the widget's parent. The form must have been laid out first,
// so zones() calls sizeHint() before using it.
QPoint CentreOf(const QString& name)
{
    return DelegateFormChild<QWidget>(name)->geometry().center();
}
} // namespace

class tst_ChannelDelegate : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this once before the other slots, so the delegates are built after both calls.
    void initTestCase()
    {
        GuiTestFonts::UseDejaVuSans();
        KLResource::InitResource();
    }

    // The ratio is width to height, and the longer side of the thumbnail is 32, 48 or 64. Ratio
    // 2.0 at 32 gives 32 x 16, and 0.5 at 48 gives 24 x 48. A ratio of 0 counts as square. The
    // larger rows are the thumbnail height plus 6, as in 32 + 6 = 38, but 16 + 6 = 22 is too low
    // for a row and 30 is expected instead.
    void geometry_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("thumbnail");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none, taller than wide") << 0 << 0.5 << QSize(0, 0) << 28 << false;
        QTest::newRow("none, square") << 0 << 1.0 << QSize(0, 0) << 30 << false;
        QTest::newRow("small, twice as wide") << 1 << 2.0 << QSize(32, 16) << 30 << true;
        QTest::newRow("small, square") << 1 << 1.0 << QSize(32, 32) << 38 << true;
        QTest::newRow("large, square") << 3 << 1.0 << QSize(64, 64) << 70 << true;
        QTest::newRow("medium, twice as tall") << 2 << 0.5 << QSize(24, 48) << 54 << true;
        QTest::newRow("medium, no ratio") << 2 << 0.0 << QSize(48, 48) << 54 << true;
    }
    void geometry()
    {
        QFETCH(int, type);
        QFETCH(double, ratio);
        QFETCH(QSize, thumbnail);
        QFETCH(int, height);
        QFETCH(bool, shown);
        QObject owner;
        QStandardItemModel* model = ChannelRows(&owner);
        // The table holds the type as an int, which needs no metatype declared for the enum, and
        // it is cast back here.
        KLChannelDelegate delegate(ratio, KLChannelDelegate::Type(type), nullptr, &owner);
        QCOMPARE(delegate.GetRatio(), ratio);
        QCOMPARE(int(delegate.GetType()), type);
        auto* label = DelegateFormChild<QLabel>(QStringLiteral("m_pThumbnail"));
        QCOMPARE(label->size(), thumbnail);
        // The form is not shown, so isVisible() would be false in every row. isHidden() tells
        // whether the label itself was hidden.
        QCOMPARE(!label->isHidden(), shown);
        // Loading a row keeps the height until the list gives a width.
        QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model->index(0, 0)).height(), height);
        // The laid-out row is one pixel narrower than the width given, 300 for 301. Its height may
        // now differ from the table, so it is only required to hold the thumbnail.
        delegate.SetWidth(301);
        const QSize laidOut = delegate.sizeHint(QStyleOptionViewItem(), model->index(0, 0));
        QCOMPARE(laidOut.width(), 300);
        QVERIFY(laidOut.height() >= thumbnail.height());
    }

    void zones()
    {
        QObject owner;
        QStandardItemModel* model = ChannelRows(&owner);
        KLChannelDelegate delegate(1.0, KLChannelDelegate::SmallThumbnails, nullptr, &owner);
        delegate.SetWidth(300);
        const QModelIndex row = model->index(0, 0);
        // The size is not needed here; the call lays the form out for this row, so that the
        // positions read below are the real ones.
        delegate.sizeHint(QStyleOptionViewItem(), row);
        // MouseClick() answers 3 for the name, 1 for the visibility column and 0 for the rest of
        // the row.
        QCOMPARE(delegate.MouseClick(row, CentreOf(QStringLiteral("m_pTextLbl"))), 3);
        QCOMPARE(delegate.MouseClick(row, CentreOf(QStringLiteral("m_pShortcutLbl"))), 0);
        QCOMPARE(delegate.MouseClick(row, CentreOf(QStringLiteral("m_pThumbnail"))), 0);
        // The whole visibility column counts, not only the check box.
        const QRect column = DelegateFormChild<QWidget>(QStringLiteral("m_pVisibleFrame"))->geometry();
        QVERIFY(column.width() <= 28);
        // Opposite corners of the column are tried. QRect::right() is the last pixel inside, so
        // right() + 1 in the third check is the first one outside.
        QCOMPARE(delegate.MouseClick(row, QPoint(column.left(), column.bottom())), 1);
        QCOMPARE(delegate.MouseClick(row, QPoint(column.right(), column.top())), 1);
        QCOMPARE(delegate.MouseClick(row, QPoint(column.right() + 1, column.center().y())), 0);
        // The row's data is loaded before the test.
        QCOMPARE(DelegateFormChild<QLabel>(QStringLiteral("m_pTextLbl"))->text(), QStringLiteral("Red"));
        QCOMPARE(DelegateFormChild<QLabel>(QStringLiteral("m_pShortcutLbl"))->text(), QStringLiteral("Ctrl+3"));
    }

    void paint_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("plain") << false;
        QTest::newRow("selected") << true;
    }
    void paint()
    {
        QFETCH(bool, selected);
        QObject owner;
        QStandardItemModel* model = ChannelRows(&owner);
        KLChannelDelegate delegate(1.0, KLChannelDelegate::SmallThumbnails, nullptr, &owner);
        delegate.SetWidth(300);
        const QSize size = delegate.sizeHint(QStyleOptionViewItem(), model->index(0, 0));
        // The image has 10 spare pixels above the row, and the row is painted at y = 10. Painting
        // that ignored the offset of option.rect would show up in the spare strip, which the last
        // check reads at y = 5.
        QImage row(size + QSize(0, 10), QImage::Format_ARGB32);
        row.fill(Qt::transparent);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 10), size);
        if (selected)
            option.state |= QStyle::State_Selected;
        {
            // The inner block destroys the painter, and so ends the painting, before the pixels
            // are read.
            QPainter painter(&row);
            delegate.paint(&painter, option, model->index(0, 0));
        }
        // The width serves as an x position: the separator is expected at x = column, with column
        // + 3 to its right and column / 2 to its left.
        const int column = DelegateFormChild<QWidget>(QStringLiteral("m_pVisibleFrame"))->width();
        // The grey separator at the column's edge in every row.
        QCOMPARE(row.pixel(column, 10 + size.height() / 2), qRgb(128, 128, 128));
        // The selection fills right of the column only (the margin above the
        // thumbnail shows it); the column stays clear.
        const QRgb right = row.pixel(column + 3, 12);
        // qRgb() gives an opaque colour, while QRgb(0) is the transparent fill left untouched, so
        // a plain row must paint no background here.
        QCOMPARE(right, selected ? qRgb(115, 115, 115) : QRgb(0));
        QCOMPARE(qAlpha(row.pixel(column / 2, 12)), 0);
        // The black frame around the thumbnail, moved out by one at the top left.
        const QRect thumbnail = DelegateFormChild<QWidget>(QStringLiteral("m_pThumbnail"))->frameGeometry();
        QCOMPARE(row.pixel(thumbnail.left() - 1, 10 + thumbnail.center().y()), qRgb(0, 0, 0));
        // The thumbnail shows the half-transparent red over the checker.
        const QColor inside = row.pixelColor(thumbnail.topLeft() + QPoint(1, 11));
        // The red lead of the thumbnail is 200 - 10 = 190, and alpha 128 leaves about 190 * 128 /
        // 255 = 95 of it over a grey backing. The limit of 50 leaves room for rounding.
        QVERIFY(inside.red() > inside.green() + 50);
        QCOMPARE(inside.alpha(), 255);
        // Nothing is painted outside the row.
        QCOMPARE(row.pixel(column + 3, 5), QRgb(0));
    }

    // Goes through one edit in the order a view would: create the editor, load the name, place the
    // editor, then write the text back.
    void editing()
    {
        QObject owner;
        QStandardItemModel* model = ChannelRows(&owner);
        KLChannelDelegate delegate(1.0, KLChannelDelegate::SmallThumbnails, nullptr, &owner);
        delegate.SetWidth(300);
        QWidget parent;
        QStyleOptionViewItem option;
        // A row that does not start at 0 shows whether the editor is moved along with it.
        option.rect = QRect(0, 40, 300, 38);
        QWidget* editor = delegate.createEditor(&parent, option, model->index(0, 0));
        auto* line = qobject_cast<QLineEdit*>(editor);
        QVERIFY(line);
        QCOMPARE(editor->parentWidget(), &parent);
        delegate.setEditorData(editor, model->index(0, 0));
        QCOMPARE(line->text(), QStringLiteral("Red"));
        delegate.updateEditorGeometry(editor, option, model->index(0, 0));
        const QRect label = DelegateFormChild<QWidget>(QStringLiteral("m_pTextLbl"))->geometry();
        // The label's place in the form is shifted by the row's top, then grown by 2 pixels above
        // and below. A label at y = 10 and 18 high would give an editor at y = 10 + 40 - 2 = 48
        // and 18 + 4 = 22 high.
        QCOMPARE(editor->geometry(), QRect(label.topLeft() + QPoint(0, 40), label.size()).adjusted(0, -2, 0, 2));
        line->setText(QStringLiteral("Mask"));
        delegate.setModelData(editor, model, model->index(0, 0));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Mask"));

        // An editor of another kind changes nothing.
        QWidget other(&parent);
        // Declared after parent, this widget is destroyed first and leaves parent's list of
        // children before parent deletes the ones it still has.
        other.setGeometry(1, 2, 3, 4);
        delegate.updateEditorGeometry(&other, option, model->index(0, 0));
        delegate.setModelData(&other, model, model->index(0, 0));
        QCOMPARE(other.geometry(), QRect(1, 2, 3, 4));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Mask"));
    }
};

VARNEX_TEST_MAIN(tst_ChannelDelegate)
#include "tst_channeldelegate.moc"
