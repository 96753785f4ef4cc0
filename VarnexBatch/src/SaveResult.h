#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

// The result of one file task: the written file (or the failing effect), the
// error code of KLBatchMessage::Error, the action (1 the file is skipped, 2 the
// run stops or asks), the file's input record, and a warning for the client's
// log about a file that was processed all the same (empty when none).
struct SaveResult
{
    QString output;
    int errorCode = 0;
    int action = 0;
    QString inputPath;
    QString outputFolder;
    QString inputUID;
    QString warning;
};

Q_DECLARE_METATYPE(SaveResult)
