/*
 * Drives the new-file dialog through its child widgets with simulated clicks, keys and wheel
 * turns, then checks the field texts, the pixel sizes it returns, the messages it raises and the
 * ini files it leaves behind. The tests share state outside the dialog: two ini files in the user
 * data folder and the clipboard, which are reset before each test. Since the dialog takes these in
 * when constructed, a test that needs particular contents puts them in place first. Corrections
 * arrive asynchronously through message boxes, so tests that provoke them keep an answerer alive
 * and poll for the outcome instead of reading it at once.
 */
#include "DialogBoxAnswerer.h"
#include "KLNewFileDialog.h"
#include "TemplateInputDialog.h"
#include "VNApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QSettings>
#include <QtGui/QClipboard>
#include <QtGui/QImage>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace
{
// Both ini files live directly in the user data folder; initTestCase creates that folder, so this
// path is usable from init onwards.
QString NewFileDlgUserFile(const QString& name)
{
    return VNApplication::GetUserDataFolder() + QLatin1Char('/') + name;
}

// Looks the widget up by object name among all descendants. The result is null if no line edit
// carries that name, and callers use it unchecked, so renaming a field in the dialog means
// renaming it here. The dialog keeps ownership.
QLineEdit* NewFileDlgField(KLNewFileDialog& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(QLatin1String(name));
}

QComboBox* NewFileDlgList(KLNewFileDialog& dialog, const char* name)
{
    return dialog.findChild<QComboBox*>(QLatin1String(name));
}

QPushButton* NewFileDlgButton(KLNewFileDialog& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

// Returns the complete label, prefix included, so expected values must contain "Memory Size: " as
// well as the figure.
QString NewFileDlgMemory(KLNewFileDialog& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("m_pMemorySize"))->text();
}

// Clicks into the field, selects its text and types, as the user would.
void NewFileDlgType(KLNewFileDialog& dialog, const char* name, const QString& text)
{
    // A closed message box hands the activation back asynchronously; focus
    // moves only within the active window.
    if (dialog.isVisible() && !dialog.isActiveWindow())
    {
        // Both steps are needed: activateWindow only asks the window system, and the wait holds
        // the key events back until the request has taken effect.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }
    QLineEdit* field = NewFileDlgField(dialog, name);
    QTest::mouseClick(field, Qt::LeftButton);
    // With everything selected, the first typed character replaces the old text. Real key events
    // also pass through the field's validator one character at a time, which is how unitSwitch
    // sees a single digit refused.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string would send no key at all and leave the old text standing, so the
    // selection is removed with Backspace.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// Moves the focus away by a click on the name field.
void NewFileDlgLeave(KLNewFileDialog& dialog)
{
    // The name is neither a size nor a resolution, so leaving a field this way triggers that
    // field's correction without editing another value.
    QTest::mouseClick(NewFileDlgField(dialog, "m_pName"), Qt::LeftButton);
}

// Exposure and activation are awaited separately because a window can be on screen without having
// the focus. The checks return from the function on failure, which is why it has no return value.
void NewFileDlgShow(KLNewFileDialog& dialog)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

// A delta of 120 is one notch of an ordinary wheel, positive meaning away from the user. The event
// is sent straight to the widget and handled before the call returns, so the dialog need not be
// shown and the result can be read at once.
void NewFileDlgWheel(QWidget* widget, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPoint centre = widget->rect().center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// A file that can't be opened reads as empty, the same as an empty file; a comparison with
// non-empty expected bytes fails in both cases.
QByteArray NewFileDlgRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void NewFileDlgWrite(const QString& path, const QByteArray& bytes)
{
    // The file is closed when this local object goes out of scope, so the bytes are written out
    // before the caller goes on to build a dialog that reads them.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList NewFileDlgTemplates(KLNewFileDialog& dialog)
{
    QStringList names;
    QComboBox* list = NewFileDlgList(dialog, "m_pTemplatesList");
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    return names;
}

// Messages are recorded as title and text joined by a bar. They are compared character by
// character, so the spelling here has to stay equal to the dialog's own. The placeholders take the
// lower and the upper bound, as in arg("1", "10000").
const QString NewFileDlgIntegerMessage =
    QStringLiteral("New File|An integer beetwen %1 and %2 is required.\nClosest value inserted.");
const QString NewFileDlgNumberMessage =
    QStringLiteral("New File|A number beetwen %1 and %2 is required.\nClosest value inserted.");
} // namespace

// Qt Test finds the private slots through the meta object and runs them in order of declaration. A
// slot ending in _data feeds its rows to the slot of the same name, and init runs again before
// each row, so rows can't influence one another.
class tst_newfiledialog : public QObject
{
    Q_OBJECT
private slots:
    // Decimal texts keep the point whatever the locale.
    void initTestCase()
    {
        // German writes the decimal separator as a comma, so a dialog formatting by the default
        // locale would give "36,124" where the tests expect "36.124".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(!VNApplication::GetUserDataFolder().isEmpty());
        QVERIFY(QDir().mkpath(VNApplication::GetUserDataFolder()));
    }

    // The default locale is global to the process, so it is put back once the tests are done.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // Without the files the dialog falls back to its built-in 1024 x 768 at 72. The clipboard
    // matters too: an image in it adds a template entry at index 1 and gets selected, which would
    // change the starting size.
    void init()
    {
        QFile::remove(NewFileDlgUserFile(QStringLiteral("newfiledialog.ini")));
        QFile::remove(NewFileDlgUserFile(QStringLiteral("templates_user.ini")));
        QGuiApplication::clipboard()->clear();
    }

    void defaults()
    {
        KLNewFileDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New File"));
        QCOMPARE(NewFileDlgTemplates(dialog).value(0), QStringLiteral("Custom"));
        QCOMPARE(NewFileDlgField(dialog, "m_pWidth")->text(), QStringLiteral("1024"));
        QCOMPARE(NewFileDlgField(dialog, "m_pHeight")->text(), QStringLiteral("768"));
        QCOMPARE(dialog.GetResolution(), 72);
        QCOMPARE(dialog.GetWidthInPixels(), 1024);
        QCOMPARE(dialog.GetHeightInPixels(), 768);
        QCOMPARE(NewFileDlgMemory(dialog), QStringLiteral("Memory Size: 3.0 MB"));
        // The built-in custom entry is selected here, and it can't be deleted;
        // saveAndDeleteTemplates shows the button enabled for a user's template.
        QVERIFY(!NewFileDlgButton(dialog, "m_pDeleteTemplate")->isEnabled());
        dialog.SetName(QStringLiteral("Untitled-3"));
        QCOMPARE(dialog.GetName(), QStringLiteral("Untitled-3"));
        QCOMPARE(dialog.GetBackgroundColor(), VNApplication::GetBackground());
        // The background follows the content list: index 3 gives full transparency, index 2 opaque
        // white, and the initial choice the application's background colour.
        NewFileDlgList(dialog, "m_pContentList")->setCurrentIndex(3);
        QCOMPARE(dialog.GetBackgroundColor(), QColor(0, 0, 0, 0));
        NewFileDlgList(dialog, "m_pContentList")->setCurrentIndex(2);
        QCOMPARE(dialog.GetBackgroundColor(), QColor(255, 255, 255, 255));
    }

    void memory_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("label");
        // Four bytes are counted per pixel and units step by 1024: 16 x 16 x 4 = 1024 bytes reads
        // 1.0 KB, and 10000 x 10000 x 4 = 400000000 bytes reads 381.5 MB.
        QTest::newRow("1 x 1") << "1" << "1" << "Memory Size: 4 B";
        QTest::newRow("16 x 16") << "16" << "16" << "Memory Size: 1.0 KB";
        QTest::newRow("1024 x 768") << "1024" << "768" << "Memory Size: 3.0 MB";
        QTest::newRow("10000 x 10000") << "10000" << "10000" << "Memory Size: 381.5 MB";
        QTest::newRow("20000 x 20000") << "20000" << "20000" << "Memory Size: 1.5 GB";
        // 30000 x 30000 x 4 is 3.6 billion bytes, more than a signed 32-bit integer holds; the
        // label is expected to show no figure, just as for an empty width.
        QTest::newRow("30000 x 30000") << "30000" << "30000" << "Memory Size: ";
        QTest::newRow("empty") << "" << "5" << "Memory Size: ";
    }

    // Before any unit change the size fields have no validator.
    void memory()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, label);
        KLNewFileDialog dialog(nullptr);
        NewFileDlgField(dialog, "m_pWidth")->setText(width);
        NewFileDlgField(dialog, "m_pHeight")->setText(height);
        QCOMPARE(NewFileDlgMemory(dialog), label);
    }

    void unitSwitch()
    {
        KLNewFileDialog dialog(nullptr);
        NewFileDlgShow(dialog);
        // The conversion goes through the resolution: 1024 / 72 x 2.54 = 36.124 cm and 768 / 72 x
        // 2.54 = 27.093 cm. Changing one unit list moves the other along, so both sizes share a
        // unit.
        NewFileDlgList(dialog, "m_pWMetrics")->setCurrentIndex(1);
        QCOMPARE(NewFileDlgField(dialog, "m_pWidth")->text(), QStringLiteral("36.124"));
        QCOMPARE(NewFileDlgList(dialog, "m_pHMetrics")->currentIndex(), 1);
        QCOMPARE(NewFileDlgField(dialog, "m_pHeight")->text(), QStringLiteral("27.093"));
        // The pixel size survives the rounding to three decimals: 36.124 / 2.54 x 72 = 1023.99,
        // which comes back as 1024.
        QCOMPARE(dialog.GetWidthInPixels(), 1024);
        // A px validator refuses 20000 once installed.
        NewFileDlgList(dialog, "m_pHMetrics")->setCurrentIndex(0);
        QCOMPARE(NewFileDlgList(dialog, "m_pWMetrics")->currentIndex(), 0);
        QCOMPARE(NewFileDlgField(dialog, "m_pWidth")->text(), QStringLiteral("1024"));
        NewFileDlgType(dialog, "m_pWidth", QStringLiteral("20000"));
        // The first four digits pass and the fifth is refused, since 20000 lies above the limit of
        // 10000.
        QCOMPARE(NewFileDlgField(dialog, "m_pWidth")->text(), QStringLiteral("2000"));
    }

    // Each row: unit index set first (-1: none), the field, the typed text,
    // then the field's text after the focus has left it and the message.
    void correction_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byReturn");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message");
        // Bounds in centimetres are the pixel bounds 1 and 10000 at 72 pixels per inch: 1 / 72 x
        // 2.54 = 0.035 and 10000 / 72 x 2.54 = 352.778. The typed 400 is above the upper one and
        // is pulled back to it.
        QTest::newRow("cm 400") << 1 << "m_pWidth" << "400" << false << "352.778"
                                << NewFileDlgNumberMessage.arg("0.035", "352.778");
        QTest::newRow("px 0 without validator") << -1 << "m_pWidth" << "0" << false << "1"
                                                << NewFileDlgIntegerMessage.arg("1", "10000");
        QTest::newRow("px 12000 without validator") << -1 << "m_pHeight" << "12000" << false << "10000"
                                                    << NewFileDlgIntegerMessage.arg("1", "10000");
        // An empty text counts as below the range and becomes the lower bound. The resolution has
        // its own upper limit of 1000 instead of the 10000 for pixels.
        QTest::newRow("emptied resolution") << -1 << "m_pResolution" << "" << false << "1"
                                            << NewFileDlgIntegerMessage.arg("1", "1000");
        QTest::newRow("emptied px width by Return") << 0 << "m_pWidth" << "" << true << "1"
                                                    << NewFileDlgIntegerMessage.arg("1", "10000");
        QTest::newRow("0 in cm") << 1 << "m_pWidth" << "0" << false << "0.035"
                                 << NewFileDlgNumberMessage.arg("0.035", "352.778");
        // A value within its range stays as typed, "100.5", without being padded with decimals,
        // and an empty message column means that no box may appear.
        QTest::newRow("mm in range") << 2 << "m_pHeight" << "100.5" << false << "100.5" << "";
    }

    void correction()
    {
        QFETCH(int, unit);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, byReturn);
        QFETCH(QString, result);
        QFETCH(QString, message);
        // Declared before the dialog, so it outlives it and is there for a box raised at any
        // moment of the dialog's life.
        DialogBoxAnswerer answerer;
        KLNewFileDialog dialog(nullptr);
        NewFileDlgShow(dialog);
        if (unit >= 0)
            NewFileDlgList(dialog, "m_pWMetrics")->setCurrentIndex(unit);
        // The byte array is kept in a variable because the helpers take a plain char pointer,
        // which is valid only as long as the array exists.
        const QByteArray name = field.toLatin1();
        NewFileDlgType(dialog, name.constData(), typed);
        if (byReturn)
            QTest::keyClick(NewFileDlgField(dialog, name.constData()), Qt::Key_Return);
        else
            NewFileDlgLeave(dialog);
        if (message.isEmpty())
        {
            // There is nothing to poll for when no message is expected, so the event loop runs
            // briefly to give an unwanted one the chance to show up.
            QTest::qWait(20);
            QCOMPARE(answerer.Messages(), QStringList());
        }
        else
        {
            QTRY_COMPARE(answerer.Messages(), QStringList{message});
        }
        QTRY_COMPARE(NewFileDlgField(dialog, name.constData())->text(), result);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // Checked again after the box has closed, because the box itself takes the focus from the
        // field and a second correction could follow from that.
        QCOMPARE(answerer.Messages().size(), message.isEmpty() ? 0 : 1);
    }

    void resolutionLimitInCentimetres()
    {
        DialogBoxAnswerer answerer;
        KLNewFileDialog dialog(nullptr);
        NewFileDlgShow(dialog);
        NewFileDlgList(dialog, "m_pWMetrics")->setCurrentIndex(1);
        NewFileDlgType(dialog, "m_pWidth", QStringLiteral("21.000"));
        NewFileDlgType(dialog, "m_pHeight", QStringLiteral("29.700"));
        NewFileDlgType(dialog, "m_pResolution", QStringLiteral("1000"));
        NewFileDlgLeave(dialog);
        // The larger side sets the limit: 10000 pixels over 29.7 cm give 10000 x 2.54 / 29.7 =
        // 855.2, cut to 855. The 21 cm width alone would allow 1209, so the general limit of 1000
        // would apply.
        QTRY_COMPARE(answerer.Messages(), QStringList{NewFileDlgIntegerMessage.arg("1", "855")});
        QTRY_COMPARE(NewFileDlgField(dialog, "m_pResolution")->text(), QStringLiteral("855"));
    }

    // A text reading as NaN is no number: with no validator yet (a cm
    // custom entry from the file) it is replaced by the lower bound.
    void nanInCentimetres()
    {
        // With no TemplateIndex in the file the dialog starts on the custom entry, so the
        // centimetres come from loading and not from a change in the unit list.
        NewFileDlgWrite(NewFileDlgUserFile(QStringLiteral("newfiledialog.ini")),
                        "[CustomTemplate]\nWidth=10.000\nHeight=10.000\nUnit=cm\nResolution=72\n");
        DialogBoxAnswerer answerer;
        KLNewFileDialog dialog(nullptr);
        NewFileDlgShow(dialog);
        QCOMPARE(NewFileDlgList(dialog, "m_pWMetrics")->currentIndex(), 1);
        NewFileDlgType(dialog, "m_pWidth", QStringLiteral("nan"));
        NewFileDlgLeave(dialog);
        QTRY_COMPARE(answerer.Messages(), QStringList{NewFileDlgNumberMessage.arg("0.035", "352.778")});
        QTRY_COMPARE(NewFileDlgField(dialog, "m_pWidth")->text(), QStringLiteral("0.035"));
    }

    void wheel_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("result");
        // A notch moves pixels by 1 and centimetres by 0.1, and Shift makes the step ten times as
        // large. Results are held within the bounds: 9995 + 10 stops at 10000 and 3 - 10 stops at
        // 1.
        QTest::newRow("px up") << 0 << "100" << 120 << false << "101";
        QTest::newRow("px shift") << 0 << "100" << 120 << true << "110";
        QTest::newRow("px upper bound") << 0 << "9995" << 120 << true << "10000";
        QTest::newRow("px lower bound") << 0 << "3" << -120 << true << "1";
        QTest::newRow("cm shift") << 1 << "10.000" << 120 << true << "11.000";
        QTest::newRow("cm down") << 1 << "10.000" << -120 << false << "9.900";
        QTest::newRow("cm upper bound") << 1 << "352.700" << 120 << true << "352.778";
        // One pixel at 72 per inch is 25.4 / 72 = 0.35 mm, shown with two decimals where
        // centimetres have three.
        QTest::newRow("mm lower bound") << 2 << "0.40" << -120 << false << "0.35";
    }

    void wheel()
    {
        QFETCH(int, unit);
        QFETCH(QString, start);
        QFETCH(int, delta);
        QFETCH(bool, shift);
        QFETCH(QString, result);
        KLNewFileDialog dialog(nullptr);
        // The unit is set before the text; the other way round, the change of unit would convert
        // the starting value.
        NewFileDlgList(dialog, "m_pWMetrics")->setCurrentIndex(unit);
        QLineEdit* width = NewFileDlgField(dialog, "m_pWidth");
        width->setText(start);
        NewFileDlgWheel(width, delta, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(width->text(), result);
    }

    void resolutionWheel()
    {
        KLNewFileDialog dialog(nullptr);
        QLineEdit* resolution = NewFileDlgField(dialog, "m_pResolution");
        resolution->setText(QStringLiteral("995"));
        // The step of 10 from 995 is cut at 1000, and the plain notch back then counts from the
        // cut value, giving 999 and not 1004.
        NewFileDlgWheel(resolution, 120, Qt::ShiftModifier);
        QCOMPARE(resolution->text(), QStringLiteral("1000"));
        NewFileDlgWheel(resolution, -120, Qt::NoModifier);
        QCOMPARE(resolution->text(), QStringLiteral("999"));
    }

    // OK with a width out of range: the correction's message, the dialog
    // stays open; the second OK ends it.
    void okOutOfRange()
    {
        DialogBoxAnswerer answerer(50);
        KLNewFileDialog dialog(nullptr);
        // Exec blocks in its own event loop, so the user's actions are queued beforehand and run
        // once that loop turns. With the dialog as context object, the call is dropped if the
        // dialog is gone by then.
        QTimer::singleShot(0, &dialog, [&]() {
            NewFileDlgShow(dialog);
            NewFileDlgType(dialog, "m_pWidth", QStringLiteral("0"));
            QTest::mouseClick(NewFileDlgButton(dialog, "m_pOk"), Qt::LeftButton);
            QTRY_VERIFY(!answerer.Messages().isEmpty());
            // A second click would not reach the dialog while the message box is still modal above
            // it, so the test waits until the dialog is the active modal widget again.
            QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
            QVERIFY(dialog.isVisible());
            QTest::mouseClick(NewFileDlgButton(dialog, "m_pOk"), Qt::LeftButton);
        });
        QCOMPARE(dialog.Exec(), 1);
        QCOMPARE(answerer.Messages(), QStringList{NewFileDlgIntegerMessage.arg("1", "10000")});
        QCOMPARE(dialog.GetWidthInPixels(), 1);
        QSettings settings(NewFileDlgUserFile(QStringLiteral("newfiledialog.ini")), QSettings::IniFormat);
        // The corrected width is what gets stored, not the typed 0, so the next start begins with
        // a valid size.
        QCOMPARE(settings.value(QStringLiteral("CustomTemplate/Width")).toString(), QStringLiteral("1"));
        QCOMPARE(settings.value(QStringLiteral("CustomTemplate/Unit")).toString(), QStringLiteral("px"));
        QCOMPARE(settings.value(QStringLiteral("TemplateIndex")).toInt(), 0);
    }

    void cancelKeepsSettings()
    {
        const QString settingsPath = NewFileDlgUserFile(QStringLiteral("newfiledialog.ini"));
        // QSettings maps keys without a group to the General section, which is why other tests
        // read this index as plain "TemplateIndex".
        const QByteArray bytes("[General]\nTemplateIndex=0\n\n[CustomTemplate]\nWidth=640\nHeight=480\nUnit=px\n"
                               "Resolution=96\nContent=Transparent\nModel=RGB Color\n");
        NewFileDlgWrite(settingsPath, bytes);
        const QString userPath = NewFileDlgUserFile(QStringLiteral("templates_user.ini"));
        // The lone template carries number 7 and sits next to an unrelated group, so that a
        // rewritten file can be told from one left untouched.
        NewFileDlgWrite(userPath, "[Stale]\nKey=1\n[Templates]\nTemplate7=\n[Template7]\nName=Mine\nWidth=5\n"
                                  "Height=6\nUnit=px\nResolution=72\nContent=0\nModel=0\n");
        {
            KLNewFileDialog dialog(nullptr);
            QCOMPARE(dialog.GetWidthInPixels(), 640);
            QCOMPARE(dialog.GetResolution(), 96);
            QCOMPARE(dialog.GetBackgroundColor(), QColor(0, 0, 0, 0));
            QTimer::singleShot(0, &dialog, [&]() {
                NewFileDlgType(dialog, "m_pWidth", QStringLiteral("800"));
                QTest::mouseClick(NewFileDlgButton(dialog, "m_pCancel"), Qt::LeftButton);
            });
            QCOMPARE(dialog.Exec(), 0);
        }
        // Compared byte for byte, after the inner scope has destroyed the dialog, so that a write
        // made while closing would be noticed as well.
        QCOMPARE(NewFileDlgRead(settingsPath), bytes);
        // The user's templates are written anew, numbered from 1.
        QSettings user(userPath, QSettings::IniFormat);
        QVERIFY(!user.childGroups().contains(QStringLiteral("Stale")));
        QCOMPARE(user.value(QStringLiteral("Template1/Name")).toString(), QStringLiteral("Mine"));
    }

    void saveAndDeleteTemplates()
    {
        // One name for each expected input dialog, taken from the front. The second differs from
        // the built-in "Custom" only in case and has to be refused.
        QStringList names{QStringLiteral("My size"), QStringLiteral("custom"), QStringLiteral("Second")};
        int inputs = 0;
        QStringList inputTexts;
        // The callback fills in and accepts the template name dialog and returns true for it. For
        // other modal widgets it returns false, and their messages are still recorded by the
        // answerer.
        DialogBoxAnswerer answerer(0, [&](QWidget* modal) {
            auto* input = qobject_cast<TemplateInputDialog*>(modal);
            if (!input)
                return false;
            ++inputs;
            inputTexts << input->windowTitle() + QLatin1Char('|') + input->GetTemplateName();
            input->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(names.takeFirst());
            input->Accept();
            return true;
        });
        const QString userPath = NewFileDlgUserFile(QStringLiteral("templates_user.ini"));
        KLNewFileDialog dialog(nullptr);
        NewFileDlgShow(dialog);
        // Corrections attach and detach the buttons; one click stays one input.
        for (int i = 0; i < 3; ++i)
        {
            NewFileDlgType(dialog, "m_pWidth", QStringLiteral("0"));
            NewFileDlgLeave(dialog);
            QTRY_COMPARE(answerer.Messages().size(), i + 1);
            QTRY_VERIFY(!QApplication::activeModalWidget());
        }
        // The three corrections are dropped from the record so that the later comparison sees the
        // name message alone.
        answerer.Clear();
        NewFileDlgType(dialog, "m_pWidth", QStringLiteral("300"));
        NewFileDlgType(dialog, "m_pHeight", QStringLiteral("200"));
        NewFileDlgLeave(dialog);
        QPushButton* save = NewFileDlgButton(dialog, "m_pSaveTemplate");
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(inputs, 1);
        QCOMPARE(NewFileDlgTemplates(dialog).last(), QStringLiteral("My size"));
        QCOMPARE(QSettings(userPath, QSettings::IniFormat).value(QStringLiteral("Template1/Name")).toString(),
                 QStringLiteral("My size"));

        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(answerer.Messages(), QStringList{QStringLiteral("Wrong template name|Template name already in use")});
        // Still two: after a refused name the dialog doesn't ask again by itself, and a new click
        // on the save button is needed.
        QCOMPARE(inputs, 2);
        QCOMPARE(NewFileDlgTemplates(dialog).join(QLatin1Char('|')).toLower().count(QStringLiteral("custom")), 1);

        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(inputs, 3);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // The proposed name is built from the current width and height, and stays the same for the
        // three inputs since neither size changes in between.
        const QString proposal = QStringLiteral("Input template name|300 x 200");
        QCOMPARE(inputTexts, QStringList({proposal, proposal, proposal}));

        // Delete the first saved template: the file keeps the second as Template1.
        QComboBox* list = NewFileDlgList(dialog, "m_pTemplatesList");
        list->setCurrentIndex(list->findText(QStringLiteral("My size")));
        QVERIFY(NewFileDlgButton(dialog, "m_pDeleteTemplate")->isEnabled());
        QCOMPARE(NewFileDlgField(dialog, "m_pWidth")->text(), QStringLiteral("300"));
        QTest::mouseClick(NewFileDlgButton(dialog, "m_pDeleteTemplate"), Qt::LeftButton);
        // After a deletion the selection falls back to the custom entry at the top of the list.
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(list->findText(QStringLiteral("My size")), -1);
        QSettings settings(userPath, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Template1/Name")).toString(), QStringLiteral("Second"));
        // The remaining template moved up from number 2 to 1, and its old group must be gone, or
        // it would be there twice at the next start.
        QVERIFY(!settings.contains(QStringLiteral("Template2/Name")));
    }

    // Typing in a size leaves a chosen template for the custom entry.
    void typingSwitchesToCustom()
    {
        NewFileDlgWrite(NewFileDlgUserFile(QStringLiteral("templates_user.ini")),
                        "[Templates]\nTemplate1=\n[Template1]\nName=My letter\nWidth=8.500\nHeight=11.000\nUnit=in\n"
                        "Resolution=300\nContent=White paper\nModel=RGB Color\n");
        KLNewFileDialog dialog(nullptr);
        NewFileDlgShow(dialog);
        QComboBox* list = NewFileDlgList(dialog, "m_pTemplatesList");
        list->setCurrentIndex(list->findText(QStringLiteral("My letter")));
        QCOMPARE(NewFileDlgList(dialog, "m_pWMetrics")->currentIndex(), 3);
        // 8.5 inches at 300 per inch are 2550 pixels, and 11 inches are the 3300 checked for the
        // height further down.
        QCOMPARE(dialog.GetWidthInPixels(), 2550);
        QVERIFY(NewFileDlgButton(dialog, "m_pDeleteTemplate")->isEnabled());
        // The unit list converts from inches.
        NewFileDlgList(dialog, "m_pWMetrics")->setCurrentIndex(0);
        QCOMPARE(NewFileDlgField(dialog, "m_pWidth")->text(), QStringLiteral("2550"));
        // Changing the unit shows the same size in another form, so the template stays selected;
        // only the typing that follows leaves it.
        QCOMPARE(list->currentText(), QStringLiteral("My letter"));
        NewFileDlgType(dialog, "m_pWidth", QStringLiteral("2000"));
        QCOMPARE(list->currentIndex(), 0);
        QVERIFY(!NewFileDlgButton(dialog, "m_pDeleteTemplate")->isEnabled());
        // Height and resolution keep the template's values, so the custom entry starts from the
        // template with just the typed width changed.
        QCOMPARE(NewFileDlgField(dialog, "m_pHeight")->text(), QStringLiteral("3300"));
        QCOMPARE(dialog.GetResolution(), 300);
    }

    // The clipboard entry is selected while there is one; the index written
    // after OK fits the next start without it.
    void clipboardIndexAcrossRuns()
    {
        QImage image(800, 600, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(image);
        {
            KLNewFileDialog dialog(nullptr);
            QCOMPARE(NewFileDlgTemplates(dialog).value(1), QStringLiteral("Clipboard"));
            QCOMPARE(NewFileDlgList(dialog, "m_pTemplatesList")->currentIndex(), 1);
            QCOMPARE(dialog.GetWidthInPixels(), 800);
            QCOMPARE(dialog.GetBackgroundColor(), QColor(0, 0, 0, 0));
            QTimer::singleShot(0, &dialog, [&]() { dialog.Accept(); });
            QCOMPARE(dialog.Exec(), 1);
        }
        // The entry selected was number 1, but 0 is stored: the clipboard entry may be missing
        // next time, and index 1 would then mean another template. The size is kept through the
        // custom entry instead.
        QCOMPARE(QSettings(NewFileDlgUserFile(QStringLiteral("newfiledialog.ini")), QSettings::IniFormat)
                     .value(QStringLiteral("TemplateIndex"))
                     .toInt(),
                 0);
        // Cleared before the second dialog is built, so its 800 x 600 can come only from the
        // stored settings.
        QGuiApplication::clipboard()->clear();
        KLNewFileDialog dialog(nullptr);
        QCOMPARE(NewFileDlgList(dialog, "m_pTemplatesList")->currentIndex(), 0);
        QCOMPARE(dialog.GetWidthInPixels(), 800);
        QCOMPARE(dialog.GetHeightInPixels(), 600);
    }
};

// The class is defined in a source file and uses Q_OBJECT, so its generated meta object code has
// to be included below, after the class definition.
VARNEX_TEST_MAIN(tst_newfiledialog)
#include "tst_newfiledialog.moc"
