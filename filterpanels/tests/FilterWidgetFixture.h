#pragma once
// Support for the filter settings widget tests: the tile store for one test, a
// shorter progress time-out while a test runs, a widget whose computation
// waits at a gate (and stops when told to, as the real ones do, or throws when
// asked), and the closing of the modal progress dialog when it turns up.

#include "KLFilterWidget.h"
#include "KLOperationProgressDlg.h"
#include "KLTileManager.h"
#include "KLOperationWidgetTiming.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QAtomicInt>
#include <QtCore/QFutureWatcher>
#include <QtCore/QMutex>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSemaphore>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <stdexcept>

class FilterWidgetFixture
{
public:
    explicit FilterWidgetFixture(int progressTimeout = 2000)
    {
        KLTileManager::InitInstance(true);
        KLOperationWidgetTiming::SetProgressTimeout(progressTimeout);
    }
    ~FilterWidgetFixture()
    {
        KLOperationWidgetTiming::SetProgressTimeout(-1);
        KLTileManager::ReleaseInstance();
    }
    FilterWidgetFixture(const FilterWidgetFixture&) = delete;
    FilterWidgetFixture& operator=(const FilterWidgetFixture&) = delete;

    static KLFilterWidget::Image Filled(int width, int height, quint32 word)
    {
        KLFilterWidget::Image image{unsigned(width), unsigned(height)};
        image.Fill(KLRGBA32i(word));
        return image;
    }

    static quint32 PixelAt(const KLFilterWidget::Image& image, int x, int y)
    {
        quint32 word = 0;
        image.GetRow(quint32(y), quint32(x), reinterpret_cast<KLRGBA32i*>(&word), sizeof(word));
        return word;
    }
};

// Each computation fills the source with the marker it was started with, once
// the gate lets it through; told to stop, it returns at once. With throwing
// set when it starts, it throws once through the gate instead.
class GateFilterWidget : public KLFilterWidget
{
public:
    explicit GateFilterWidget(bool dialog)
        : KLFilterWidget(dialog)
    {
        GetUIContent()->setWindowTitle(QStringLiteral("Gate"));
    }
    ~GateFilterWidget() override
    {
        gate.release(1000);
    }

    void Reset() override
    {
        QMutexLocker locker(&mutex);
        ++resets;
    }

    void StartWatching(QFutureWatcher<Image>* watcher) override
    {
        const quint32 value = marker;
        const bool fail = throwing;
        Image source = SourceImage();
        {
            QMutexLocker locker(&mutex);
            ++starts;
        }
        watcher->setFuture(QtConcurrent::run([this, source, value, fail]() mutable {
            while (!gate.tryAcquire(1, 5))
            {
                QReadLocker locker(&GetDataGuard());
                if (GetNewData())
                    return source;
            }
            if (fail)
                throw std::runtime_error("gate computation failed");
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

    // Emits the change signal as a control would.
    void Edit() { emit DataChanged(); }

    QSemaphore gate;
    quint32 marker = 1;
    bool throwing = false;

private:
    QMutex mutex;
    int starts = 0;
    int resets = 0;
};

// Watches for the modal progress dialog; when it shows, keeps its label and
// either rejects it or lets the gate open so that the computation ends it.
class FilterProgressCloser : public QObject
{
public:
    enum Action
    {
        RejectIt,
        OpenGate
    };

    FilterProgressCloser(Action action, GateFilterWidget* widget)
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
    GateFilterWidget* m_widget;
    QTimer m_timer;
    QObject* m_last = nullptr;
};
