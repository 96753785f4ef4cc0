// The file information dialog: which EXIF element lands where and how it is
// written, the fallbacks to the canvas, and values that are no numbers.
#include "DocumentFixture.h"
#include "KLFileInfoDialog.h"

#include <QtTest/QtTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>

namespace
{
using FileInfoTexts = QMap<QString, QString>;
using FileInfoElements = QList<QPair<int, QString>>;

// Reads the text of a label, a line edit or a text edit, so that one map from widget name to text
// can describe any row. qobject_cast passes null through, so an unknown name falls past the three
// branches and returns a marker text, and the failed comparison then names the widget.
QString FileInfoWidgetText(const KLFileInfoDialog& dialog, const QString& name)
{
    QWidget* widget = dialog.Content()->findChild<QWidget*>(name);
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->text();
    if (auto* text = qobject_cast<QTextEdit*>(widget))
        return text->toPlainText();
    return QStringLiteral("<no widget %1>").arg(name);
}

// The spacing is part of the expected text. The three places are filled from elements 38, 52 and
// 44, in that order.
const QString FileInfoExposure = QStringLiteral("%1 sec     f / %2      ISO %3");
} // namespace

// The macro has to stand outside any namespace, and the alias is needed because the comma in
// QMap<QString, QString> would split the macro argument. Without the declaration the type could
// not be used as a test data column.
Q_DECLARE_METATYPE(FileInfoTexts)
Q_DECLARE_METATYPE(FileInfoElements)

