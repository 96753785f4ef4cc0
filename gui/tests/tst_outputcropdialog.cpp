// The output crop dialog: the default crop shown and read back, alignments
// found by their flags (first match, none), the spin box limits, the
// controls that follow the tick box, one change signal per shown crop and
// one per edit, and OK and Cancel.
#include "BatchDialogTestSupport.h"
#include "GuiTestFonts.h"
#include "KLBatchOutputCropDialog.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace
{
// Finds a child by type and object name. Callers use the result without a null check, so the names
// have to match those set in the dialog. T may be a base class: QWidget lets one loop handle spin
// boxes and combo boxes alike.
template <class T>
T* CropChild(KLBatchOutputCropDialog& dialog, const char* name)
{
    return dialog.findChild<T*>(QLatin1String(name));
}
} // namespace

// SetCrop and GetCrop are checked against the child widgets between them, with a new dialog in
// each slot.
class tst_OutputCropDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GuiTestFonts::UseDejaVuSans(); }

    void defaultCrop()
    {
        KLBatchOutputCropDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Crop options"));
        QVERIFY(!CropChild<QCheckBox>(dialog, "m_pUseCrop")->isChecked());
        QCOMPARE(CropChild<QSpinBox>(dialog, "m_pWidth")->value(), 800);
        QCOMPARE(CropChild<QSpinBox>(dialog, "m_pHeight")->value(), 600);
        QCOMPARE(CropChild<QComboBox>(dialog, "m_pHorizontalAlignment")->currentText(), QStringLiteral("Center"));
        QCOMPARE(CropChild<QComboBox>(dialog, "m_pVerticalAlignment")->currentText(), QStringLiteral("Center"));
        const KLBatchOutputSettings::Crop crop = dialog.GetCrop();
        QCOMPARE(crop, KLBatchOutputSettings::Crop());
        // 0x84 is AlignHCenter, 0x04, together with AlignVCenter, 0x80.
        QCOMPARE(int(crop.alignment), 0x84);
        // isHidden is true only for a child that was hidden on purpose, so it has a meaning even
        // though the dialog is never shown here.
        QVERIFY(CropChild<QPushButton>(dialog, "m_pResetAll")->isHidden());
    }

    void alignments_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("horizontal");
        QTest::addColumn<QString>("vertical");
        // Kept apart from the input because the flags are rebuilt from the two combo boxes:
        // whatever these cannot show is lost.
        QTest::addColumn<int>("readBack");
        QTest::newRow("right bottom") << 0x42 << "Right" << "Bottom" << 0x42;
        QTest::newRow("left top") << 0x21 << "Left" << "Top" << 0x21;
        // Left, 0x01, is found before the horizontal centre, 0x04, which is then dropped; with the
        // vertical centre, 0x80, this reads back as 0x81.
        QTest::newRow("left and centre: first match") << (0x01 | 0x04 | 0x80) << "Left" << "Center" << 0x81;
        // A box without a match has no selection and adds no flag, so only AlignTop, 0x20, comes
        // back.
        QTest::newRow("no horizontal flag") << 0x20 << "" << "Top" << 0x20;
        QTest::newRow("no flag at all") << 0 << "" << "" << 0;
        // No item carries this bit, so both boxes stay unselected and the bit does not survive.
        QTest::newRow("unknown bit only") << 0x100 << "" << "" << 0;
    }

    void alignments()
    {
        QFETCH(int, alignment);
        QFETCH(QString, horizontal);
        QFETCH(QString, vertical);
        QFETCH(int, readBack);
        KLBatchOutputCropDialog dialog;
        KLBatchOutputSettings::Crop crop;
        crop.enabled = true;
        crop.alignment = Qt::Alignment(alignment);
        crop.width = 1024;
        crop.height = 768;
        dialog.SetCrop(crop);
        auto* h = CropChild<QComboBox>(dialog, "m_pHorizontalAlignment");
        auto* v = CropChild<QComboBox>(dialog, "m_pVerticalAlignment");
        // A negative index means no selection, which the rows write as empty text.
        QCOMPARE(h->currentIndex() < 0 ? QString() : h->currentText(), horizontal);
        QCOMPARE(v->currentIndex() < 0 ? QString() : v->currentText(), vertical);
        const KLBatchOutputSettings::Crop read = dialog.GetCrop();
        QCOMPARE(int(read.alignment), readBack);
        QVERIFY(read.enabled);
        QCOMPARE(read.width, 1024);
        QCOMPARE(read.height, 768);
    }

    void sizeLimits_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("held");
        // The spin boxes hold 1 to 10000 and move a value outside to the nearer end: 20000 becomes
        // 10000, while 0 and -5 become 1.
        QTest::newRow("above") << 20000 << 10000;
        QTest::newRow("top") << 10000 << 10000;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -5 << 1;
    }

    void sizeLimits()
    {
        QFETCH(int, value);
        QFETCH(int, held);
        KLBatchOutputCropDialog dialog;
        KLBatchOutputSettings::Crop crop;
        crop.width = value;
        crop.height = value;
        dialog.SetCrop(crop);
        QCOMPARE(dialog.GetCrop().width, held);
        QCOMPARE(dialog.GetCrop().height, held);
    }

    void tickBoxEnablesControls()
    {
        KLBatchOutputCropDialog dialog;
        // The names also serve as the failure message, so a failed check tells which control it
        // was.
        const char* names[] = {"m_pWidth", "m_pHeight", "m_pHorizontalAlignment", "m_pVerticalAlignment"};
        for (const char* name : names)
            QVERIFY2(!CropChild<QWidget>(dialog, name)->isEnabled(), name);
        CropChild<QCheckBox>(dialog, "m_pUseCrop")->setChecked(true);
        for (const char* name : names)
            QVERIFY2(CropChild<QWidget>(dialog, name)->isEnabled(), name);
        QVERIFY(CropChild<QPushButton>(dialog, "m_pResetAll")->isEnabled());
        QVERIFY(dialog.GetCrop().enabled);
        CropChild<QCheckBox>(dialog, "m_pUseCrop")->setChecked(false);
        for (const char* name : names)
            QVERIFY2(!CropChild<QWidget>(dialog, name)->isEnabled(), name);
    }

    void changeSignals()
    {
        KLBatchOutputCropDialog dialog;
        // Attached after construction, so signals from building the dialog are not counted.
        QSignalSpy changes(&dialog, &KLBatchOutputCropDialog::DataChanged);
        KLBatchOutputSettings::Crop crop;
        // Each field differs from its default, so every widget changes in SetCrop. A signal passed
        // on for each of them would give several instead of one.
        crop.enabled = true;
        crop.alignment = Qt::AlignRight | Qt::AlignBottom;
        crop.width = 300;
        crop.height = 200;
        dialog.SetCrop(crop);
        QCOMPARE(changes.count(), 1);
        // Five edits follow, which with the one signal from SetCrop make 6. Each has to set a
        // value different from the current one, because Qt widgets emit no change signal when the
        // value stays the same.
        CropChild<QSpinBox>(dialog, "m_pWidth")->setValue(640);
        CropChild<QComboBox>(dialog, "m_pHorizontalAlignment")->setCurrentIndex(0);
        CropChild<QComboBox>(dialog, "m_pVerticalAlignment")->setCurrentIndex(0);
        CropChild<QSpinBox>(dialog, "m_pHeight")->setValue(480);
        CropChild<QCheckBox>(dialog, "m_pUseCrop")->setChecked(false);
        QCOMPARE(changes.count(), 6);
        const KLBatchOutputSettings::Crop edited = dialog.GetCrop();
        QCOMPARE(edited.width, 640);
        QCOMPARE(edited.height, 480);
        // Index 0 is Left, 0x01, in one box and Top, 0x20, in the other, which gives 0x21.
        QCOMPARE(int(edited.alignment), 0x21);
        QVERIFY(!edited.enabled);
    }

    void okAndCancel_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << "m_pOk" << 1;
        QTest::newRow("cancel") << "m_pCancel" << 0;
    }

    void okAndCancel()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        KLBatchOutputCropDialog dialog;
        // Set up before Exec, which blocks until a button closes the dialog. The edit is made
        // before the click, so both rows close a dialog with a changed width.
        BatchDialogTest::ModalAnswer<KLBatchOutputCropDialog> answer([button](KLBatchOutputCropDialog* shown) {
            shown->findChild<QSpinBox*>(QStringLiteral("m_pWidth"))->setValue(123);
            shown->findChild<QPushButton*>(button)->click();
        });
        QCOMPARE(dialog.Exec(), result);
        QCOMPARE(answer.Answered(), 1);
        // The edit stays in the dialog after Cancel as well, so a caller has to look at the result
        // of Exec before taking the crop.
        QCOMPARE(dialog.GetCrop().width, 123);
    }
};

VARNEX_TEST_MAIN(tst_OutputCropDialog)
#include "tst_outputcropdialog.moc"
