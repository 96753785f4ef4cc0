#pragma once
// The application-wide access point of the document area: the one object the
// main window creates, through which dialogs and tools of other libraries
// reach the main window and the documents open in the document area, and
// which names document copies. The static access points answer null or an
// empty list until that object exists.

#include "gui_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class KLDocumentInterface;
class KeloAppKeyHook;
class QMainWindow;
class VNDocumentView;

class GUI_EXPORT KLMdiArea : public QObject
{
    Q_OBJECT
public:
    // The main window becomes the parent. A second object is refused: the
    // constructor logs and throws an int of value 0.
    explicit KLMdiArea(QMainWindow* window);
    ~KLMdiArea() override;

    static KLMdiArea* instance();
    // The main window of the instance, null when there is none.
    static QMainWindow* MainWindow();
    // The documents of the document area's document sub-windows, in the
    // area's order; batches contribute nothing.
    static QList<KLDocumentInterface*> Documents();
    // "<base>_copy<n>[.<suffix>]", n one above the highest copy number found.
    static QString MakeDefaultCopyName(KLDocumentInterface* document);
    // A view of the document without parent, for whoever places or deletes it.
    static VNDocumentView* DocumentOpen(KLDocumentInterface* document);
    static QList<VNDocumentView*> Views();
    static VNDocumentView* GetViewAt(KLDocumentInterface* document);

signals:
    void RegisterDocumentView(VNDocumentView* view);

public slots:
    void OnViewDestroyed(VNDocumentView* view);

private:
    QList<VNDocumentView*> m_views;
    KeloAppKeyHook* m_keyHook = nullptr;
    QMainWindow* m_mainWindow;

    static KLMdiArea* m_pInstance;
};
