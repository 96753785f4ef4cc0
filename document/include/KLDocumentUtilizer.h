#pragma once
// The application-wide thread that disposes of closed documents: it stops a
// document's blending thread in the background and then gives the document
// back to the document factory on the thread that owns the utilizer, so that
// closing a document never waits for its compositions.

#include "document_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QThread>

class KLDocumentInterface;

class DOCUMENT_EXPORT KLDocumentUtilizer : public QThread
{
    Q_OBJECT

public:
    class KLUtilizer;

    static void InitInstance();
    static KLDocumentUtilizer* Instance();
    // Stops and releases the documents still pending, then the thread.
    static void ReleaseInstance();

    // Hands a closed document over; a document already pending, or null, is
    // ignored. Called on the utilizer's owner thread.
    void Push(KLDocumentInterface* document);

signals:
    void Utilize(KLDocumentInterface* pDoc);

private slots:
    void OnUtilized(KLDocumentInterface* pDoc);

private:
    KLDocumentUtilizer();
    ~KLDocumentUtilizer() override;

    QList<KLDocumentInterface*> m_pending;
    KLUtilizer* m_worker;
    static KLDocumentUtilizer* m_pInstance;
};

// The worker that stops documents' blending threads on the utilizer's thread.
class DOCUMENT_EXPORT KLDocumentUtilizer::KLUtilizer : public QObject
{
    Q_OBJECT

public slots:
    void OnUtilize(KLDocumentInterface* pDoc);

signals:
    void Utilized(KLDocumentInterface* pDoc);
};
