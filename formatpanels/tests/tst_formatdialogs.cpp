// The JPEG, PNG and TIFF option dialogs: their form around the widget, OK and
// Cancel while Exec runs, the "Don't ask" box and its hint shown once.

#include "FormatPanelsTestControls.h"
#include "FormatPanelsTestRecords.h"
#include "KLMdiArea.h"
#include "KLPopupInfo.h"
#include "VNJPEGCompressionDialog.h"
#include "VNJPEGCompressionWidget.h"
#include "VNPNGCompressionDialog.h"
#include "VNPNGCompressionWidget.h"
#include "VNTIFFCompressionDialog.h"
#include "VNTIFFCompressionWidget.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include <memory>

namespace
{
// One option dialog of any format, read through its typed operations.
struct OptionDialog
{
    // Owns the dialog. The two functions below hold a plain pointer to the same object, so they
    // may be called only while this member lives.
    std::unique_ptr<KLDialog> dialog;
    std::function<QByteArray()> settings;
    std::function<bool()> dontShow;
};

// Takes ownership of the dialog. GetSettings and DontShowSettings are called on the concrete
// class, so the lambdas capture the typed pointer before it is stored as a KLDialog.
template <class Dialog>
OptionDialog WrapOptionDialog(Dialog* dialog)
{
    OptionDialog wrapped;
    wrapped.dialog.reset(dialog);
    wrapped.settings = [dialog] { return dialog->GetSettings().Serialize(); };
    wrapped.dontShow = [dialog] { return dialog->DontShowSettings(); };
    return wrapped;
}

// Any kind other than "jpeg" and "png" gives the TIFF dialog, so a mistyped kind is not reported
// here.
OptionDialog MakeOptionDialog(const QString& kind)
{
    if (kind == QLatin1String("jpeg"))
        return WrapOptionDialog(new VNJPEGCompressionDialog);
    if (kind == QLatin1String("png"))
        return WrapOptionDialog(new VNPNGCompressionDialog);
    return WrapOptionDialog(new VNTIFFCompressionDialog);
}

// Counts the hints that exist, since topLevelWidgets also lists hidden windows. A hint that was
// closed but not deleted is still found.
QList<KLPopupInfo*> ShownHints()
{
    QList<KLPopupInfo*> hints;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* hint = qobject_cast<KLPopupInfo*>(widget))
            hints.append(hint);
    return hints;
}

// Null when the dialog has no child of that name.
QDialogButtonBox* ButtonBoxOf(KLDialog* dialog)
{
    return dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox"));
}

QCheckBox* DontShowOf(KLDialog* dialog)
{
    return dialog->findChild<QCheckBox*>(QStringLiteral("m_pDontShow"));
}
} // namespace

class tst_FormatDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void formAroundTheWidget_data();
    void formAroundTheWidget();
    void buttonsDuringExec_data();
    void buttonsDuringExec();
    void typedSettingsReachTheWidget();
    void hintShownOncePerDialog();
    void hintSitsOverTheMainWindow();
};

// Qt Test calls this after every test function and every data row. A hint can outlive the dialog
// that raised it, and hintShownOncePerDialog starts by requiring that none exist.
void tst_FormatDialogs::cleanup()
{
    qDeleteAll(ShownHints());
}

void tst_FormatDialogs::formAroundTheWidget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("widgetClass");
    QTest::newRow("jpeg") << "jpeg" << "VNJPEGCompressionWidget";
    QTest::newRow("png") << "png" << "VNPNGCompressionWidget";
    QTest::newRow("tiff") << "tiff" << "VNTIFFCompressionWidget";
}

