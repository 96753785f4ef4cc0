#pragma once
// What benchmarks of the editor's tools on documents share: the editor's tool
// managers for a scene's life, the GUI thread's processor time, waiting until
// a document is composed and every result delivered, and the program around
// one scene made once for all runs.

#include "BenchSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "VNMenuManager.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <ctime>

// The tool group, tool bar, tool widget and menu managers a tool registers
// with when it is built.
struct BenchToolManagers
{
    BenchToolManagers()
    {
        VNToolGroupManager::InitInstance();
        VNToolBarManager::InitInstance();
        VNToolWidgetManager::InitInstance();
        VNMenuManager::InitInstance();
    }
    ~BenchToolManagers()
    {
        VNMenuManager::ReleaseInstance();
        VNToolWidgetManager::ReleaseInstance();
        VNToolBarManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }
    BenchToolManagers(const BenchToolManagers&) = delete;
    BenchToolManagers& operator=(const BenchToolManagers&) = delete;
};

// Processor time of the calling thread in milliseconds: what the GUI thread
// itself spends, whatever other threads do meanwhile.
inline double BenchThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The longest time the GUI thread spent in one of the calls timed through it:
// what a user would feel as the longest stall of a gesture.
class BenchStallClock
{
public:
    template <class Step>
    void Time(Step step)
    {
        const double ms = BenchTimeMs(step);
        if (ms > longest)
            longest = ms;
    }
    double longest = 0.0;
};

// Until no composition or pool job runs and every result and paint has been
// delivered, twice in a row; each delivery round is timed by stalls when given.
inline void BenchSettle(KLDocumentInterface* document, BenchStallClock* stalls = nullptr)
{
    const auto deliver = [stalls](auto step) {
        if (stalls)
            stalls->Time(step);
        else
            step();
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    int quiet = 0;
    while (quiet < 2)
    {
        while (document->IsInBlending())
        {
            QThread::usleep(200);
            deliver([] { QCoreApplication::processEvents(); });
        }
        pool->waitForDone();
        deliver([] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        });
        quiet = pool->activeThreadCount() == 0 && !document->IsInBlending() ? quiet + 1 : 0;
    }
}

// An offscreen Application, the tile store and the document factory, one
// Scene made for all runs and published through shared while they run.
template <class Application, class Scene>
int RunSceneBenchmarks(int argc, char** argv, Scene*& shared)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    BenchTileStore tiles;
    KLDocumentFactory::InitInstance();
    {
        Scene scene;
        shared = &scene;
        RunBenchmarks(argc, argv);
        shared = nullptr;
    }
    KLDocumentFactory::ReleaseInstance();
    return 0;
}
