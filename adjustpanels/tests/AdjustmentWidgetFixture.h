#pragma once
// Support for the settings widget tests: the tile store for one test, a
// shorter progress time-out while a test runs, a widget whose computation
// waits at a gate (and stops when told to, as the real ones do), and the
// closing of the modal progress dialog when it turns up.

#include "KLAdjustmentWidget.h"
#include "KLOperationProgressDlg.h"
#include "KLTileManager.h"
#include "private/KLAdjustmentWidgetTiming.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFutureWatcher>
#include <QtCore/QMutex>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSemaphore>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

class AdjustmentWidgetFixture
{
public:
    explicit AdjustmentWidgetFixture(int progressTimeout = 2000)
    {
        KLTileManager::InitInstance(true);
        KLAdjustmentWidgetTiming::SetProgressTimeout(progressTimeout);
    }
    ~AdjustmentWidgetFixture()
    {
        KLAdjustmentWidgetTiming::SetProgressTimeout(-1);
        KLTileManager::ReleaseInstance();
    }
    AdjustmentWidgetFixture(const AdjustmentWidgetFixture&) = delete;
    AdjustmentWidgetFixture& operator=(const AdjustmentWidgetFixture&) = delete;

    static KLAdjustmentWidget::Image Filled(int width, int height, quint32 word)
    {
        KLAdjustmentWidget::Image image{unsigned(width), unsigned(height)};
        image.Fill(KLRGBA32i(word));
        return image;
    }

    static quint32 PixelAt(const KLAdjustmentWidget::Image& image, int x, int y)
    {
        quint32 word = 0;
        image.GetRow(quint32(y), quint32(x), reinterpret_cast<KLRGBA32i*>(&word), sizeof(word));
        return word;
    }
};

// Each computation fills the source with the marker it was started with, once
// the gate lets it through; told to stop, it returns at once.
class GateWidget : public KLAdjustmentWidget
{
public:
    explicit GateWidget(bool dialog)
        : KLAdjustmentWidget(dialog)
    {
        GetUIContent()->setWindowTitle(QStringLiteral("Gate"));
    }
    ~GateWidget() override
    {
        gate.release(1000);
    }

    void Reset() override
    {
        QMutexLocker locker(&mutex);
        ++resets;
    }

    void StartJobWatching(QFutureWatcher<Image>* watcher) override
    {
        const quint32 value = marker;
        Image source = SourceImage();
        {
            QMutexLocker locker(&mutex);
            ++starts;
        }
        watcher->setFuture(QtConcurrent::run([this, source, value]() mutable {
            while (!gate.tryAcquire(1, 5))
            {
                QReadLocker locker(&GetDataGuard());
                if (GetNewData())
                    return source;
            }
            source.Fill(KLRGBA32i(value));
            return source;
        }));
    }

    int Starts()
    {
        QMutexLocker locker(&mutex);
        return starts;
    }

    int Resets()
    {
        QMutexLocker locker(&mutex);
        return resets;
    }

    QSemaphore gate;
    quint32 marker = 1;

private:
    QMutex mutex;
    int starts = 0;
    int resets = 0;
};

// Watches for the modal progress dialog; when it shows, keeps its label and
// either rejects it or lets the gate open so that the computation ends it.
class ProgressDialogCloser : public QObject
{
public:
    enum Action
    {
        RejectIt,
        OpenGate
    };

    ProgressDialogCloser(Action action, GateWidget* widget)
        : m_action(action)
        , m_widget(widget)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
        m_timer.start(10);
    }

    QString label;
    int seen = 0;

private:
    void Look()
    {
        auto* dialog = qobject_cast<KLOperationProgressDlg*>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_last)
            return;
        m_last = dialog;
        ++seen;
        label = dialog->GetProgressLabel();
        if (m_action == RejectIt)
            dialog->Reject();
        else
            m_widget->gate.release();
    }

    Action m_action;
    GateWidget* m_widget;
    QTimer m_timer;
    QObject* m_last = nullptr;
};
