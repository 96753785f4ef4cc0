/*
 * Keeps one factory for the whole process behind a mutex and picks the processor of each read: the
 * factory's when one is set, else the LibRaw one.
 */
#include "VNImageFilesRAWReaderHook.h"

#include "VNImageFilesRAWReadProcessor.h"

#include <QtCore/QMutex>

namespace VNImageFilesRAWReaderHook
{
namespace
{
QMutex& RawHookLock()
{
    static QMutex lock;
    return lock;
}

Factory& RawHookFactory()
{
    static Factory factory;
    return factory;
}
} // namespace

void SetProcessorFactory(const Factory& factory)
{
    QMutexLocker locker(&RawHookLock());
    RawHookFactory() = factory;
}

std::unique_ptr<VNRAWProcessor> MakeProcessor(const QString& fileName, QObject* owner)
{
    Factory factory;
    {
        // Copied under the lock but called after it is released, so a factory may itself call
        // SetProcessorFactory without a deadlock.
        QMutexLocker locker(&RawHookLock());
        factory = RawHookFactory();
    }
    if (factory)
        return factory(fileName, owner);
    return std::unique_ptr<VNRAWProcessor>(new VNImageFilesRAWReadProcessor(fileName, owner));
}
} // namespace VNImageFilesRAWReaderHook