// The dialog is never shown here, so isVisible would be false for everything in it. The footer is
// therefore checked with isHidden, which tells whether the widget itself was hidden.
void tst_FormatDialogs::formAroundTheWidget()
{
    QFETCH(QString, kind);
    QFETCH(QString, widgetClass);

    const OptionDialog d = MakeOptionDialog(kind);
    KLDialog* dialog = d.dialog.get();
    auto* layout = dialog->Content()->findChild<QGridLayout*>(QStringLiteral("m_pLayout"));
    QVERIFY(layout);
    QCOMPARE(dialog->Content()->layout(), layout);
    QCOMPARE(layout->contentsMargins(), QMargins(16, 16, 16, 16));
    // The grid holds the format widget alone; the check box and the buttons sit inside that
    // widget's footer, as checked further down.
    QCOMPARE(layout->count(), 1);
    auto* widget = qobject_cast<VNFormatCompressionWidget*>(layout->itemAt(0)->widget());
    QVERIFY(widget);
    // The meta object names the actual class even through the base pointer, which shows that each
    // dialog built the widget of its own format.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), widgetClass);
    QCOMPARE(widget->parentWidget(), dialog->Content());
    QVERIFY(dialog->Content()->windowTitle().isEmpty());

    // The footer, shown again, holds the box and the buttons.
    QVERIFY(!widget->GetFooterContent()->isHidden());
    QCheckBox* dontShow = DontShowOf(dialog);
    QVERIFY(dontShow);
    QCOMPARE(dontShow->parentWidget(), widget->GetFooterContent());
    QCOMPARE(dontShow->text(), QStringLiteral("Don't ask (use default settings)"));
    QVERIFY(!dontShow->isChecked());
    QVERIFY(!d.dontShow());
    QDialogButtonBox* box = ButtonBoxOf(dialog);
    QVERIFY(box);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QVERIFY(widget->GetFooterContent()->findChild<QFrame*>(QStringLiteral("line_4")));
    QCOMPARE(widget->GetFooterContent()->minimumWidth(), 370);

    QVERIFY(dialog->layout());
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized by hand.
    QCOMPARE(dialog->layout()->sizeConstraint(), QLayout::SetFixedSize);
}

// The settings column is what the dialog reports after Exec has returned, on Cancel as well as on
// OK.
void tst_FormatDialogs::buttonsDuringExec_data()
{
    using namespace FormatPanelsTest;
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("controls");
    QTest::addColumn<bool>("tickDontShow");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("settings");

    // Kept as int because a value streamed into a row must have the type of its column; the test
    // casts it back to StandardButton.
    const int ok = QDialogButtonBox::Ok;
    const int cancel = QDialogButtonBox::Cancel;
    QTest::newRow("jpeg OK") << "jpeg" << "m_pQualitySlider=60;m_pFastDCTRadioButton=1" << false << ok << 1
                             << Jpeg(60, 1, false, false).Serialize();
    // Only the progressive box is touched, so quality 75 and DCT method 3 are what the dialog
    // opens with.
    QTest::newRow("jpeg OK, don't ask") << "jpeg" << "m_pProgressiveJPEGCheckBox=1" << true << ok << 1
                                        << Jpeg(75, 3, true, false).Serialize();
    QTest::newRow("jpeg Cancel") << "jpeg" << "" << false << cancel << 0 << Jpeg(75, 3, false, false).Serialize();
    // Spin box 9 becomes level 9 and the RGB button colour space 2; the ICC flag stays on as
    // opened.
    QTest::newRow("png OK") << "png" << "m_pCompressionSpinBox=9;m_pRGB8bit=1" << false << ok << 1
                            << Png(9, 0, 2, true).Serialize();
    QTest::newRow("png OK, don't ask") << "png" << "" << true << ok << 1 << Png(0, 0, 3, true).Serialize();
    // Cancel does not roll the controls back: the profile box was cleared before the click, and
    // the settings read afterwards still have it off.
    QTest::newRow("png Cancel, don't ask") << "png" << "m_pICCProfile=0" << true << cancel << 0
                                           << Png(0, 0, 3, false).Serialize();
    // The TIFF dialog opens on "Uncompressed".
    QTest::newRow("tiff OK as opened") << "tiff" << "" << false << ok << 1 << Tiff(0, 1, false).Serialize();
    QTest::newRow("tiff OK, LZW, don't ask") << "tiff" << "m_pLZW=1;m_pICCProfile=1" << true << ok << 1
                                             << Tiff(2, 1, true).Serialize();
    QTest::newRow("tiff Cancel") << "tiff" << "m_pPackBits=1" << false << cancel << 0 << Tiff(1, 1, false).Serialize();
}

