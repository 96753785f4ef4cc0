#pragma once
// The batch view as its run tests meet it: the batch engine's stand-in server
// behind the batch manager, which notes each message it receives; the run
// started from the view with its question answered; the processing page's
// widgets; the session the view runs; the batch log of the run.

#include "BatchViewFilesSupport.h"
#include "KLBatchConflictQuestionDialog.h"
#include "KLBatchManager.h"
#include "KLBatchMessage.h"
#include "KLPipeSession.h"
#include "MessageBoxAnswerer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include <memory>

namespace BatchViewRun
{
using Session = KLBatchManager::KLBatchSession;

// The stand-in server behind the batch manager, for as long as this object
// lives. Listening, it answers Pause, Resume and Cancel, plays a short run on
// Process (a file done, a read error, an input question) and finishes the run
// on any answer; not listening, the pipe never comes up.
class FakeServer
{
public:
    explicit FakeServer(bool listening)
    {
        // No pool task reads the environment while it changes.
        QThreadPool::globalInstance()->waitForDone();
        m_log = QDir::temp().filePath(QStringLiteral("batchview-fake.log"));
        m_stop = QDir::temp().filePath(QStringLiteral("batchview-fake.stop"));
        QFile::remove(m_log);
        QFile::remove(m_stop);
        qputenv("VARNEX_FAKE_SERVER_LOG", QFile::encodeName(m_log));
        qputenv("VARNEX_FAKE_SERVER_STOP", QFile::encodeName(m_stop));
        qputenv("VARNEX_FAKE_SERVER_MODE", listening ? "" : "idle");
        KLBatchManager::SetServerProgramForTesting(QStringLiteral(BATCH_FAKE_SERVER), 20);
        KLBatchManager::InitInstance(VNApplication::GetUserDataFolder());
    }
    ~FakeServer()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile stop(m_stop);
        stop.open(QIODevice::WriteOnly);
        KLBatchManager::ReleaseInstance();
    }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    static bool PipeUp()
    {
        KLBatchManager* manager = KLBatchManager::Instance();
        KLPipeSession* pipe = manager ? manager->findChild<KLPipeSession*>() : nullptr;
        return pipe && pipe->IsConnected();
    }

    // The numbers of the messages received since the last call, once the
    // given number of sessions has ended (sessions deleted later end here):
    // the end of a session is the last message the manager sends for it, and
    // every message goes over the one pipe in order.
    QString Messages(int sessions)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList numbers;
        const QString end = QString::number(KLBatchMessage::EndSession);
        QTest::qWaitFor(
            [this, &numbers, &end, sessions]() {
                numbers = Received();
                return numbers.count(end) >= sessions;
            }, VARNEX_TRY_TIMEOUT_MS);
        m_seen += numbers.size();
        return numbers.join(QLatin1Char(' '));
    }

private:
    QStringList Received() const
    {
        QFile file(m_log);
        QStringList numbers;
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return numbers;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        {
            const QString number = line.section(QLatin1Char(' '), 0, 0);
            // The server's own start and the close message are no session's.
            if (number != QLatin1String("start") && number != QLatin1String("Close")
                && number != QString::number(KLBatchMessage::CloseServer))
                numbers << number;
        }
        return numbers.mid(m_seen);
    }

    QString m_log;
    QString m_stop;
    int m_seen = 0;
};

// The widget of that name on the processing page.
template <class T>
T* Processing(KLBatchView* view, const char* name)
{
    return BatchViewFiles::OnPage<T>(view, "BatchProcessinContent", name);
}

inline bool ProcessingShown(KLBatchView* view)
{
    QWidget* page = view->findChild<QWidget*>(QStringLiteral("BatchProcessinContent"));
    return page && page->isVisible();
}

inline QString Console(KLBatchView* view)
{
    return Processing<QTextBrowser>(view, "m_pConsole")->toPlainText();
}

// The session the view runs, when there is one.
inline Session* RunningSession()
{
    KLBatchManager* manager = KLBatchManager::Instance();
    return manager ? manager->findChild<Session*>() : nullptr;
}

// Run Batch clicked and its confirmation answered; the boxes shown, as
// "title|text", go to boxes.
inline void ClickRun(KLBatchView* view, QList<int> answers, QStringList* boxes = nullptr)
{
    MessageBoxAnswerer answerer(std::move(answers), false);
    BatchViewFiles::Settings<QPushButton>(view, "m_pRunBatch")->click();
    if (boxes)
        *boxes = answerer.boxes;
}

// A saved batch of one input, run from a shown view and confirmed.
inline void StartRun(KLBatchView* view, const QString& name, const QString& output)
{
    view->SetDocument(BatchViewFiles::Batch(name, QStringLiteral("/in/a.png"), output));
    view->show();
    ClickRun(view, {KLMessageBox::Yes});
}

// Pause clicked on a view whose run just started: the stand-in server's short
// run comes in before its answer to the pause, so the question that ends it
// is dropped; false when the pause was not answered or a question was shown.
inline bool PauseAfterServerRun(KLBatchView* view);

// Answers the next batch question with a button of that caption, or closes
// it with an empty caption; title and text of the question are kept.
class QuestionAnswer
{
public:
    QuestionAnswer(const QString& caption, bool remember, std::function<void()> whileOpen = {})
        : m_answer([this, caption, remember, whileOpen](KLBatchConflictQuestionDialog* dialog) {
            title = dialog->windowTitle();
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (label->objectName() == QLatin1String("m_pText"))
                    text = label->text();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                captions << button->text();
            dialog->findChild<QCheckBox*>(QStringLiteral("m_pApplyToAll"))->setChecked(remember);
            if (whileOpen)
                whileOpen();
            QPushButton* chosen = nullptr;
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == caption)
                    chosen = button;
            if (chosen)
                chosen->click();
            else
                dialog->close();
        })
    {
    }
    int Answered() const { return m_answer.Answered(); }

    QString title;
    QString text;
    QStringList captions;

private:
    BatchDialogTest::ModalAnswer<KLBatchConflictQuestionDialog> m_answer;
};

inline bool PauseAfterServerRun(KLBatchView* view)
{
    Session* session = RunningSession();
    if (!session)
        return false;
    QSignalSpy paused(session, &Session::Paused);
    QuestionAnswer dropped(QStringLiteral("Skip"), false);
    Processing<QPushButton>(view, "m_pPause")->click();
    return paused.wait(10000) && dropped.Answered() == 0;
}

// The newest batch log of the user data folder, as bytes.
inline QByteArray NewestLog(QString* name = nullptr)
{
    QDir folder(VNApplication::GetUserDataFolder() + QStringLiteral("/BatchProcessingLogs"));
    const QFileInfoList logs = folder.entryInfoList(QDir::Files, QDir::Time);
    if (logs.isEmpty())
        return QByteArray();
    if (name)
        *name = logs.first().fileName();
    QFile file(logs.first().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString LastLine(const QByteArray& log)
{
    return QString::fromLatin1(log.mid(log.lastIndexOf('\n') + 1));
}

inline void RemoveLogs()
{
    QDir(VNApplication::GetUserDataFolder() + QStringLiteral("/BatchProcessingLogs")).removeRecursively();
}
} // namespace BatchViewRun
