// Message boxes: the static messages, buttons and their columns, the icon,
// text sizing and links in the text.
#include "KLMessageBox.h"
#include "WidgetkitTestTheme.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtGui/QScreen>
#include <QtGui/QTextDocument>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>

#include <functional>

// Lets the function type be stored in a QVariant and so serve as a test data column. The macro
// must stand at global scope, and the type is spelled out because the alias BoxAction is declared
// only further down.
Q_DECLARE_METATYPE(std::function<void(KLMessageBox*)>)

namespace
{
using BoxAction = std::function<void(KLMessageBox*)>;

// Runs `action` on the message box as soon as it runs modally.
void WhenBoxIsModal(const BoxAction& action)
{
    // Exec blocks its caller, so the action has to be scheduled beforehand. The timer fires inside
    // the box's own event loop and polls every 10 milliseconds until the active modal widget is a
    // KLMessageBox.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto* box = qobject_cast<KLMessageBox*>(QApplication::activeModalWidget()))
        {
            // Stopped before the action runs, since an action that processes events would
            // otherwise be started again by the next tick. The timer is released with deleteLater
            // because this code runs inside its own signal.
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    timer->start();
}

QPushButton* ButtonWithText(KLMessageBox* box, const QString& text)
{
    // Compares the full text and returns the first match, or null; a replaced button can still be
    // among the children until its deferred deletion has run.
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

QTextBrowser* TextArea(KLMessageBox* box)
{
    return box->findChild<QTextBrowser*>(QStringLiteral("KLMESSBOXTEXTLABEL"));
}

QLabel* IconLabel(KLMessageBox* box)
{
    return box->findChild<QLabel*>(QStringLiteral("KLMESSBOXICONLABEL"));
}

QGridLayout* ButtonLayout(KLMessageBox* box)
{
    // Recognises the grid by its content: the one that holds the first button found. Without a
    // button the result is null, so buttons must be added before this is called.
    QPushButton* any = box->findChild<QPushButton*>();
    for (QGridLayout* grid : box->Content()->findChildren<QGridLayout*>())
        if (any && grid->indexOf(any) >= 0)
            return grid;
    return nullptr;
}

// Records the links handed to the desktop services.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Must remain a slot taking a QUrl, because QDesktopServices calls it by its name as a string.
    void Open(const QUrl& url) { urls.append(url); }
};
} // namespace

// Exercises message boxes in two ways. Tests of the static messages and of Exec schedule an action
// with WhenBoxIsModal and then block until it ends the box; the rest build a box and inspect its
// child widgets, found by object name. Qt Test runs the slots in the order they are declared,
// which matters because the icons are shared by the whole process: whichever theme loads them
// first decides the images for later tests.
class TestKLMessageBox : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: the shared icons are still unloaded.
    void missingIconRetriedByNextBox()
    {
        WidgetkitTest::UseDejaVuSans();
        // An empty directory as the theme's search path makes the icon files impossible to find.
        QTemporaryDir empty;
        QDir::setSearchPaths(QStringLiteral("theme"), {empty.path()});
        KLResource::InitResource();
        {
            KLMessageBox box;
            box.SetIcon(KLMessageBox::WarningIcon);
            // With no image to show, the label is hidden instead of leaving an empty space.
            QVERIFY(IconLabel(&box)->isHidden());
        }
        WidgetkitTest::UseTheme(QStringLiteral("Dark"));
        KLMessageBox box;
        // The failed attempt must not have been remembered as final; this box tries again and
        // finds the file.
        box.SetIcon(KLMessageBox::WarningIcon);
        QVERIFY(!IconLabel(&box)->isHidden());
        QCOMPARE(IconLabel(&box)->pixmap(Qt::ReturnByValue).size(), QSize(48, 48));
    }

