// The child process of the move tool's fatal path: a worker error during
// floating content shows its box and then ends the program abnormally. It
// only runs when the shell test starts it; on its own it is skipped.

#include "KLMessageBox.h"
#include "MoveToolTestSupport.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QTextBrowser>

#include <cstdio>

class tst_MoveToolFatal : public QObject
{
    Q_OBJECT
private slots:
    void workerError();
};

void tst_MoveToolFatal::workerError()
{
    if (!qEnvironmentVariableIsSet("MOVETOOL_FATAL_CHILD"))
        QSKIP("runs as the child of the shell test");
    MoveToolTest::Bench bench;
    bench.Select(QRect(8, 6, 12, 10));
    bench.Drag(QPointF(12.5, 9.5), QPointF(14.5, 9.5));
    QCOMPARE(bench.Workers().size(), 1);
    CopyPasteThread* worker = bench.Workers().first();
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        auto* box = qobject_cast<KLMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        QString text;
        for (QLabel* label : box->findChildren<QLabel*>())
        {
            if (label->text().size() > text.size())
                text = label->text();
        }
        for (QTextBrowser* browser : box->findChildren<QTextBrowser*>())
        {
            if (browser->toPlainText().size() > text.size())
                text = browser->toPlainText();
        }
        std::fprintf(stderr, "box %s|%s\n", qPrintable(box->windowTitle()), qPrintable(text));
        std::fflush(stderr);
        box->Done(KLMessageBox::Close);
    });
    answer.start(5);
    QMetaObject::invokeMethod(worker, [worker] { emit worker->UnexpectedError(worker); }, Qt::QueuedConnection);
    QTest::qWait(3000);
    std::fprintf(stderr, "after the error\n");
}

VARNEX_TEST_MAIN(tst_MoveToolFatal)
#include "tst_movetoolfatal.moc"
