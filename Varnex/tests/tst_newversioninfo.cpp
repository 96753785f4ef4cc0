/*
 * Tests the new-version dialog through its widgets: the HTML note it builds from a version, a
 * download link and an optional notes link, and the way it ends. Tests that need a running dialog
 * go through NewVersionExec, which queues the user's action before the modal loop starts and hands
 * back the code Exec returns: 0 for Close or Escape, 1 for the reminder, 2 for a clicked link.
 * After that, GetDownloadLink tells which link was clicked and is empty for the other endings. The
 * remaining tests read the dialog without showing it.
 */
#include "KLNewVersionInfo.h"

#include <QtCore/QSet>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtCore/QTimer>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

namespace
{
// The "&" matters: it has to survive the trip through the note's HTML, since linkClick expects the
// very same string back.
const QString NewVersionDownload = QStringLiteral("https://www.varnexlabs.invalid/download?v=2.5&os=win");
const QString NewVersionNotes = QStringLiteral("https://www.varnexlabs.invalid/whatsnew");

QTextBrowser* NewVersionNote(KLNewVersionInfo& dialog)
{
    return dialog.findChild<QTextBrowser*>();
}

// Found by its caption, as the dialog holds other push buttons too, such as Close. Gives null when
// no caption matches, so a changed caption shows up here first.
QPushButton* NewVersionRemind(KLNewVersionInfo& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
    {
        if (button->text() == QStringLiteral("Remind me later"))
            return button;
    }
    return nullptr;
}

// Clicks the link whose caption is the text, as the user would.
void NewVersionClickLink(KLNewVersionInfo& dialog, const QString& caption)
{
    QTextBrowser* note = NewVersionNote(dialog);
    QTextCursor cursor = note->document()->find(caption);
    QVERIFY(!cursor.isNull());
    // The find leaves the whole caption selected. Moving to one character past its start drops the
    // selection and puts the cursor between the first two letters, inside the link rather than on
    // its edge.
    cursor.setPosition(cursor.selectionStart() + 1);
    const QPoint point = note->cursorRect(cursor).center();
    // cursorRect answers in viewport coordinates, so the click goes to the viewport and not to the
    // browser itself.
    QTest::mouseClick(note->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

// Runs the dialog and does the action once its loop runs.
int NewVersionExec(KLNewVersionInfo& dialog, const std::function<void()>& action)
{
    // Must be queued before Exec, which blocks until the dialog ends. With the dialog as context,
    // the timer dies with it and the captured reference is not used afterwards.
    QTimer::singleShot(0, &dialog, [&dialog, action]() {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        action();
    });
    return dialog.Exec();
}
} // namespace

class tst_newversioninfo : public QObject
{
    Q_OBJECT
private slots:
    void note_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<int>("paragraphs");
        // Two paragraphs are the version line and the download link; a notes link adds a third.
        QTest::newRow("without release notes") << QString() << 2;
        QTest::newRow("with release notes") << NewVersionNotes << 3;
    }

    void note()
    {
        QFETCH(QString, notes);
        QFETCH(int, paragraphs);

        KLNewVersionInfo dialog;
        dialog.SetVersionInfo(QStringLiteral("2.5.0"), NewVersionDownload, notes);
        const QString html = NewVersionNote(dialog)->toHtml();
        QCOMPARE(html.count(QStringLiteral("align=\"center\"")), paragraphs);
        // Every paragraph but the version line holds one link: 2 - 1 = 1 without notes, 3 - 1 = 2
        // with them.
        QCOMPARE(html.count(QStringLiteral("<a href=")), paragraphs - 1);
        QVERIFY(!html.contains(QStringLiteral("[Note text]")));
        const QString text = NewVersionNote(dialog)->toPlainText();
        QVERIFY(text.contains(QStringLiteral("New version is available (2.5.0).")));
        QVERIFY(text.contains(QStringLiteral("Download now")));
        QCOMPARE(text.contains(QStringLiteral("What's new")), !notes.isEmpty());
        // Setting the version info alone leaves this empty; it takes a click to fill it.
        QCOMPARE(dialog.GetDownloadLink(), QString());
    }

    void pixelSizesOnly()
    {
        // The browser writes its own default font back in points when asked
        // for its HTML, so the sizes are read from the text itself: every run
        // of text is sized in pixels, none in points.
        KLNewVersionInfo dialog;
        dialog.SetVersionInfo(QStringLiteral("2.5.0"), NewVersionDownload, NewVersionNotes);
        QSet<int> pixelSizes;
        for (QTextBlock block = NewVersionNote(dialog)->document()->begin(); block.isValid(); block = block.next())
        {
            for (auto it = block.begin(); !it.atEnd(); ++it)
            {
                const QTextCharFormat format = it.fragment().charFormat();
                QVERIFY2(!format.hasProperty(QTextFormat::FontPointSize), qPrintable(it.fragment().text()));
                QVERIFY2(format.hasProperty(QTextFormat::FontPixelSize), qPrintable(it.fragment().text()));
                pixelSizes.insert(format.intProperty(QTextFormat::FontPixelSize));
            }
        }
        // Comparing the whole set also fails for an empty note, which the loop above would pass
        // without a check.
        QCOMPARE(pixelSizes, QSet<int>{12});
    }

    void serviceTextsShownAsText()
    {
        KLNewVersionInfo dialog;
        // The version carries tags and the link a quote that would end its href attribute. Both
        // have to be escaped: unescaped, the tags would vanish from the plain text and leave a
        // bold 2.5.
        dialog.SetVersionInfo(QStringLiteral("<b>2.5</b>"), QStringLiteral("https://a.invalid/?x=\"><script>"), QString());
        const QString text = NewVersionNote(dialog)->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("New version is available (<b>2.5</b>).")), qPrintable(text));
        QVERIFY(!NewVersionNote(dialog)->toHtml().contains(QStringLiteral("<script>")));
    }

    void linkClick_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("link");
        QTest::newRow("download") << "Download now" << NewVersionDownload;
        QTest::newRow("what's new") << "What's new" << NewVersionNotes;
    }

    void linkClick()
    {
        QFETCH(QString, caption);
        QFETCH(QString, link);

        KLNewVersionInfo dialog;
        dialog.SetVersionInfo(QStringLiteral("2.5.0"), NewVersionDownload, NewVersionNotes);
        // Both links end the dialog with 2, so only GetDownloadLink tells them apart.
        QCOMPARE(NewVersionExec(dialog, [&]() { NewVersionClickLink(dialog, caption); }), 2);
        QCOMPARE(dialog.GetDownloadLink(), link);
        // With openLinks off the browser follows no link itself and its note stays in place; the
        // click is left to the dialog to handle.
        QVERIFY(!NewVersionNote(dialog)->openLinks());
        QVERIFY(!NewVersionNote(dialog)->openExternalLinks());
    }

    void endings_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("result");
        QTest::newRow("Close") << "close" << 0;
        QTest::newRow("Escape") << "escape" << 0;
        QTest::newRow("Remind me later") << "remind" << 1;
    }

    void endings()
    {
        QFETCH(QString, ending);
        QFETCH(int, result);

        KLNewVersionInfo dialog;
        // Both links are set here, so the empty result checked at the end shows that these endings
        // pick neither of them.
        dialog.SetVersionInfo(QStringLiteral("2.5.0"), NewVersionDownload, NewVersionNotes);
        QCOMPARE(NewVersionExec(dialog,
                                [&]() {
                                    if (ending == QLatin1String("close"))
                                        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close), Qt::LeftButton);
                                    else if (ending == QLatin1String("escape"))
                                        QTest::keyClick(&dialog, Qt::Key_Escape);
                                    else
                                        QTest::mouseClick(NewVersionRemind(dialog), Qt::LeftButton);
                                }),
                 result);
        QCOMPARE(dialog.GetDownloadLink(), QString());
    }

    void remindButton()
    {
        KLNewVersionInfo dialog;
        QVERIFY(NewVersionRemind(dialog));
        QCOMPARE(NewVersionRemind(dialog)->width() > 0, true);
        QVERIFY(!NewVersionRemind(dialog)->isHidden());
        dialog.SetRemindButtonVisible(false);
        QVERIFY(!NewVersionRemind(dialog)->isHidden());
        dialog.SetRemindButtonVisible(true);
        QVERIFY(NewVersionRemind(dialog)->isHidden());
    }

    void form()
    {
        KLNewVersionInfo dialog;
        QCOMPARE(dialog.Content()->size(), QSize(350, 150));
        QCOMPARE(dialog.Content()->windowTitle(), QStringLiteral("Check for update"));
        // Equal minimum and maximum pin the width to 120, whatever the layout or the caption asks
        // for.
        QCOMPARE(NewVersionRemind(dialog)->minimumWidth(), 120);
        QCOMPARE(NewVersionRemind(dialog)->maximumWidth(), 120);
        QCOMPARE(NewVersionNote(dialog)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(NewVersionNote(dialog)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // An exact match, so any further standard button fails it.
        QCOMPARE(dialog.findChild<QDialogButtonBox*>()->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Close));
    }
};

VARNEX_TEST_MAIN(tst_newversioninfo)
#include "tst_newversioninfo.moc"