    void warningAnswers_data()
    {
        // Each row carries the code that answers the box, so the same checks run before every kind
        // of answer.
        QTest::addColumn<BoxAction>("action");
        QTest::addColumn<int>("answer");
        // Return presses the default button, which the call below sets to No.
        QTest::newRow("Return") << BoxAction([](KLMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); })
                                << int(KLMessageBox::No);
        QTest::newRow("click Yes") << BoxAction([](KLMessageBox* box) {
            QTest::mouseClick(ButtonWithText(box, QStringLiteral("Yes")), Qt::LeftButton);
        }) << int(KLMessageBox::Yes);
        // Escape picks no button at all, although the box offers Yes and No, and is reported as
        // NoButton.
        QTest::newRow("Escape") << BoxAction([](KLMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); })
                                << int(KLMessageBox::NoButton);
    }

    void warningAnswers()
    {
        QFETCH(BoxAction, action);
        QFETCH(int, answer);
        WidgetkitTest::UseTheme(QStringLiteral("Dark"));
        QList<int> fades;
        bool checked = false;
        WhenBoxIsModal([&](KLMessageBox* box) {
            // Answers the box even when a check fails, so that Exec returns.
            const auto answer = qScopeGuard([&] { action(box); });
            connect(box, &KLWidget::FadeStateChanged, box, [&fades](int state) { fades.append(state); });
            // Runs the event loop until the box has reported fade state 2; the checks below start
            // only then.
            QTRY_VERIFY(fades.contains(2));
            QVERIFY(!IconLabel(box)->isHidden());
            QCOMPARE(IconLabel(box)->pixmap(Qt::ReturnByValue).size(), QSize(48, 48));
            QPushButton* yes = ButtonWithText(box, QStringLiteral("Yes"));
            QPushButton* no = ButtonWithText(box, QStringLiteral("No"));
            // Comes before the pointers are used, as ButtonWithText gives null for a text it
            // cannot find.
            QVERIFY(yes && no);
            QVERIFY(yes->x() < no->x());
            QVERIFY(no->isDefault() && !yes->isDefault());
            QCOMPARE(box->windowTitle(), QStringLiteral("Title"));
            QVERIFY(box->findChild<QWidget*>(QStringLiteral("CLOSEBUTTON"))->isHidden());
            // A failed check inside the lambda leaves only the lambda. The flag then stays false
            // and the check after the call ends the test function as well.
            checked = true;
        });
        // Does not return until the scheduled action has answered the box, so WhenBoxIsModal has
        // to come first.
        const auto result = KLMessageBox::Warning(nullptr, QStringLiteral("Title"), QStringLiteral("Overwrite the file?"),
                                                  KLMessageBox::Yes | KLMessageBox::No, KLMessageBox::No);
        QVERIFY(checked);
        QCOMPARE(int(result), answer);
    }

    void staticMessagesShowTheirIcons_data()
    {
        // Index into the array of static functions in the test, whose order must match these rows.
        QTest::addColumn<int>("which");
        // The prefix "theme:" is six characters long; the test cuts it off with mid(6) to find the
        // same file among the built-in Dark images.
        QTest::addColumn<QString>("image");
        QTest::newRow("Critical") << 0 << "theme:criticalicon.png";
        QTest::newRow("Information") << 1 << "theme:infoicon.png";
        QTest::newRow("Question") << 2 << "theme:questionicon.png";
    }

    void staticMessagesShowTheirIcons()
    {
        QFETCH(int, which);
        QFETCH(QString, image);
        WidgetkitTest::UseTheme(QStringLiteral("Light"));
        QImage shown;
        WhenBoxIsModal([&shown](KLMessageBox* box) {
            // Copied before the box is accepted, since the static function owns the box and the
            // label does not outlive the call.
            shown = IconLabel(box)->pixmap(Qt::ReturnByValue).toImage();
            // Ends the box without pressing a button, which is why the call is expected to return
            // 1 and not the value of Ok.
            box->Accept();
        });
        using Show = KLMessageBox::StandardButton (*)(QWidget*, const QString&, const QString&,
                                                      QFlags<KLMessageBox::StandardButton>, KLMessageBox::StandardButton);
        // In the order of the data rows: 0 critical, 1 information, 2 question.
        const Show show[] = {&KLMessageBox::Critical, &KLMessageBox::Information, &KLMessageBox::Question};
        QCOMPARE(int(show[which](nullptr, QStringLiteral("t"), QStringLiteral("text"), KLMessageBox::Ok, KLMessageBox::Ok)), 1);
        // The four images are shared by the process: read once, from the theme chosen first.
        const QImage expected = QImage(QStringLiteral(":/Dark/") + image.mid(6))
                                    .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Both are brought to one pixel format first, because images in different formats do not
        // compare equal.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    }

    void buttonsTakeTheirColumns()
    {
        KLMessageBox box;
        // The order of the flags has no influence: each kind has a column of its own. OK goes to
        // column 2 and Cancel to column 14, however many buttons lie between.
        box.AddButtons(KLMessageBox::Cancel | KLMessageBox::Ok);
        QGridLayout* grid = ButtonLayout(&box);
        QVERIFY(grid);
        QCOMPARE(qobject_cast<QPushButton*>(grid->itemAtPosition(0, 2)->widget())->text(), QStringLiteral("OK"));
        QCOMPARE(qobject_cast<QPushButton*>(grid->itemAtPosition(0, 14)->widget())->text(), QStringLiteral("Cancel"));
        const QList<QPushButton*> buttons = box.findChildren<QPushButton*>();
        QCOMPARE(buttons.at(0)->text(), QStringLiteral("OK"));
        QCOMPARE(buttons.at(0)->minimumSize(), QSize(160, 32));

        // A second button of a kind replaces the first.
        QPointer<QPushButton> first = ButtonWithText(&box, QStringLiteral("OK"));
        QPushButton* second = box.AddButton(QStringLiteral("Fine"), KLMessageBox::Ok);
        QCOMPARE(grid->itemAtPosition(0, 2)->widget(), second);
        // The replaced button is deleted through the event queue, and without a running event loop
        // the deferred deletion must be delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());

        // Only buttons in the layout become the default.
        QPushButton outside;
        box.SetDefaultButton(&outside);
        QVERIFY(!outside.isDefault());
        box.SetDefaultButton(second);
        QVERIFY(second->isDefault());
        // This overload picks the button by its kind. The default moves, so the earlier default
        // button must lose the property.
        box.SetDefaultButton(KLMessageBox::Cancel);
        QVERIFY(!second->isDefault());
        QVERIFY(ButtonWithText(&box, QStringLiteral("Cancel"))->isDefault());

        const int count = box.findChildren<QPushButton*>().size();
        // The cast selects the overload that takes a button; a null button must add nothing, not
        // even an empty column entry.
        box.AddButton(static_cast<QPushButton*>(nullptr), KLMessageBox::Yes);
        QCOMPARE(box.findChildren<QPushButton*>().size(), count);
    }

    void buttonTexts()
    {
        KLMessageBox box;
        // The mask sets bits 10 to 27, eighteen in all, one for each text expected below. The
        // buttons are created from the lowest bit upwards, which fixes the order of the list.
        box.AddButtons(KLMessageBox::StandardButtons(0xFFFFC00));
        QStringList texts;
        for (QPushButton* button : box.findChildren<QPushButton*>())
            texts.append(button->text());
        QCOMPARE(texts, (QStringList{"OK", "Save", "Save all", "Open", "Yes", "Yes to all", "No", "No to all", "Abort",
                                     "Retry", "Ignore", "Close", "Cancel", "Discard", "Help", "Apply", "Reset",
                                     "Restore defaults"}));
    }

    void clickedButtonEndsWithItsValue()
    {
        KLMessageBox box;
        // The text is free; the kind given with it decides what Exec returns.
        box.AddButton(QStringLiteral("Keep"), KLMessageBox::Retry);
        WhenBoxIsModal([](KLMessageBox* b) { ButtonWithText(b, QStringLiteral("Keep"))->click(); });
        QCOMPARE(box.Exec(), int(KLMessageBox::Retry));
    }

    void iconChanges()
    {
        KLMessageBox box;
        box.SetIcon(KLMessageBox::InformationIcon);
        QVERIFY(!IconLabel(&box)->isHidden());
        const QImage before = IconLabel(&box)->pixmap(Qt::ReturnByValue).toImage();
        // The value 4 leaves the current image in place, while the null pixmap further down
        // removes it and hides the label.
        box.SetIcon(KLMessageBox::Icon(4));
        QCOMPARE(IconLabel(&box)->pixmap(Qt::ReturnByValue).toImage(), before);
        box.SetIcon(QPixmap());
        QVERIFY(IconLabel(&box)->isHidden());
    }

    void textSizing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << "Short message";
        QTest::newRow("two lines") << "First line\nsecond, longer line of the message";
        // A single unbroken run of letters, meant to exceed a third of the screen so that it has
        // to wrap.
        QTest::newRow("wider than a third") << QString(400, QLatin1Char('w'));
        QTest::newRow("very long") << QString(200, QLatin1Char('x')).append(QString(60, QLatin1Char('\n')));
    }

    void textSizing()
    {
        QFETCH(QString, text);
        KLMessageBox box;
        box.SetText(text);
        QTextBrowser* area = TextArea(&box);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Both limits come from the screen the test runs on, so the expected sizes are calculated
        // here instead of being written as constants.
        const int w3 = screen.width() / 3;
        const int h3 = screen.height() / 3;
        const QFontMetrics metrics(area->font());
        int widest = 0;
        QList<int> widths;
        // Measures the plain text line by line, as the widest line decides the width.
        for (const QString& part : area->toPlainText().split(QLatin1Char('\n')))
        {
            widths.append(metrics.horizontalAdvance(part));
            widest = qMax(widest, widths.last());
        }
        // Text that fits gets its own width plus 20 pixels of margin; anything wider is held to a
        // third of the screen.
        const int w = widest <= w3 ? widest + 20 : w3;
        // Starts at 1, which leaves room for one spare line. Each line then adds its width divided
        // by the usable width w - 20, rounded up. With w = 120, a line of 100 pixels adds (100 +
        // 99) / 100 = 1 and one of 250 adds 3. An empty line adds (0 + 99) / 100 = 0.
        int lines = 1;
        for (int width : widths)
            lines += (width + w - 21) / (w - 20);
        QCOMPARE(area->minimumWidth(), w);
        QCOMPARE(area->minimumHeight(), qMin(lines * metrics.height() + 1, h3));
        // Equal limits fix the height, so the layout can neither stretch nor squeeze the text
        // area.
        QCOMPARE(area->maximumHeight(), area->minimumHeight());
    }

    void oneLineOfOneHundredPixels()
    {
        KLMessageBox box;
        QTextBrowser* area = TextArea(&box);
        const QFontMetrics metrics(area->font());
        QString text;
        // Collects the longest row of narrow letters that still fits into 100 pixels, whatever the
        // font's exact widths are.
        while (metrics.horizontalAdvance(text + QLatin1Char('i')) <= 100)
            text += QLatin1Char('i');
        box.SetText(text);
        const int L = metrics.horizontalAdvance(text);
        QCOMPARE(area->minimumWidth(), L + 20);
        // One line of text and the spare one, plus a pixel.
        QCOMPARE(area->minimumHeight(), 2 * metrics.height() + 1);
    }


    // Shown and laid out, a text that fits a third of the screen reads as a
    // label: whole, on its measured lines, with no scroll bar; a text cut at a
    // third of the screen's height can still be scrolled to its end.
    void shownTextArea_data()
    {
        QTest::addColumn<QString>("text");
        // True where the text is taller than its area, so that a vertical scroll bar must appear.
        QTest::addColumn<bool>("cut");
        QTest::newRow("one word") << "Ok" << false;
        QTest::newRow("one line") << "Short message" << false;
        QTest::newRow("rich text") << "<b>Error</b> in the file" << false;
        QTest::newRow("quit question") << "Image \"photo.jpg\" has not been saved!" << false;
        QTest::newRow("quit question, long name")
            << "Image \"Holiday at the lake, evening 0012.jpg\" has not been saved!" << false;
        QTest::newRow("two lines") << "Batch \"Resize\" has not been saved!\nHow do you want to proceed?" << false;
        QTest::newRow("cut at a third of the screen") << QString(2000, QLatin1Char('x')) << true;
        // Blank lines add nothing to the measured height. These five lines get room for three, two
        // with text and the spare one, so the end is reached by scrolling.
        QTest::newRow("blank lines") << QStringLiteral("First\n\n\n\nlast line") << true;
    }

    void shownTextArea()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        // The theme's borderless text area leaves the least room to spare.
        WidgetkitTest::UseDejaVuSans();
        WidgetkitTest::UseTheme(QStringLiteral("Dark"));
        KLMessageBox box;
        box.SetIcon(KLMessageBox::WarningIcon);
        box.SetText(text);
        box.AddButton(QStringLiteral("Save"), KLMessageBox::Yes);
        box.AddButton(QStringLiteral("Don't save"), KLMessageBox::No);
        box.AddButton(QStringLiteral("Return back"), KLMessageBox::Cancel);
        box.show();
        // Applies the layout at once; otherwise the sizes read below could still be those from
        // before the last changes.
        box.layout()->activate();
        QTextBrowser* area = TextArea(&box);
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QCOMPARE(area->verticalScrollBar()->isVisible(), cut);
        // Compares the laid-out document with the visible part, so the result does not rest on the
        // scroll bar alone.
        QCOMPARE(area->document()->size().height() > area->viewport()->height(), cut);
        if (!cut)
            QVERIFY2(area->width() > area->height(),
                     qPrintable(QStringLiteral("%1x%2").arg(area->width()).arg(area->height())));
    }

    void linksOpenOnlyOnTheWeb()
    {
        LinkRecorder recorder;
        // Catches all four schemes, so the test opens no real program, and a file or ftp link
        // wrongly passed on would show up in the record.
        for (const char* scheme : {"http", "https", "file", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "Open");
        KLMessageBox box;
        box.SetText(QStringLiteral("<a href=\"https://example.org/help\">help</a> <a href=\"file:///tmp/a.varnx\">file</a>"));
        QTextBrowser* area = TextArea(&box);
        // Kept to prove that a click does not replace the message with the link's target.
        const QString before = area->toHtml();
        for (const char* link : {"https://example.org/help", "http://example.org/", "file:///tmp/a.varnx", "ftp://example.org/x"})
            emit area->anchorClicked(QUrl(QString::fromLatin1(link)));
        QCOMPARE(recorder.urls, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/help")),
                                             QUrl(QStringLiteral("http://example.org/"))}));
        QCOMPARE(area->toHtml(), before);
        QVERIFY(!area->openExternalLinks());
        // With this off, the text browser does not follow links by itself and leaves the decision
        // to the message box.
        QVERIFY(!area->openLinks());
        // The handlers apply to the whole process, while the recorder is a local object, so they
        // are taken back before it goes out of scope.
        for (const char* scheme : {"http", "https", "file", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
};

VARNEX_TEST_MAIN(TestKLMessageBox)
#include "tst_klmessagebox.moc"
