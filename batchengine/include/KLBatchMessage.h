#pragma once

#include "batchengine_export.h"

#include <QtCore/QString>

// The vocabulary of the batch pipe: message numbers with their frame names and
// the error codes of a failed file with their texts.
class BATCHENGINE_EXPORT KLBatchMessage
{
public:
    enum Message : int
    {
        StartSession = 0,
        EndSession = 1,
        PauseSession = 2,
        ResumeSession = 3,
        CancelSession = 4,
        ProcessSession = 5,
        SessionFinished = 6,
        SessionProgress = 7,
        SessionFileInProgress = 8,
        SessionFileProcessed = 9,
        SessionLog = 10,
        SessionProgressRange = 11,
        SessionPaused = 12,
        SessionResumed = 13,
        SessionCancelled = 14,
        SessionError = 15,
        InputQuestion = 16,
        OutputQuestion = 17,
        ProcessingQuestion = 18,
        NamingQuestion = 19,
        WriteToFormatQuestion = 20,
        CloseServer = 21,
        NoMessage = 1000
    };

    enum Error : int
    {
        NoError = 0,
        UnsupportedInputFormat = 1,
        ReadFileError = 2,
        UnsupportedOutputFormat = 3,
        WriteOutputFormatError = 4,
        EmptyBatchDocument = 5,
        ReadOutputSettingsError = 6,
        NoAdjustmentManager = 7,
        NoAdjustment = 8,
        ApplyAdjustmentError = 9,
        ImageTooLarge = 10,
        FileNameExists = 11
    };

    static QString Name(Message message);
    // The message of a decimal name "0" to "21"; NoMessage for any other text.
    static Message FromName(const QString& name);
    static QString ErrorDescription(Error error);

    // The line (with its line feed) that the server program writes on its
    // standard output each time it has started listening on the pipe, so
    // that the editor which started it connects at once.
    static const char* const ServerListening;
};
