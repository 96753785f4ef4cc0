/*
 * Runs the about, license, legal notices and info dialogs as real modal windows and checks their
 * texts, their result codes and the link they hand back. A test builds a dialog, looks up its
 * widgets by object name or type, and passes an action to AboutRun, which queues it and then
 * blocks in Exec until the action ends the dialog. The returned code, and GetLink where the dialog
 * has one, are then compared with the expected values. The distributor strings are loaded once
 * before the first dialog is built, and the start-up check box test works on a stored user
 * setting.
 */
#include "AboutDlg.h"
#include "KLDistributor.h"
#include "KLInfoDlg.h"
#include "KLLegalNoticesDlg.h"
#include "KLLicenseDlg.h"
#include "VNApplication.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QTextDocument>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

namespace
{
// Runs the dialog; the action runs once it is shown.
int AboutRun(KLDialog& dialog, const std::function<void()>& action)
{
    // The timer is started before Exec because Exec blocks: the zero delay shot fires from the
    // dialog's own event loop. The lambda keeps its own copy of the action, and the dialog as
    // context drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, action]() {
        if (QTest::qWaitForWindowExposed(&dialog))
            action();
    });
    return dialog.Exec();
}

QPushButton* AboutButton(QWidget& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

// Point sizes left in the assembled text; the body's own style is the
// browser's default font, which the browser writes back in points.
bool AboutHasPointSizes(const QString& html)
{
    // The inner search finds the body tag and the outer one its closing bracket, so the tag's own
    // style is skipped. A size in <body style="font-size:9pt"> is ignored, while one in a later
    // span counts.
    const int body = html.indexOf(QLatin1Char('>'), html.indexOf(QStringLiteral("<body")));
    return html.mid(body).contains(QRegularExpression(QStringLiteral("font-size:\\s*[0-9.]+pt")));
}

// Clicks the link shown with the text.
void AboutClickLink(QTextBrowser* browser, const QString& text)
{
    QTextCursor cursor = browser->document()->find(text);
    QVERIFY(!cursor.isNull());
    // One character past the start puts the cursor inside the link instead of on its left edge,
    // and also drops the selection that find made.
    cursor.setPosition(cursor.selectionStart() + 1);
    // Scrolling has to come before cursorRect, which gives viewport coordinates for the current
    // scroll position.
    browser->ensureCursorVisible();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, browser->cursorRect(cursor).center());
}
} // namespace

