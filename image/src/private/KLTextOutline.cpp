#include "KLTextOutline.h"

#include "KLPoolHandOver.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

#include <future>

namespace
{
// The one thread the outlines are built on. It ends while the application
// still runs, so that its fonts are released before Qt's own.
struct TextOutlineThread
{
    TextOutlineThread()
    {
        pool.setMaxThreadCount(1);
        qAddPostRoutine([] { Instance().pool.waitForDone(); });
    }

    static TextOutlineThread& Instance()
    {
        static TextOutlineThread thread;
        return thread;
    }

    QThreadPool pool;
};
} // namespace

QPainterPath KLTextOutline(const QFont& font, const QString& text)
{
    std::packaged_task<QPainterPath()> task([&font, &text] {
        QPainterPath path;
        path.addText(QPointF(0.0, 0.0), font, text);
        return path;
    });
    std::future<QPainterPath> outline = task.get_future();
    KLPoolHandOverRelease(&task);
    TextOutlineThread::Instance().pool.start([&task] {
        KLPoolHandOverAcquire(&task);
        task();
    });
    return outline.get();
}