// Exec blocks until a button ends it, so the steps are queued with WhenModal beforehand and run
// from a timer inside Exec's own event loop.
void tst_FormatDialogs::buttonsDuringExec()
{
    QFETCH(QString, kind);
    QFETCH(QString, controls);
    QFETCH(bool, tickDontShow);
    QFETCH(int, button);
    QFETCH(int, result);
    QFETCH(QByteArray, settings);

    const OptionDialog d = MakeOptionDialog(kind);
    bool ranDuringExec = false;
    FormatPanelsTest::WhenModal([&](KLDialog* modal) {
        // Proves that the modal dialog found is the one under test and that it was on screen while
        // Exec ran.
        ranDuringExec = modal == d.dialog.get() && modal->isVisible();
        QVERIFY(FormatPanelsTest::ApplyControls(modal, controls));
        if (tickDontShow)
            DontShowOf(modal)->click();
        // Comes last because this click ends Exec; the controls and the check box must be set by
        // then.
        ButtonBoxOf(modal)->button(QDialogButtonBox::StandardButton(button))->click();
    });
    QCOMPARE(d.dialog->Exec(), result);
    QVERIFY(ranDuringExec);
    QVERIFY(!d.dialog->isVisible());
    QCOMPARE(d.dontShow(), tickDontShow);
    // Read after the dialog has closed but before it is destroyed. Hex text makes a differing byte
    // easy to find in the failure message.
    QCOMPARE(d.settings().toHex(' '), settings.toHex(' '));
}

void tst_FormatDialogs::typedSettingsReachTheWidget()
{
    VNJPEGCompressionDialog jpeg;
    jpeg.SetSettings(FormatPanelsTest::Jpeg(33, 0, false, true));
    // Reads the inner widget directly, so the record is shown to have reached the controls and not
    // just a copy held by the dialog.
    QCOMPARE(jpeg.findChild<VNJPEGCompressionWidget*>()->GetSettings().Serialize(),
             FormatPanelsTest::Jpeg(33, 0, false, true).Serialize());
    QCOMPARE(jpeg.GetSettings().m_quality, 33);

    VNPNGCompressionDialog png;
    png.SetSettings(FormatPanelsTest::Png(4, 1, 2, false));
    // Interlace goes in as 1 and comes back as 0, while level, colour space and the ICC flag are
    // kept.
    QCOMPARE(png.GetSettings().Serialize(), FormatPanelsTest::Png(4, 0, 2, false).Serialize());

    VNTIFFCompressionDialog tiff;
    // An untouched dialog reports compression 0, although a default TIFF record serializes with 1.
    QCOMPARE(tiff.GetSettings().m_compression, 0);
    tiff.SetSettings(FormatPanelsTest::Tiff(1, 1, true));
    QCOMPARE(tiff.GetSettings().Serialize(), FormatPanelsTest::Tiff(1, 1, true).Serialize());
}

void tst_FormatDialogs::hintShownOncePerDialog()
{
    const QString hintText = QStringLiteral("This can be changed back in Preferences.");
    QCOMPARE(ShownHints().size(), 0);
    {
        VNPNGCompressionDialog dialog;
        dialog.show();
        QCheckBox* box = DontShowOf(&dialog);
        box->click();
        QCOMPARE(ShownHints().size(), 1);
        // The text alone, without a picture.
        const QList<QLabel*> labels = ShownHints().first()->Content()->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), hintText);
        // Off and on again: three clicks in all leave the box ticked, and the second tick adds no
        // hint.
        box->click();
        box->click();
        QCOMPARE(ShownHints().size(), 1);
        QVERIFY(dialog.DontShowSettings());
    }
    // A new dialog shows it again, once.
    VNTIFFCompressionDialog another;
    // setChecked emits toggled but not clicked, so the hint also follows a change made from code.
    DontShowOf(&another)->setChecked(true);
    DontShowOf(&another)->setChecked(false);
    // The first dialog's hint still exists although that dialog is gone, hence two.
    QCOMPARE(ShownHints().size(), 2);
    QVERIFY(!another.DontShowSettings());
}

void tst_FormatDialogs::hintSitsOverTheMainWindow()
{
    QMainWindow window;
    window.setGeometry(100, 80, 800, 600);
    // The window is the parent and deletes the area.
    new KLMdiArea(&window);
    window.show();
    // Window frames are compared below, so the window must be on screen with its final geometry
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    VNJPEGCompressionDialog dialog(&window);
    DontShowOf(&dialog)->click();
    QCOMPARE(ShownHints().size(), 1);
    KLPopupInfo* hint = ShownHints().first();
    // As a child of the window, this hint is deleted with it when the test returns, before cleanup
    // looks for leftovers.
    QCOMPARE(hint->parentWidget(), &window);
    // Centred within a pixel of rounding.
    const QPoint offset = hint->frameGeometry().center() - window.frameGeometry().center();
    // manhattanLength adds both axes: an offset of 1, 1 gives 2 and passes, while 2, 1 gives 3 and
    // fails.
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));
}

VARNEX_TEST_MAIN(tst_FormatDialogs)
#include "tst_formatdialogs.moc"