class tst_FileInfoDialog : public QObject
{
    Q_OBJECT
private slots:
    void form()
    {
        KLFileInfoDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("File Info"));
        auto* tabs = dialog.Content()->findChild<QTabWidget*>(QStringLiteral("m_pTabArea"));
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Description"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Camera data"));
        for (const char* name : {"m_pTitle", "m_pAuthor"})
            QVERIFY(dialog.Content()->findChild<QLineEdit*>(QLatin1String(name))->isReadOnly());
        for (const char* name : {"m_pDescription", "m_pCopyright"})
            QVERIFY(dialog.Content()->findChild<QTextEdit*>(QLatin1String(name))->isReadOnly());
        // A new dialog still shows bracketed placeholders; Load has to replace them, if only with
        // an empty text.
        QCOMPARE(FileInfoWidgetText(dialog, QStringLiteral("m_pFocalLength")), QStringLiteral("[value] mm"));
        QCOMPARE(FileInfoWidgetText(dialog, QStringLiteral("m_pExposure")),
                 FileInfoExposure.arg(QStringLiteral("[Evalue]"), QStringLiteral("[Fvalue]"),
                                      QStringLiteral("[ISOvalue]")));
        QCOMPARE(FileInfoWidgetText(dialog, QStringLiteral("m_pDPI")), QStringLiteral("[value] dpi"));

        auto* buttons = dialog.Content()->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox"));
        QVERIFY(buttons);
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
        // The spy must be connected before the click, or the signal would be missed.
        QSignalSpy accepted(&dialog, &KLDialog::Accepted);
        buttons->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.Result(), 1);
    }

    // Each row pairs EXIF elements, given as type number and value, with the widget texts they
    // must lead to. Only the widgets named in a row are compared, so a row says nothing about the
    // others.
    void load_data()
    {
        QTest::addColumn<FileInfoElements>("elements");
        QTest::addColumn<FileInfoTexts>("expected");

        // With no elements, the size and the resolution come from the document that load()
        // prepares, and the application from a built-in text. The fields without such a fallback
        // are emptied.
        QTest::newRow("no elements") << FileInfoElements()
                                     << FileInfoTexts{{"m_pApplication", "Varnex 2.3.0 (Windows)"},
                                                      {"m_pFocalLength", ""},
                                                      {"m_pExposure", ""},
                                                      {"m_pImageSize", "640 x 480"},
                                                      {"m_pDPI", "96 dpi"},
                                                      {"m_pFlash", ""},
                                                      {"m_pCreatedDateTime", ""}};
        // Element 3 is there to show that a type the dialog does not display changes none of the
        // listed texts.
        QTest::newRow("texts") << FileInfoElements{{7, "Harbour"},
                                                   {23, "A. Person"},
                                                   {8, "Boats at dawn"},
                                                   {37, "(c) A. Person"},
                                                   {80, "jpg"},
                                                   {21, "Camera firmware 1.2"},
                                                   {9, "Maker Y"},
                                                   {10, "Model X"},
                                                   {3, "ignored"}}
                               << FileInfoTexts{{"m_pTitle", "Harbour"},
                                                {"m_pAuthor", "A. Person"},
                                                {"m_pDescription", "Boats at dawn"},
                                                {"m_pCopyright", "(c) A. Person"},
                                                {"m_pFileFormat", "jpg"},
                                                {"m_pApplication", "Camera firmware 1.2"},
                                                {"m_pCameraMaker", "Maker Y"},
                                                {"m_pModel", "Model X"}};
        QTest::newRow("later element wins") << FileInfoElements{{7, "First"}, {7, "Second"}}
                                            << FileInfoTexts{{"m_pTitle", "Second"}};
        // The colons of the date become dashes, those of the time stay, and three spaces separate
        // the two.
        QTest::newRow("dates") << FileInfoElements{{47, "2024:03:05 14:07:09"}, {22, "2024:03:06 01:02:03"}}
                               << FileInfoTexts{{"m_pCreatedDateTime", "2024-03-05   14:07:09"},
                                                {"m_pModifiedDateTime", "2024-03-06   01:02:03"}};
        // A date already written with dashes is not in the expected form, so the field is left
        // empty, just as for an empty value.
        QTest::newRow("not dates") << FileInfoElements{{47, "2024-03-05 14:07:09"}, {22, ""}}
                                   << FileInfoTexts{{"m_pCreatedDateTime", ""}, {"m_pModifiedDateTime", ""}};
        // The aperture is divided out, 28/10 to 2.8, while the exposure time keeps its fraction as
        // text.
        QTest::newRow("exposure") << FileInfoElements{{38, "1/250"}, {52, "28/10"}, {44, "100"}}
                                  << FileInfoTexts{{"m_pExposure", FileInfoExposure.arg("1/250", "2.8", "100")}};
        // The line is written only when all three elements are present; with one missing it stays
        // empty rather than half filled.
        QTest::newRow("exposure without ISO")
            << FileInfoElements{{38, "1/250"}, {52, "28/10"}} << FileInfoTexts{{"m_pExposure", ""}};
        // An element that is present but empty still counts, so the line is written with a gap in
        // its place.
        QTest::newRow("empty aperture") << FileInfoElements{{38, "1/250"}, {52, ""}, {44, "100"}}
                                        << FileInfoTexts{{"m_pExposure", FileInfoExposure.arg("1/250", "", "100")}};
        // A denominator of 0 cannot be divided by, so the value is shown as it came. The focal
        // length and the resolution keep such a text too.
        QTest::newRow("aperture 50/0") << FileInfoElements{{38, "1/60"}, {52, "50/0"}, {44, "400"}}
                                       << FileInfoTexts{{"m_pExposure", FileInfoExposure.arg("1/60", "50/0", "400")}};
        QTest::newRow("focal 50/0") << FileInfoElements{{60, "50/0"}} << FileInfoTexts{{"m_pFocalLength", "50/0 mm"}};
        QTest::newRow("focal 35") << FileInfoElements{{60, "35"}} << FileInfoTexts{{"m_pFocalLength", "35 mm"}};
        QTest::newRow("focal 500/10") << FileInfoElements{{60, "500/10"}} << FileInfoTexts{{"m_pFocalLength", "50 mm"}};
        QTest::newRow("focal empty") << FileInfoElements{{60, ""}} << FileInfoTexts{{"m_pFocalLength", ""}};
        QTest::newRow("flash 0") << FileInfoElements{{59, "0"}} << FileInfoTexts{{"m_pFlash", "---NO---"}};
        QTest::newRow("flash 1") << FileInfoElements{{59, "1"}} << FileInfoTexts{{"m_pFlash", "+++YES+++"}};
        // Any of the tested values other than 0 reads as yes, not just 1.
        QTest::newRow("flash 16") << FileInfoElements{{59, "16"}} << FileInfoTexts{{"m_pFlash", "+++YES+++"}};
        QTest::newRow("flash empty") << FileInfoElements{{59, ""}} << FileInfoTexts{{"m_pFlash", ""}};
        QTest::newRow("resolution 300/1") << FileInfoElements{{16, "300/1"}} << FileInfoTexts{{"m_pDPI", "300 dpi"}};
        QTest::newRow("resolution 72/0") << FileInfoElements{{17, "72/0"}} << FileInfoTexts{{"m_pDPI", "72/0 dpi"}};
        // The resolution uses whole numbers, so 7/2 gives 3, unlike the aperture, which keeps its
        // decimals.
        QTest::newRow("resolution 7/2") << FileInfoElements{{16, "7/2"}} << FileInfoTexts{{"m_pDPI", "3 dpi"}};
        QTest::newRow("resolution without quotient")
            << FileInfoElements{{16, "240"}} << FileInfoTexts{{"m_pDPI", "240 dpi"}};
        // The quotient would be 2147483648, one more than a 32-bit int can hold. The value is
        // shown as text instead of being divided.
        QTest::newRow("resolution -2147483648/-1")
            << FileInfoElements{{16, "-2147483648/-1"}} << FileInfoTexts{{"m_pDPI", "-2147483648/-1 dpi"}};
        // An empty value counts as no resolution at all and falls back to the 96 dpi of the
        // document.
        QTest::newRow("resolution empty") << FileInfoElements{{16, ""}} << FileInfoTexts{{"m_pDPI", "96 dpi"}};
        // Elements 16 and 17 write to the same field, so the one later in the list decides.
        QTest::newRow("later resolution wins")
            << FileInfoElements{{16, "300/1"}, {17, "150/1"}} << FileInfoTexts{{"m_pDPI", "150 dpi"}};
        QTest::newRow("valid size") << FileInfoElements{{68, "4000"}, {69, "3000"}}
                                    << FileInfoTexts{{"m_pImageSize", "4000 x 3000"}};
        // The size is taken from the elements only when 68 and 69 are both there. A width alone
        // must not be mixed with the height of the document.
        QTest::newRow("valid width alone") << FileInfoElements{{68, "4000"}} << FileInfoTexts{{"m_pImageSize", "640 x 480"}};
    }

    void load()
    {
        QFETCH(FileInfoElements, elements);
        QFETCH(FileInfoTexts, expected);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        // The size and the resolution are set to values that the rows with EXIF data do not use
        // for the same fields, so a fallback can be told from a value that was read.
        document->SetSize(QSize(640, 480));
        document->SetDPI(96);
        QList<VNEXIFElement> exif;
        // The order of the row is kept, since the "later wins" rows depend on it.
        for (const auto& element : elements)
            exif << VNEXIFElement(element.first, element.second);
        document->SetExif(exif);

        KLFileInfoDialog dialog;
        dialog.Load(document);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(FileInfoWidgetText(dialog, it.key()), it.value());
        // Saving from the dialog must not add or drop elements, so the document still has as many
        // as were set.
        dialog.Save(document);
        QCOMPARE(document->GetExif().size(), exif.size());
    }
};

VARNEX_TEST_MAIN(tst_FileInfoDialog)
#include "tst_fileinfodialog.moc"
