// The colour dialog answered by a timer, the options it forwards, and the
// colour widget's brush.
#include "KLColorDlg.h"
#include "KLColorWidget.h"

#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtTest/QtTest>

namespace ColorDlgTest
{
// Picks a colour in the modal colour dialog, then presses OK or Cancel.
void AnswerLater(const QColor& color, QDialogButtonBox::StandardButton button)
{
    // Queued before Exec(), which blocks until the dialog closes. The timer fires inside the
    // dialog's event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [color, button] {
        auto* dialog = dynamic_cast<KLColorDlg*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->SetCurrentColor(color);
        auto* box = dialog->GetColorDlg()->findChild<QDialogButtonBox*>();
        QVERIFY(box);
        box->button(button)->click();
    });
}
} // namespace ColorDlgTest

class tst_ColorDlg : public QObject
{
    Q_OBJECT
private slots:
    void answered_data()
    {
        // The button travels as a plain int and is cast back to StandardButton in answered().
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << 1;
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << 0;
    }

    void answered()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        KLColorDlg dialog(QColor(10, 20, 30), nullptr);
        QCOMPARE(dialog.CurrentColor(), QColor(10, 20, 30));
        ColorDlgTest::AnswerLater(QColor(200, 100, 50), QDialogButtonBox::StandardButton(button));
        // Exec() returns 1 for OK and 0 for Cancel.
        QCOMPARE(dialog.Exec(), result);
        // The current colour follows the picker and keeps the picked value even after Cancel.
        // Callers must therefore look at the result of Exec() before they use it.
        QCOMPARE(dialog.CurrentColor(), QColor(200, 100, 50));
        if (result == 1)
            QCOMPARE(dialog.SelectedColor(), QColor(200, 100, 50));
        QVERIFY(!dialog.isVisible());
    }

    void options()
    {
        KLColorDlg dialog(nullptr);
        // The Qt dialog is embedded as a child of the frame's content widget instead of being a
        // window of its own.
        QCOMPARE(dialog.GetColorDlg()->parentWidget(), dialog.Content());
        QVERIFY(dialog.TestOption(QColorDialog::DontUseNativeDialog));
        dialog.SetOption(QColorDialog::ShowAlphaChannel);
        QVERIFY(dialog.TestOption(QColorDialog::ShowAlphaChannel));
        // SetOptions replaces the whole set, so the alpha option set above is gone.
        // DontUseNativeDialog is the exception and is kept.
        dialog.SetOptions(QColorDialog::NoButtons);
        QVERIFY(dialog.TestOption(QColorDialog::NoButtons));
        QVERIFY(!dialog.TestOption(QColorDialog::ShowAlphaChannel));
        // The inner dialog always stays inside the frame.
        QVERIFY(dialog.TestOption(QColorDialog::DontUseNativeDialog));
        // Even an explicit request to switch this option off has no effect.
        dialog.SetOption(QColorDialog::DontUseNativeDialog, false);
        QVERIFY(dialog.Options() & QColorDialog::DontUseNativeDialog);
    }

    void widgetBrush()
    {
        KLColorWidget widget(nullptr);
        widget.resize(100, 10);
        // The gradient runs from x = 0 to x = 100, the full width of the widget.
        QLinearGradient gradient(0, 0, 100, 0);
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, Qt::white);
        widget.SetBackgroundBrush(gradient);
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Empty render flags leave out the window background and child widgets, so the pixels come
        // from the widget's own painting.
        widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // In widget coordinates: dark at the left, light at the right, mid-grey in the middle.
        QVERIFY(qGray(image.pixel(1, 5)) < 10);
        QVERIFY(qGray(image.pixel(98, 5)) > 245);
        // Pixel 50 is about halfway, near 128; the tolerance allows for rounding in the gradient.
        QVERIFY(qAbs(qGray(image.pixel(50, 5)) - 128) < 8);

        widget.SetBackgroundBrush(QBrush(Qt::red));
        // Filled again so that no pixel of the gradient can remain and hide a missing repaint.
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // Opposite corners show that the brush covers the widget from edge to edge.
        QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(99, 9), qRgb(255, 0, 0));
    }
};

VARNEX_TEST_MAIN(tst_ColorDlg)
#include "tst_colordlg.moc"
