// The gradient dialog: the list loaded from the user's preset file, the
// form's names, ranges and texts, the list commands and both saves, the
// editor zoom with its checkerboard, the previews, the user colours and the
// list's item delegate.
#include "GradientDialogTestSupport.h"
#include "gradientprivate/GradientToolForms.h"
#include "gradientprivate/KLGradientItemDelegate.h"

#include <QtGui/QPainter>
#include <QtWidgets/QToolButton>

namespace GradientDialogListTest
{
using namespace GradientDialogTest;

using GradientTest::PresetFileBytes;

// Two, three and four stops, so the number of stops alone tells which gradient a test is looking
// at.
QVector<Gradient> DialogThree()
{
    return {Stops({0, 1}), Stops({0, 0.3, 1}), Stops({0, 0.4, 0.6, 1})};
}
} // namespace GradientDialogListTest

namespace GradientDialogListTest
{
// The dialog reads the preset file while the bench is being built, so a test that needs a certain
// list writes the file first and makes its GradientBench afterwards.
class tst_GradientDialog : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and every data row, so a file saved by one row
    // cannot fill the list of the next.
    void init() { RemoveUserFile(); }

    void loading_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("bytes");
        // Gradients of the file kept, then whether the default is appended.
        QTest::addColumn<int>("kept");
        // The row expected to be current. If it is not below the kept count, it is the place of an
        // appended default gradient.
        QTest::addColumn<int>("current");
        const QVector<Gradient> two = DialogThree().mid(0, 2);
        QTest::newRow("no file") << false << QByteArray() << 0 << 0;
        QTest::newRow("empty") << true << QByteArray() << 0 << 0;
        // A valid index with no gradients behind it still ends up as a list with just the default
        // one.
        QTest::newRow("index only") << true << PresetFileBytes(0, {}) << 0 << 0;
        // The index fits the two gradients, so nothing is appended.
        QTest::newRow("index 1 over two") << true << PresetFileBytes(1, two) << 2 << 1;
        // An index past the end is not pulled back to the last gradient: a default is appended as
        // number 2 and made current. A negative index ends the same way.
        QTest::newRow("index 5 over two") << true << PresetFileBytes(5, two) << 2 << 2;
        QTest::newRow("index -1 over two") << true << PresetFileBytes(-1, two) << 2 << 2;
        // One byte beyond the first record, at offset 4 + 48 + 4 + 8 = 64, is overwritten with 7.
        // The first gradient survives and index 0 still fits it, so no default is added.
        QTest::newRow("second record corrupt")
            << true << PresetFileBytes(0, two).replace(4 + 48 + 4 + 8, 1, "\x07") << 1 << 0;
    }
    void loading()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, bytes);
        QFETCH(int, kept);
        QFETCH(int, current);
        // A missing file and an empty one are separate rows, so the file is written only when the
        // row asks for it.
        if (exists)
            WriteUserBytes(bytes);
        GradientBench bench;
        QVector<Gradient> expected = DialogThree().mid(0, kept);
        // With index 5 over two gradients, kept and current are both 2, so the default joins as
        // the third; with index 1 the two stay alone.
        if (current >= kept)
            expected.append(DefaultGradient());
        QCOMPARE(bench.d->m_gradients, expected);
        QCOMPARE(bench.d->m_currentIndex, current);
        QCOMPARE(bench.Current(), expected.at(current));
        // The view has one row for each gradient, and its current row has to agree with
        // m_currentIndex.
        QCOMPARE(bench.List()->model()->rowCount(), expected.size());
        QCOMPARE(bench.List()->currentIndex().row(), current);
        // Loading writes nothing.
        QCOMPARE(QFileInfo::exists(UserFile()), exists);
        if (exists)
            QCOMPARE(UserFileBytes(), bytes);
    }

    void openOnTheStoredRow()
    {
        WriteUserBytes(PresetFileBytes(2, DialogThree()));
        GradientBench bench;
        QCOMPARE(bench.List()->currentIndex().row(), 2);
        QCOMPARE(bench.List()->objectName(), QStringLiteral("m_pGradientListWidget"));
        QVERIFY(qobject_cast<KLGradientItemDelegate*>(bench.List()->itemDelegate()));
        // The icon is two pixels lower than the 40 pixel row that the item asks for through its
        // size hint.
        QCOMPARE(bench.List()->iconSize(), QSize(475, 38));
        QCOMPARE(bench.List()->model()->index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(475, 40));
    }

    void formControls_data()
    {
        // findChild compares object names letter by letter, so the names here, such as
        // m_pGradienTabNewBtn, must be spelled exactly as in the form.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        // An empty last column means that the button must have no tool tip.
        QTest::newRow("new") << "m_pGradienTabNewBtn" << "New" << "";
        QTest::newRow("copy") << "m_pCopyBtn" << "Copy" << "";
        QTest::newRow("delete") << "m_pGradienTabDeleteBtn" << "Delete" << "";
        QTest::newRow("save all") << "m_pGradientTabSaveBtn" << "Save all" << "";
        QTest::newRow("close") << "m_pOKBtn" << "Close" << "";
        QTest::newRow("picker") << "m_pEditTabPickUpBtn" << "" << "Color Picker";
        QTest::newRow("foreground") << "m_pEditTabFgColorBtn" << "Fc" << "Foreground Color";
        QTest::newRow("background") << "m_pEditTabBgColorBtn" << "Bc" << "Background Color";
        QTest::newRow("remove") << "m_pEditTabRemoveBtn" << "-" << "Remove the current stop point";
        QTest::newRow("remove all") << "m_pEditTabDeleteBtn" << "- all" << "Remove all stop points";
        QTest::newRow("zoom in") << "m_pEditTabZoomInBtn" << "In" << "Zoom In";
        QTest::newRow("zoom out") << "m_pEditTabZoomOutBtn" << "Out" << "Zoom Out";
        QTest::newRow("original size") << "m_pEditTabNoZoomBtn" << "1:1" << "Original Size";
        QTest::newRow("save changes") << "m_pSaveCurrentBtn" << "Save changes" << "";
    }
    void formControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        GradientBench bench;
        auto* button = bench.Dialog()->findChild<QPushButton*>(name);
        // Stops the row when no push button has this name, before the pointer is used.
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->toolTip(), toolTip);
    }

    void formLayout()
    {
        GradientBench bench;
        Ui::GradientDialogWidget& form = bench.Form();
        QCOMPARE(bench.Dialog()->windowTitle(), QStringLiteral("Gradient tool"));
        // A popup window closes by itself when the user clicks outside it.
        QVERIFY(bench.Dialog()->windowFlags().testFlag(Qt::Popup));
        QCOMPARE(form.m_pTabWidget->tabText(0), QStringLiteral("Gradient"));
        QCOMPARE(form.m_pTabWidget->tabText(1), QStringLiteral("Edit"));
        QCOMPARE(form.m_pTabWidget->currentIndex(), 0);
        QCOMPARE(form.m_pEditTabGraphicsView->toolTip(), QStringLiteral("Doubleclick to add a gradient stop point"));
        QCOMPARE(form.m_pEditTabZoomLabel->text(), QStringLiteral("100%"));
        QCOMPARE(form.m_pEditTabColorIndLabel->text(), QStringLiteral("#00000000"));
        QVERIFY(form.m_pEditTabPickUpBtn->isCheckable());
        QCOMPARE(form.m_pCustomColor->objectName(), QStringLiteral("GRADIENTPRIVATECUSTOMCOLORLIST"));
        const QPair<QSlider*, QSpinBox*> rows[] = {{form.m_pEditTabRedSlider, form.m_pEditTabRedSpin},
                                                   {form.m_pEditTabGreenSlider, form.m_pEditTabGreenSpin},
                                                   {form.m_pEditTabBlueSlider, form.m_pEditTabBlueSpin},
                                                   {form.m_pEditTabOpacitySlider, form.m_pEditTabOpacitySpin}};
        for (const auto& row : rows)
        {
            // Opacity is a percentage, while the three colour channels run to 255. The values 40
            // and 60 used below fit both ranges.
            const int maximum = row.first == form.m_pEditTabOpacitySlider ? 100 : 255;
            QCOMPARE(row.first->maximum(), maximum);
            QCOMPARE(row.second->maximum(), maximum);
            // Slider and spin box follow each other both ways.
            row.first->setValue(40);
            QCOMPARE(row.second->value(), 40);
            // The value differs from the 40 set before: an equal one would send no change, and the
            // check would pass on what was already there.
            row.second->setValue(60);
            QCOMPARE(row.first->value(), 60);
        }
    }

    void userColours_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QColor>("userColor");
        // Without a stored colour the dialog falls back to black, which is the first palette
        // entry.
        QTest::newRow("nothing stored") << QVariant() << 0 << QColor(Qt::black);
        // Entry 16 of the palette is pure blue, and this colour with a green of 16 comes right
        // after it.
        QTest::newRow("a palette colour") << QVariant(QColor(0, 16, 255)) << 17 << QColor(0, 16, 255);
        // No entry is selected for a colour with alpha 0, yet it is still kept as the user colour.
        QTest::newRow("transparent") << QVariant(QColor(0, 16, 255, 0)) << -1 << QColor(0, 16, 255, 0);
        // The text names no colour, so it ends like a missing value and not as an invalid QColor.
        QTest::newRow("not a colour") << QVariant(QStringLiteral("plum?")) << 0 << QColor(Qt::black);
    }
    void userColours()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, selected);
        QFETCH(QColor, userColor);
        // The setting outlives a bench, so each row sets it anew, and does so before the dialog
        // reads it.
        VNApplication::SetUserValue(QStringLiteral("Gradient/UserColor"), stored);
        GradientBench bench;
        KLColorComboBox* list = bench.Form().m_pCustomColor;
        QCOMPARE(list->count(), 80);
        QCOMPARE(list->currentIndex(), selected);
        QCOMPARE(bench.d->m_userColor, userColor);
        // After start the setting holds the colour in use, so the two fallback rows find black
        // written there. The transparent row is left out of this check.
        if (userColor.alpha() != 0)
            QCOMPARE(VNApplication::GetUserValue(QStringLiteral("Gradient/UserColor")).value<QColor>(), userColor);
    }

    void palette()
    {
        // Several of the entries checked are neighbours where one run of colours ends and another
        // begins, such as the light grey at 15 and the blue at 16.
        const QList<QColor> colors = GradientPrivate::DefaultUserColors();
        QCOMPARE(colors.size(), 80);
        QCOMPARE(colors.at(0), QColor(0, 0, 0));
        QCOMPARE(colors.at(15), QColor(240, 240, 240));
        QCOMPARE(colors.at(16), QColor(0, 0, 255));
        QCOMPARE(colors.at(47), QColor(255, 240, 0));
        QCOMPARE(colors.at(48), QColor(175, 80, 0));
        QCOMPARE(colors.at(55), QColor(0, 80, 0));
        QCOMPARE(colors.at(56), QColor(25, 80, 0));
        QCOMPARE(colors.at(63), QColor(200, 255, 0));
        QCOMPARE(colors.at(71), QColor(255, 245, 224));
        QCOMPARE(colors.at(79), QColor(0, 95, 175));
        // The combo box shows no selection for a transparent colour, so the palette itself must
        // hold opaque ones only.
        for (const QColor& color : colors)
            QCOMPARE(color.alpha(), 255);
    }

    // "New" three times: three rows and gradients, each current in turn,
    // and the "Edit" tab on two white stops.
    void newGradients()
    {
        WriteUserBytes(PresetFileBytes(0, DialogThree()));
        GradientBench bench;
        for (int n = 1; n <= 3; ++n)
        {
            bench.Form().m_pGradienTabNewBtn->click();
            QCOMPARE(bench.d->m_gradients.size(), 3 + n);
            QCOMPARE(bench.List()->model()->rowCount(), 3 + n);
            // The new gradient goes to the end and becomes current: the first click on a list of
            // three gives four gradients and index 3.
            QCOMPARE(bench.d->m_currentIndex, 2 + n);
            QCOMPARE(bench.List()->currentIndex().row(), 2 + n);
            QCOMPARE(bench.Current(), DefaultGradient());
            QCOMPARE(bench.Form().m_pTabWidget->currentIndex(), 1);
        }
    }

    void copyGradient()
    {
        // Five gradients with the third one current, so a copy put right behind its source (index
        // 3) could not be mistaken for one put at the end (index 5).
        WriteUserBytes(PresetFileBytes(2, DialogThree() + DialogThree().mid(0, 2)));
        GradientBench bench;
        // The row's icon as an image, since QPixmap has no comparison of its own.
        const auto picture = [&bench](int row) {
            return bench.List()->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(475, 40).toImage();
        };
        // Taken before the click, so the copy's picture is compared with the source as it was and
        // not with one redrawn later.
        const QImage third = picture(2);
        bench.Form().m_pCopyBtn->click();
        QCOMPARE(bench.d->m_gradients.size(), 6);
        QCOMPARE(bench.d->m_currentIndex, 5);
        QCOMPARE(bench.Current(), DialogThree().at(2));
        QCOMPARE(bench.List()->currentIndex().row(), 5);
        QCOMPARE(picture(5), third);
        QCOMPARE(bench.Form().m_pTabWidget->currentIndex(), 1);
    }

    void deleteGradient_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        // The same index stays current and now means the next gradient; if the last one goes, the
        // index drops by one, and an emptied list gives -1.
        QTest::addColumn<int>("after");
        QTest::newRow("middle of three") << 3 << 1 << 1;
        QTest::newRow("last of three") << 3 << 2 << 1;
        QTest::newRow("the only one") << 1 << 0 << -1;
    }
    void deleteGradient()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(int, after);
        // The index is stored in the file, so the dialog opens with the gradient to be deleted
        // already current.
        WriteUserBytes(PresetFileBytes(index, DialogThree().mid(0, count)));
        GradientBench bench;
        bench.Form().m_pGradienTabDeleteBtn->click();
        QVector<Gradient> expected = DialogThree().mid(0, count);
        expected.remove(index);
        QCOMPARE(bench.d->m_gradients, expected);
        QCOMPARE(bench.d->m_currentIndex, after);
        QCOMPARE(bench.List()->model()->rowCount(), count - 1);
        // An invalid model index has row -1, so this comparison also covers the emptied list.
        QCOMPARE(bench.List()->currentIndex().row(), after);
        if (after < 0)
        {
            // With no current gradient, the editor, previews and saves do
            // nothing.
            QVERIFY(!bench.d->CurrentGradient());
            QVERIFY(bench.ShowEditor() == false);
            bench.d->UpdatePreviews();
            bench.d->redColorChanged(3);
            bench.Form().m_pSaveCurrentBtn->click();
            // The file still holds the deleted gradient: deleting changes only the list in memory,
            // and "Save changes" has nothing to write.
            QCOMPARE(UserFileBytes(), PresetFileBytes(index, DialogThree().mid(0, count)));
            // A second delete on the empty list must leave the index at -1 and not count further
            // down.
            bench.Form().m_pGradienTabDeleteBtn->click();
            QCOMPARE(bench.d->m_currentIndex, -1);
        }
    }

    // An invalid current row makes a default gradient current without a row.
    void invalidRow()
    {
        WriteUserBytes(PresetFileBytes(0, DialogThree()));
        GradientBench bench;
        // The slot is called directly with two invalid indexes. The default gradient is appended
        // as number 3, so for a while there is one gradient more than there are rows.
        bench.d->setCurrentGradient(QModelIndex(), QModelIndex());
        QCOMPARE(bench.d->m_gradients.size(), 4);
        QCOMPARE(bench.d->m_currentIndex, 3);
        QCOMPARE(bench.Current(), DefaultGradient());
        QCOMPARE(bench.List()->model()->rowCount(), 3);
        // The extra gradient sits at the end and moved none of the others, so row 1 still stands
        // for gradient 1.
        bench.List()->setCurrentIndex(bench.List()->model()->index(1, 0));
        QCOMPARE(bench.d->m_currentIndex, 1);
        QCOMPARE(bench.Current(), DialogThree().at(1));
    }

    void saveAllRoundTrip()
    {
        const QByteArray bytes = PresetFileBytes(1, DialogThree());
        WriteUserBytes(bytes);
        GradientBench bench;
        bench.Form().m_pGradientTabSaveBtn->click();
        // Loading and saving without a change gives back the same bytes, stored index included.
        QCOMPARE(UserFileBytes(), bytes);
        bench.Form().m_pGradienTabNewBtn->click();
        bench.Form().m_pGradientTabSaveBtn->click();
        // The new gradient is written as the fourth record, and the stored index follows it to 3.
        QCOMPARE(UserFileBytes(), PresetFileBytes(3, DialogThree() + QVector<Gradient>{DefaultGradient()}));
    }

    // "Save changes" writes the current gradient at its place, keeping the
    // file's other gradients whatever the list holds.
    void saveChanges()
    {
        WriteUserBytes(PresetFileBytes(1, DialogThree()));
        GradientBench bench;
        // This change stays in memory: a save that wrote the whole list would carry the 0.9 stop
        // into the file.
        bench.d->m_gradients[0] = Stops({0, 0.9, 1});
        (*bench.d->CurrentGradient())[0].color = QColor(9, 9, 9);
        bench.Form().m_pSaveCurrentBtn->click();
        // Built from what the file held and not from the dialog's list; only the first stop of
        // gradient 1 differs.
        QVector<Gradient> expected = DialogThree();
        expected[1][0].color = QColor(9, 9, 9);
        QCOMPARE(UserFileBytes(), PresetFileBytes(1, expected));
    }

    void zoom_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("label");
        // The side of a checkerboard square in pixels. In the zoomed rows it is 9 times the
        // factor, cut to a whole number (1.25 gives 11.25, so 11), while at 100% it is 8.
        QTest::addColumn<int>("square");
        QTest::newRow("in once") << QStringList{"In"} << "125%" << 11;
        QTest::newRow("in twice") << QStringList{"In", "In"} << "150%" << 13;
        QTest::newRow("in four times") << QStringList{"In", "In", "In", "In"} << "200%" << 18;
        // Each click adds 25 points, so nine clicks would reach 325%; the zoom stops at 300%.
        QTest::newRow("in past 300") << QStringList{"In", "In", "In", "In", "In", "In", "In", "In", "In"} << "300%" << 27;
        // 100% is the lower limit, so zooming out from there changes nothing.
        QTest::newRow("out at 100") << QStringList{"Out"} << "100%" << 8;
        // One click on 1:1 goes straight back to 100%, and the squares return to 8 with it.
        QTest::newRow("original size from 250")
            << QStringList{"In", "In", "In", "In", "In", "Out", "In", "1:1"} << "100%" << 8;
    }
    void zoom()
    {
        QFETCH(QStringList, buttons);
        QFETCH(QString, label);
        QFETCH(int, square);
        GradientBench bench;
        // ShowEditor returns false without a current gradient, and then there would be no zoom to
        // check.
        QVERIFY(bench.ShowEditor());
        Ui::GradientDialogWidget& form = bench.Form();
        for (const QString& text : buttons)
        {
            QPushButton* button = text == QLatin1String("In")    ? form.m_pEditTabZoomInBtn
                                  : text == QLatin1String("Out") ? form.m_pEditTabZoomOutBtn
                                                                 : form.m_pEditTabNoZoomBtn;
            button->click();
        }
        QCOMPARE(form.m_pEditTabZoomLabel->text(), label);
        const double factor = label.chopped(1).toDouble() / 100;
        // The label without its percent sign gives the factor, 1.25 for "125%". Only x is scaled,
        // so the bar gets longer but not higher.
        QCOMPARE(form.m_pEditTabGraphicsView->transform(), QTransform::fromScale(factor, 1));
        // The texture is one grey and one white square wide, so 22 pixels for a square of 11.
        QCOMPARE(bench.d->m_editorTransparencyBrush.texture().width(), 2 * square);
        const QImage texture = bench.d->m_editorTransparencyBrush.texture().toImage();
        // The last pixel of the grey square and the first of the white one are compared, so a
        // square that is one pixel off fails.
        QCOMPARE(QColor(texture.pixel(square - 1, 0)), QColor(Qt::gray));
        QCOMPARE(QColor(texture.pixel(square, 0)), QColor(Qt::white));
    }

    // The bar's type combo box brings every type control in line.
    void typeFromTheComboBox()
    {
        GradientBench bench;
        bench.d->m_toolBarForm->m_pGradientTBTypeCombo->setCurrentIndex(2);
        QCOMPARE(bench.d->m_gradientType, 2);
        QVERIFY(bench.d->m_typeActions[2]->isChecked());
        // Type 0 has to go off as well, since a control left checked would show two types at once.
        QVERIFY(!bench.d->m_typeActions[0]->isChecked());
        QVERIFY(bench.d->m_toolWidgetForm->m_pGradientOptRectGradientBtn->isChecked());
        QVERIFY(!bench.d->m_toolWidgetForm->m_pGradientOptLinearGradientBtn->isChecked());
        QCOMPARE(bench.d->m_toolBarForm->m_pGradientTBIcon->pixmap()->toImage(),
                 QPixmap(QStringLiteral("theme:rect_gradient.png")).toImage());
    }

    void outsideMode_data()
    {
        QTest::addColumn<bool>("drawOutside");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<int>("mode");
        // With drawing outside on, the mode is 1 even with a repeat count of 3; the count matters
        // only when it is off.
        QTest::newRow("draw outside") << true << 3 << 1;
        QTest::newRow("off, repeat 0") << false << 0 << 0;
        QTest::newRow("off, repeat 3") << false << 3 << 2;
    }
    void outsideMode()
    {
        QFETCH(bool, drawOutside);
        QFETCH(int, repeat);
        QFETCH(int, mode);
        GradientBench bench;
        bench.d->m_toolBarForm->m_pGradientTBDrawOutsideCheck->setChecked(drawOutside);
        bench.d->DrawOutside(drawOutside);
        // This call gets nothing but the count, so the choice about the outside must be in place
        // before it, or the mode would follow an old one.
        bench.d->RepeatCountChanged(repeat);
        QCOMPARE(bench.d->m_outsideMode, mode);
    }

    void previews()
    {
        // Two strong colours at the very ends, so the edge pixels of the picture show whether the
        // whole gradient fits its width.
        Gradient redToBlue{GradientStop(0, QColor(255, 0, 0)), GradientStop(1, QColor(0, 0, 255))};
        WriteUserBytes(PresetFileBytes(0, {redToBlue, DefaultGradient()}));
        GradientBench bench;
        bench.d->UpdatePreviews();
        const QIcon icon = bench.List()->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
        const QImage picture = icon.pixmap(QSize(475, 40)).toImage();
        // QIcon never enlarges a pixmap beyond what it holds, so the full size here means the
        // preview was really drawn at 475 by 40.
        QCOMPARE(picture.size(), QSize(475, 40));
        QCOMPARE(QColor(picture.pixel(0, 20)), QColor(255, 0, 0));
        // Columns 0 and 474 are the outermost ones and must show the pure end colours, with no
        // margin or frame over them.
        QCOMPARE(QColor(picture.pixel(474, 20)), QColor(0, 0, 255));
        // The disabled look is the same picture, fainter.
        QVERIFY(!icon.pixmap(QSize(475, 40), QIcon::Disabled).toImage().isNull());
    }

    void delegate_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("not selected") << false;
        QTest::newRow("selected") << true;
    }
    void delegate()
    {
        QFETCH(bool, selected);
        QStandardItemModel model;
        QPixmap green(475, 40);
        green.fill(QColor(0, 200, 0));
        auto* item = new QStandardItem;
        item->setIcon(QIcon(green));
        model.appendRow(item);
        QListView list;
        KLGradientItemDelegate delegate(&list);
        QStyleOptionViewItem option;
        // The item carries no size hint of its own here, so this size comes from the delegate.
        QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(475, 40));
        option.rect = QRect(0, 0, 475, 40);
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        QImage image(475, 40, QImage::Format_ARGB32);
        // A new QImage has undefined pixels; white makes sure that dark ones found later were
        // painted by the delegate.
        image.fill(Qt::white);
        {
            // The painter lives in its own block, so it has finished with the image before the
            // pixels are read.
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        QCOMPARE(QColor(image.pixel(200, 20)), QColor(0, 200, 0));
        // The frame runs one pixel inside the row, dotted: some of its
        // pixels are dark, not all.
        int dark = 0;
        // Counts dark pixels along row 1. The icon's green has a qGray of 200 * 16 / 32 = 100 and
        // white has 255, so neither falls below 60 and only the frame is counted.
        for (int x = 0; x < 475; ++x)
            dark += qGray(image.pixel(x, 1)) < 60;
        // Without a selection not a single dark pixel is allowed.
        QCOMPARE(dark > 0, selected);
        // A solid frame would darken nearly all of the 475 columns and go over this limit; a
        // dotted one stays well below.
        QVERIFY(dark < 400);
    }
};
} // namespace GradientDialogListTest

using GradientDialogListTest::tst_GradientDialog;

// GradientTest::UseEditorApplication is handed to the test's main as its setup step.
VARNEX_TEST_MAIN_WITH_SETUP(tst_GradientDialog, GradientTest::UseEditorApplication)
#include "tst_gradientdialog.moc"
