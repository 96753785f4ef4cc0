// The editor's dialogs on a real X screen (run under xvfb-run; skipped
// elsewhere): each dialog grabbed in the Light and the Dark theme at the size
// it opens with, no label narrower than its text, the two image loading
// dialogs while their reader reads; File > New typed to
// 640 x 480 with transparent content gives that document; the LibRaw link of
// About > Legal Notices reaches the desktop's file handler. The grabs are
// kept beside the test's temporary files.
#include "MainWindowFixture.h"

#include "../../gui/tests/ScreenGrabSupport.h"

#include "AboutDlg.h"
#include "KLDialog.h"
#include "KLInfoDlg.h"
#include "KLLegalNoticesDlg.h"
#include "KLLicenseDlg.h"
#include "KLLoadImageForLayerDialog.h"
#include "KLLoadImageForMaskDialog.h"
#include "KLNewFileDialog.h"
#include "KLSystemDiagnosticDlg.h"
#include "KLSystemReportDlg.h"
#include "KLTileManager.h"
#include "LinkRecorder.h"
#include "LoadImageFakeReader.h"
#include "TemplateInputDialog.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtGui/QTextDocument>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include <memory>

namespace
{
// The dialog of the name, not yet shown.
QWidget* DialogGrabMake(const QString& name)
{
    // The names are those of the rows of dialogOnScreen_data; a name added there needs a branch
    // here, or the null at the end fails the test. The dialogs are made without a parent, so the
    // caller owns them.
    if (name == QLatin1String("about"))
        return new AboutDlg;
    if (name == QLatin1String("license"))
        return new KLLicenseDlg;
    if (name == QLatin1String("legal"))
        return new KLLegalNoticesDlg;
    if (name == QLatin1String("info"))
        return new KLInfoDlg;
    if (name == QLatin1String("diagnostic"))
        return new KLSystemDiagnosticDlg;
    if (name == QLatin1String("report"))
        return new KLSystemReportDlg;
    if (name == QLatin1String("newfile"))
        return new KLNewFileDialog;
    if (name == QLatin1String("template"))
        return new TemplateInputDialog;
    return nullptr;
}

// Loads the theme the way the application does at start-up.
void DialogGrabTheme(const QString& theme)
{
    auto* application = qobject_cast<VNApplication*>(qApp);
    // A failed check returns from this helper alone: the failure is recorded, but the calling test
    // goes on.
    QVERIFY(application);
    VNApplication::SetApplicationTheme(theme == QLatin1String("Dark") ? VNApplication::DarkTheme
                                                                      : VNApplication::LightTheme);
    // LoadTheme takes no theme name, so the choice is set before it. The search paths are emptied
    // in between, as Qt takes the first match and paths left by an earlier test could still lead
    // to the other theme.
    QDir::setSearchPaths(QStringLiteral("theme"), {});
    QVERIFY(application->LoadTheme());
}

// Clicks the link shown with the text.
void DialogGrabClickLink(QTextBrowser* browser, const QString& text)
{
    QTextCursor cursor = browser->document()->find(text);
    QVERIFY(!cursor.isNull());
    // find leaves the match selected. Moving one character in, from 100 to 101 say, drops the
    // selection and puts the cursor's rectangle inside the link instead of on its edge. That
    // rectangle is in viewport coordinates, hence the click on the viewport.
    cursor.setPosition(cursor.selectionStart() + 1);
    browser->ensureCursorVisible();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, browser->cursorRect(cursor).center());
}

// Types into a field as the user would: select all, then the text.
void DialogGrabType(QWidget* dialog, const char* name, const QString& text)
{
    auto* field = dialog->findChild<QLineEdit*>(QLatin1String(name));
    QVERIFY(field);
    // The click gives the field the focus, and Ctrl+A makes the typed text replace a preset value
    // instead of adding to it. Key events, unlike setText, pass through the field's validator.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}
} // namespace