class tst_aboutdialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LoadDistributorStrings(); }

    void about_data()
    {
        // The action is "escape", "close" or else the object name of the button to click.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("Close") << "m_pClose" << 0;
        QTest::newRow("Escape") << "escape" << 0;
        QTest::newRow("window close") << "close" << 0;
        QTest::newRow("License Agreement") << "m_pLicense" << 11;
        QTest::newRow("Legal Notices") << "m_pLegalNoteces" << 12;
    }

    void about()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        AboutDlg dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About Varnex"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_pVersion"))->text(), QStringLiteral("2.4.1"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_pBuildNumber"))->text(), QStringLiteral("7427"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("label_7"))->text(), QStringLiteral("\u00a9 VarnexLabs"));
        QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("m_pWarning"))->text().isEmpty());
        // Equal minimum and maximum sizes mean that the user can't resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        // Capturing by reference works since AboutRun returns after the dialog has ended, while
        // these locals are still alive.
        const int code = AboutRun(dialog, [&]() {
            if (action == QLatin1String("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (action == QLatin1String("close"))
                dialog.close();
            else
                QTest::mouseClick(AboutButton(dialog, action.toLatin1().constData()), Qt::LeftButton);
        });
        QCOMPARE(code, result);
        QVERIFY(!dialog.isVisible());
    }

    void license()
    {
        KLLicenseDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("License Agreement"));
        QTextBrowser* browser = dialog.findChild<QTextBrowser*>();
        QVERIFY(!AboutHasPointSizes(browser->toHtml()));
        // The bracketed marker must not be left in the text the user reads.
        QVERIFY(!browser->toPlainText().contains(QStringLiteral("[Note text]")));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("9. ")));
        QCOMPARE(AboutRun(dialog, [&]() { QTest::mouseClick(AboutButton(dialog, "m_pClose"), Qt::LeftButton); }), 0);
    }

    void legalClose()
    {
        KLLegalNoticesDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Legal Notices"));
        QTextBrowser* browser = dialog.findChild<QTextBrowser*>();
        QVERIFY(!AboutHasPointSizes(browser->toHtml()));
        const QString text = browser->toPlainText();
        // The file name doubles as the failure message, so a failing run tells which notice is
        // absent.
        for (const char* file : {"Libraw_COPYRIGHT.txt", "LittleCMS_COPYRIGHT.txt", "FreeSoftwareFoundation_LGPL.txt"})
            QVERIFY2(text.contains(QLatin1String(file)), file);
        QCOMPARE(AboutRun(dialog, [&]() { QTest::mouseClick(AboutButton(dialog, "m_pClose"), Qt::LeftButton); }), 0);
        QCOMPARE(dialog.GetLink(), QString());
    }

    void legalLink()
    {
        KLLegalNoticesDlg dialog;
        QTextBrowser* browser = dialog.findChild<QTextBrowser*>();
        // The visible text is the bare file name, but GetLink returns the target with its folder:
        // "legal/Libraw_COPYRIGHT.txt".
        QCOMPARE(AboutRun(dialog, [&]() { AboutClickLink(browser, QStringLiteral("Libraw_COPYRIGHT.txt")); }), 1);
        QCOMPARE(dialog.GetLink(), QStringLiteral("legal/Libraw_COPYRIGHT.txt"));
    }

    void infoLinks_data()
    {
        // Upper and lower case both work for preferences and mailto, but manual is matched
        // exactly: "manual" gives 5, while "Manual" falls to 7 like a web address.
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("code");
        QTest::newRow("PREFERENCES") << "PREFERENCES" << 1;
        QTest::newRow("preferences") << "preferences" << 1;
        QTest::newRow("mailto") << "mailto:support@varnexlabs.invalid" << 2;
        QTest::newRow("MAILTO") << "MAILTO:SUPPORT@VARNEXLABS.INVALID" << 2;
        QTest::newRow("manual") << "manual" << 5;
        QTest::newRow("Manual") << "Manual" << 7;
        QTest::newRow("web") << "https://www.varnexlabs.invalid/help" << 7;
    }

    void infoLinks()
    {
        QFETCH(QString, link);
        QFETCH(int, code);
        KLInfoDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Varnex Info"));
        QTextBrowser* browser = dialog.findChild<QTextBrowser*>();
        // The signal is emitted directly, so a row can use a link that the dialog's text doesn't
        // contain.
        const int result = AboutRun(dialog, [&]() { emit browser->anchorClicked(QUrl(link)); });
        QCOMPARE(result, code);
        // The expected text also goes through QUrl because QUrl normalises it; the scheme "MAILTO"
        // comes back in lower case.
        QCOMPARE(dialog.GetLink(), QUrl(link).toString());
    }

    void infoText()
    {
        KLInfoDlg dialog;
        QTextBrowser* browser = dialog.findChild<QTextBrowser*>();
        const QString html = browser->toHtml();
        QVERIFY(!AboutHasPointSizes(html));
        QVERIFY(html.contains(QStringLiteral("href=\"mailto:support@varnexlabs.invalid\"")));
        QVERIFY(html.contains(QStringLiteral("href=\"preferences\"")));
        QVERIFY(html.contains(QStringLiteral("href=\"manual\"")));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("Thank you for using Varnex! ")));
        QCOMPARE(AboutRun(dialog, [&]() { QTest::mouseClick(AboutButton(dialog, "m_pClose"), Qt::LeftButton); }), 0);
        QCOMPARE(dialog.GetLink(), QString());
    }

    // A missing value counts as true; the box's state is stored whether it
    // shows or not.
    void infoShowOnStart()
    {
        // An invalid QVariant stands for the missing value.
        VNApplication::SetUserValue(QStringLiteral("InfoDlg/ShowOnStartup"), QVariant());
        QVERIFY(KLInfoDlg::IsShowOnStartup());
        KLInfoDlg dialog;
        auto* box = dialog.findChild<QCheckBox*>();
        // isVisibleTo answers for a dialog that hasn't been shown yet, where isVisible would be
        // false in either case.
        QCOMPARE(box->isVisibleTo(&dialog), GetDistributorValue(4).toInt() != 0);
        dialog.LoadShowOnStartup();
        QVERIFY(box->isChecked());
        box->setChecked(false);
        dialog.SaveShowOnStartup();
        QVERIFY(!KLInfoDlg::IsShowOnStartup());
        box->setHidden(true);
        box->setChecked(true);
        dialog.SaveShowOnStartup();
        QVERIFY(KLInfoDlg::IsShowOnStartup());
        KLInfoDlg second;
        // Unchecking first makes the last check meaningful: the tick can then come only from
        // LoadShowOnStartup reading the true stored above.
        second.findChild<QCheckBox*>()->setChecked(false);
        second.LoadShowOnStartup();
        QVERIFY(second.findChild<QCheckBox*>()->isChecked());
    }
};

VARNEX_TEST_MAIN(tst_aboutdialogs)
#include "tst_aboutdialogs.moc"
