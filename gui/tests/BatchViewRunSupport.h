#pragma once
// The batch engine as the batch view tests meet it: the batch manager starts
// the engine's stand-in server, which notes every message it receives and
// answers a batch with a fixed script (range, two log lines, the file in
// progress, done and written, a read error and an input question); pause,
// resume and cancel are answered at once, and an answer ends the run. Also a batch
// with one input file and an output folder, and helpers that answer the
// view's message boxes and questions and reach the widgets of its pages.

#include "KLBatchConflictQuestionDialog.h"
#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchManager.h"
#include "KLBatchOutputSettings.h"
#include "KLBatchView.h"
#include "KLMessageBox.h"
#include "VNApplication.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include <functional>
#include <memory>

namespace BatchViewRun
{
// Before the application object and any thread: the editor's application
// object, and the file where every stand-in server notes its messages.
inline void Setup()
{
    VarnexTest::SetApplicationFactory(
        [](int& argc, char** argv) -> QApplication* { return new VNApplication(argc, argv); });
    qputenv("VARNEX_FAKE_SERVER_LOG", QFile::encodeName(QDir::tempPath() + QStringLiteral("/batch-view-fake-server.log")));
}

inline QString FakeServerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/batchengine_fakeserver");
}

// The messages the stand-in server received ("number session-id" per line).
inline QString ServerLog()
{
    return QDir::tempPath() + QStringLiteral("/batch-view-fake-server.log");
}

inline QStringList ServerMessages()
{
    QFile file(ServerLog());
    QStringList names;
    if (!file.open(QIODevice::ReadOnly))
        return names;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    {
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        if (name != QLatin1String("start") && name != QLatin1String("21") && name != QLatin1String("Close"))
            names << name;
    }
    return names;
}

// The batch manager of one test over the stand-in server, or over a program
// that does not exist (no pipe, no session).
class Engine
{
public:
    explicit Engine(bool serverUp)
    {
        QFile::remove(ServerLog());
        KLBatchManager::SetServerProgramForTesting(
            serverUp ? FakeServerProgram() : QDir::tempPath() + QStringLiteral("/no-such-server"), 600000);
        KLBatchManager::InitInstance(QDir::tempPath());
    }
    ~Engine()
    {
        KLBatchManager::ReleaseInstance();
        KLBatchManager::SetServerProgramForTesting(QString(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static KLBatchManager::KLBatchSession* Session()
    {
        KLBatchManager* manager = KLBatchManager::Instance();
        return manager ? manager->findChild<KLBatchManager::KLBatchSession*>() : nullptr;
    }
};

// A batch of one input file with an output folder, as a saved batch (state 0).
inline KLBatchDocument* Batch(const QString& name, const QString& input, const QString& output)
{
    auto* batch = new KLBatchDocument(nullptr);
    batch->SetDocumentName(name);
    auto* node = new KLBatchInputModel::Node;
    node->data.roles.insert(Qt::DisplayRole, QFileInfo(input).fileName());
    node->data.roles.insert(KLBatchInputModel::TypeRole, 1);
    node->data.roles.insert(KLBatchInputModel::PathRole, input);
    node->data.roles.insert(KLBatchInputModel::ExistsRole, true);
    node->data.roles.insert(KLBatchInputModel::FileCountRole, 1);
    batch->GetInputModel()->InsertBranch(node, QModelIndex());
    batch->GetOutputSettings()->SetPath(output);
    batch->SetModificationState(0);
    return batch;
}

// Answers the next modal widget of type T once, on a timer.
template <class T>
class Answer
{
public:
    explicit Answer(std::function<void(T*)> answer)
        : m_timer(std::make_unique<QTimer>())
    {
        m_timer->setInterval(5);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this, answer] {
            T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            m_timer->stop();
            ++m_answered;
            answer(modal);
        });
        m_timer->start();
    }
    int Answered() const { return m_answered; }

private:
    std::unique_ptr<QTimer> m_timer;
    int m_answered = 0;
};

inline QString TextOf(QWidget* dialog)
{
    const QTextBrowser* browser = dialog->findChild<QTextBrowser*>();
    if (browser)
        return browser->toPlainText();
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(QLatin1Char('|'));
}

inline QPushButton* ButtonOf(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
    {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The widget of that name on the view's page of that name (the pages are
// found among the view's children and the application's widgets).
template <class T>
T* PageWidget(KLBatchView* view, const char* page, const char* name)
{
    for (QWidget* widget : QApplication::allWidgets())
    {
        if (widget->objectName() != QLatin1String(page))
            continue;
        if (widget->parentWidget() && widget->parentWidget() != view)
            continue;
        if (T* found = widget->template findChild<T*>(QLatin1String(name)))
            return found;
    }
    return nullptr;
}

template <class T>
T* Settings(KLBatchView* view, const char* name)
{
    QWidget* page = view->findChild<QWidget*>(QStringLiteral("BatchDocument"));
    return page ? page->template findChild<T*>(QLatin1String(name)) : PageWidget<T>(view, "BatchDocument", name);
}

template <class T>
T* Processing(KLBatchView* view, const char* name)
{
    QWidget* page = view->findChild<QWidget*>(QStringLiteral("BatchProcessinContent"));
    return page ? page->template findChild<T*>(QLatin1String(name))
                : PageWidget<T>(view, "BatchProcessinContent", name);
}

// Run Batch answered with the given button value.
inline QString RunAnswered(KLBatchView* view, int answer)
{
    QString text;
    Answer<KLMessageBox> box([&text, answer](KLMessageBox* message) {
        text = TextOf(message);
        message->Done(answer);
    });
    QMetaObject::invokeMethod(view, "OnRun");
    return text;
}

inline QStringList ConsoleLines(KLBatchView* view)
{
    QTextBrowser* console = Processing<QTextBrowser>(view, "m_pConsole");
    return console ? console->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

// The newest log of the batch logs folder, as bytes.
inline QByteArray LastLog(QString* path = nullptr)
{
    QDir folder(VNApplication::GetUserDataFolder() + QStringLiteral("/BatchProcessingLogs"));
    const QFileInfoList logs = folder.entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Time);
    if (logs.isEmpty())
        return QByteArray();
    if (path)
        *path = logs.first().absoluteFilePath();
    QFile file(logs.first().absoluteFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray LastLogLine()
{
    const QByteArray log = LastLog();
    return log.mid(log.lastIndexOf('\n') + 1);
}
} // namespace BatchViewRun