// The theme and its search paths belong to the whole application, so each test that shows a dialog
// first loads its theme through DialogGrabTheme instead of relying on the test before it.
class tst_DialogGrab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen (xvfb-run)");
        GuiTestFonts::UseDejaVuSans();
    }

    void dialogOnScreen_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("dialog");
        for (const char* theme : {"Light", "Dark"})
            for (const char* dialog : {"about", "license", "legal", "info", "diagnostic", "report", "newfile", "template"})
                QTest::addRow("%s %s", theme, dialog) << QString::fromLatin1(theme) << QString::fromLatin1(dialog);
    }

    void dialogOnScreen()
    {
        QFETCH(QString, theme);
        QFETCH(QString, dialog);
        DialogGrabTheme(theme);
        std::unique_ptr<QWidget> shown(DialogGrabMake(dialog));
        QVERIFY(shown);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        const QSize opened = shown->size();
        QImage grab;
        // An exposed window may not be on screen in full yet, so the macro grabs again on every
        // try until the picture has the dialog's size. The comma expression keeps the last grab
        // for the checks below.
        QTRY_VERIFY((grab = ScreenGrab::Grab(*shown), !grab.isNull() && grab.size() == opened));
        const QString file = QStringLiteral("dialog_%1_%2.png").arg(dialog, theme.toLower());
        QVERIFY(grab.save(QDir(QDir::tempPath()).filePath(file)));

        // The dialog opens at least as large as its layout asks, and keeps
        // that size on screen.
        QVERIFY(opened.width() >= shown->minimumSizeHint().width());
        QVERIFY(opened.height() >= shown->minimumSizeHint().height());
        // Every one-line label shows its whole text.
        for (QLabel* label : shown->findChildren<QLabel*>())
        {
            // Hidden labels may not have been laid out, wrapped ones may be narrower than their
            // text, and empty or picture labels have no text to cut. For the others
            // minimumSizeHint covers the whole text.
            if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
                continue;
            QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->objectName()));
        }
        // The theme reached the dialog: its grab is not one flat colour.
        const QRect all = grab.rect();
        // The corner pixel is the reference colour and the grab's width is the bound: for a dialog
        // 400 wide the result must be over 400, so a few stray pixels are not enough.
        QVERIFY(ScreenGrab::Others(grab, all, grab.pixel(0, 0)) > all.width());
    }

    // The loading dialogs are grabbed while their reader holds its read.
    void loadingDialogOnScreen_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("mask");
        for (const char* theme : {"Light", "Dark"})
        {
            QTest::addRow("%s layer", theme) << QString::fromLatin1(theme) << false;
            QTest::addRow("%s mask", theme) << QString::fromLatin1(theme) << true;
        }
    }

    void loadingDialogOnScreen()
    {
        QFETCH(QString, theme);
        QFETCH(bool, mask);
        DialogGrabTheme(theme);
        // The pictures live in the tile store, which goes after them.
        const bool ownStore = KLTileManager::Instance() == nullptr;
        if (ownStore)
            KLTileManager::InitInstance(true);
        // Locals are destroyed in reverse order, so this guard, declared before the picture, the
        // reader and the dialog, runs after they are gone, also when a check returns early. A
        // store that was there already is left alone.
        auto store = qScopeGuard([ownStore] {
            if (ownStore)
                KLTileManager::ReleaseInstance();
        });
        LoadImage picture(64u, 48u);
        picture.Fill(KLRGBA32i(0xFF336699u));
        LoadFakeReader reader(picture, 0, true);
        // Declared after the reader it is given, so that the dialog is destroyed first.
        std::unique_ptr<KLOperationProgress> dialog;
        if (mask)
            dialog.reset(new KLLoadImageForMaskDialog(&reader, QStringLiteral("picture.fake"), nullptr));
        else
            dialog.reset(new KLLoadImageForLayerDialog(&reader, QStringLiteral("picture.fake"), nullptr));
        QImage grab;
        // Connected before Execute, which blocks while the picture loads. With the dialog as
        // context the lambda runs in the dialog's thread, even for a signal emitted from another
        // one; widgets may be touched in the GUI thread only.
        connect(&reader, &VNImageFileReader::ProgressStageChanged, dialog.get(), [&] {
            // An if rather than a check: a dialog that is not exposed in time still gets to
            // Release, so the read can end, and the null grab fails the test after Execute.
            if (QTest::qWaitForWindowExposed(dialog.get()))
                QTRY_VERIFY((grab = ScreenGrab::Grab(*dialog), !grab.isNull()));
            reader.Release();
        });
        QCOMPARE(dialog->Execute(), 1);
        QVERIFY(!grab.isNull());
        const QString file = QStringLiteral("dialog_load%1_%2.png").arg(mask ? "mask" : "layer", theme.toLower());
        QVERIFY(grab.save(QDir(QDir::tempPath()).filePath(file)));
        QVERIFY(ScreenGrab::Others(grab, grab.rect(), grab.pixel(0, 0)) > grab.width());
    }

    void newTransparentFile()
    {
        DialogGrabTheme(QStringLiteral("Light"));
        MainWindowFixture::ClearUserSettings();
        MainWindowFixture::Window window;
        // Has to exist before the trigger below, which does not return until the modal dialog is
        // closed.
        MainWindowFixture::ModalAnswerer answerer([&](QWidget* modal) {
            auto* dialog = qobject_cast<KLNewFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            DialogGrabType(dialog, "m_pWidth", QStringLiteral("640"));
            DialogGrabType(dialog, "m_pHeight", QStringLiteral("480"));
            auto* content = dialog->findChild<QComboBox*>(QStringLiteral("m_pContentList"));
            QVERIFY(content);
            content->setCurrentIndex(content->findText(QStringLiteral("Transparent")));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("m_pOk")), Qt::LeftButton);
        });
        window.Entry("&File", "New file")->trigger();
        QCOMPARE(answerer.Count(), 1);
        KLDocumentInterface* document = window.Main()->GetCurrentDocument();
        QVERIFY(document);
        QCOMPARE(document->GetSize(), QSize(640, 480));
        // Reads a single pixel at the middle of the picture, (640 / 2, 480 / 2) = (320, 240);
        // alpha 0 is fully transparent.
        QCOMPARE(qAlpha(document->GetLayerQImage(1, QRect(320, 240, 1, 1)).pixel(0, 0)), 0);
    }

    void legalNoticeLinkReachesTheFileHandler()
    {
        DialogGrabTheme(QStringLiteral("Light"));
        MainWindowFixture::Window window;
        LinkRecorder recorder;
        // The button in About opens Legal Notices, where the link is clicked; these are the two
        // dialogs of the count below.
        MainWindowFixture::ModalAnswerer answerer([&](QWidget* modal) {
            if (qobject_cast<AboutDlg*>(modal))
                QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("m_pLegalNoteces")), Qt::LeftButton);
            else if (auto* notices = qobject_cast<KLLegalNoticesDlg*>(modal))
                DialogGrabClickLink(notices->findChild<QTextBrowser*>(), QStringLiteral("Libraw_COPYRIGHT.txt"));
            else
                qobject_cast<KLDialog*>(modal)->Done(0);
        });
        window.Entry("&Help", "A&bout")->trigger();
        QCOMPARE(answerer.Count(), 2);
        QCOMPARE(recorder.links.size(), 1);
        // The link must be a file URL, not a web address. Just the end of its path is compared, as
        // the folder before it depends on where the program lies.
        QVERIFY(recorder.links.first().isLocalFile());
        QVERIFY(recorder.links.first().toLocalFile().endsWith(QStringLiteral("legal/Libraw_COPYRIGHT.txt")));
    }

    void cleanupTestCase()
    {
        // The style sheet and the search paths outlast the test functions, so they are reset here.
        qApp->setStyleSheet(QString());
        QDir::setSearchPaths(QStringLiteral("theme"), {});
    }
};

VARNEX_TEST_MAIN(tst_DialogGrab)
#include "tst_dialoggrab.moc"
