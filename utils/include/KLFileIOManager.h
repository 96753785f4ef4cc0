#pragma once

#include "utils_export.h"

#include <QtCore/QThread>

class KLManagedFile;

// The one background thread through which managed files are read and written,
// in chunks of at most 64 KB from two queues: the above-normal queue is served
// 99 times for every chunk of the normal queue while both have work.
class UTILS_EXPORT KLFileIOManager : public QThread
{
    Q_OBJECT
public:
    enum Priority
    {
        AboveNormal = 0,
        Normal = 1
    };

    static void InitInstance();
    // Block until the whole transfer is done; return the bytes moved (short on
    // end of file or device error, -1 when the first chunk fails).
    static qint64 Read(KLManagedFile* file, qint64 offset, char* data, qint64 size, Priority priority);
    static qint64 Write(KLManagedFile* file, qint64 offset, const char* data, qint64 size, Priority priority);
    // Last call into this class: stops the thread and deletes the instance.
    static void Stop();
    static QString GetTemporaryPath();

    // (private part: queues, locks and the dispatch loop)
};
