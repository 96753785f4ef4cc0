#pragma once
// How tools, dialogs and panels of every library hand documents and batches
// to the main window and learn about the open ones. The main program provides
// the one implementation; everybody reaches it through Instance().

#include "gui_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

class KLBatchDocument;
class KLDocumentArea;
class KLDocumentInterface;

class GUI_EXPORT KLDocumentManager : public QObject
{
    Q_OBJECT
public:
    // Null before the main window exists and after it is gone.
    static KLDocumentManager* Instance();
    static KLDocumentArea* GetDocumentArea();

    // Takes the batch over on success; the caller deletes a refused one.
    virtual bool AddBatchDocument(KLBatchDocument* batch, const QString& path) = 0;
    // Takes the document over on success; refuses null and documents without
    // layers, which the caller then releases through the document factory.
    virtual bool AddDocument(KLDocumentInterface* document, const QString& path, const QByteArray& format) = 0;
    virtual bool SetBatchDocumentPath(KLBatchDocument* batch, const QString& path) = 0;
    virtual bool SetDocumentPath(KLDocumentInterface* document, const QString& path, const QByteArray& format) = 0;
    // False, with the arguments untouched, for an object that is not open.
    virtual bool GetBatchDocumentPath(KLBatchDocument* batch, QString& path) = 0;
    virtual bool GetDocumentPath(KLDocumentInterface* document, QString& path, QByteArray& format) = 0;
    virtual KLDocumentInterface* GetCurrentDocument() = 0;
    virtual KLBatchDocument* GetCurrentBatchDocument() = 0;
    virtual QString MakeNewDocumentName() = 0;

signals:
    void CurrentDocumentChanged();

protected:
    // The first instance is registered; a second one is logged and left out,
    // but the area becomes the given one in both cases.
    KLDocumentManager(KLDocumentArea* area, QObject* parent);
    ~KLDocumentManager() override;

private:
    static KLDocumentManager* m_pInstance;
    static KLDocumentArea* m_pAreaInstance;
};
