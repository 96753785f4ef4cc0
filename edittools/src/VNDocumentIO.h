#pragma once
// The document input/output tool: every opening of a file runs through its
// open callback, which the image file manager calls for each path of a
// request; saving, exporting, printing and the batch input come with it.

#include "VNGeneralTool.h"

class QAction;
class QToolButton;

class VNDocumentIO : public VNGeneralTool
{
    Q_OBJECT
public:
    VNDocumentIO();
    // Deletes the open button.
    ~VNDocumentIO() override;

    // The File menu's open entry and its tool bar button; registers the open
    // callback with the image file manager, when there is one; it stays
    // registered for the tool's life.
    void Initialize() override;
    // Open is offered unless the followed document is locked.
    void UpdateState() override;

    // The image file manager's open callback; context is the tool. Refuses a
    // call from another thread than the tool's with a log line. A null flag
    // is replaced by a local one.
    static bool OpenCallback(const QString& path, bool* proceed, void* context);
    // Reads the file into a new document and hands it to the document
    // manager; true when the manager took it. Out of memory and a document
    // without pixels clear *proceed, which stops the rest of the request.
    bool OpenFile(const QString& path, bool* proceed);

public slots:
    // Lets the user choose files of the readable formats and opens them;
    // without a readable format no dialog is shown.
    void OnOpen();

private:
    Q_DISABLE_COPY(VNDocumentIO)
    // The followed document, null when the followed sub-window holds none.
    KLDocumentInterface* GetFollowedDocument() const;

    // The menu owns the action.
    QAction* m_openAction = nullptr;
    // Once in the tool bar the button is its child, and the bar may go first.
    QPointer<QToolButton> m_openButton;
};
