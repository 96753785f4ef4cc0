#pragma once
// The application's document manager: tools, panels and plug-ins reach the
// open documents through it; every request is answered by the main window,
// and without one every answer is "nothing".

#include "KLDocumentManager.h"

class MainWindow;

class KLApplicationDocumentManager : public KLDocumentManager
{
    Q_OBJECT
public:
    // The main window becomes the parent; its current-document signal is
    // relayed.
    KLApplicationDocumentManager(KLDocumentArea* area, QObject* mainWindow);
    ~KLApplicationDocumentManager() override;

    bool AddBatchDocument(KLBatchDocument* batch, const QString& path) override;
    bool AddDocument(KLDocumentInterface* document, const QString& path, const QByteArray& readerSettings) override;
    bool SetBatchDocumentPath(KLBatchDocument* batch, const QString& path) override;
    bool SetDocumentPath(KLDocumentInterface* document, const QString& path, const QByteArray& readerSettings) override;
    bool GetBatchDocumentPath(KLBatchDocument* batch, QString& path) override;
    bool GetDocumentPath(KLDocumentInterface* document, QString& path, QByteArray& readerSettings) override;
    KLDocumentInterface* GetCurrentDocument() override;
    KLBatchDocument* GetCurrentBatchDocument() override;
    QString MakeNewDocumentName() override;

private:
    MainWindow* Window() const;

    QObject* m_pMainWindow;
};
