#pragma once

#include <QtCore/QString>

class KLBatchDocument;
class KLBatchInputModel;
class KLBatchOutputSettings;
class KLStyle;

class KLBatchDocumentPrivate
{
public:
    explicit KLBatchDocumentPrivate(KLBatchDocument* document);

    // Sets the state to 0 and reports it, also when it already was 0.
    void ResetModificationState();

    KLBatchDocument* const q;
    QString documentName;
    QString fileName;
    QString groupFilter;
    KLBatchInputModel* inputModel;
    KLStyle* style;
    int modificationState = 0;
    KLBatchOutputSettings* outputSettings;
    // Why the last read refused its text.
    QString readError;
};
