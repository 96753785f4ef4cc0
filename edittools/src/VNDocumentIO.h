#pragma once
// The document input/output tool: every opening of a file runs through its
// open callback, which the image file manager calls for each path of a
// request, and every saving through its save callback; exporting, printing
// and the batch input come with it.

#include "KLMessageBox.h"
#include "VNGeneralTool.h"

#include <QtCore/QRect>

class QAction;
class QImage;
class QPaintDevice;
class QPrinter;
class QToolButton;
class KLBatchInputModel;
class QWidget;
class VNCMSTransform;
class VNDocumentView;
class VNImageFileManager;

class VNDocumentIO : public VNGeneralTool
{
    Q_OBJECT
public:
    // Makes the printer, kept for the tool's life so that the page chosen once
    // stays for later prints and previews.
    VNDocumentIO();
    // Deletes the open, save and export buttons, the export action and the
    // printer, and takes the open and the save callback back from the image
    // file manager when Initialize registered them.
    ~VNDocumentIO() override;

    // The File menu's entries and the tool bar buttons; registers the open and
    // the save callback with the image file manager, when there is one; they
    // stay registered for the tool's life.
    void Initialize() override;
    // Open is offered unless the followed document is locked; save as, export,
    // print and page preview only for an unlocked followed document, save only
    // when that document also has unsaved changes.
    void UpdateState() override;
    // Re-evaluates the save entry only.
    void OnDocumentStateChanged(int state) override;

    // The image file manager's open callback; context is the tool. Refuses a
    // call from another thread than the tool's with a log line. A null flag
    // is replaced by a local one. A path that names nothing, or something
    // other than a regular file, is refused with a message before any reader
    // sees it.
    static bool OpenCallback(const QString& path, bool* proceed, void* context);
    // Reads the file into a new document and hands it to the document
    // manager; true when the manager took it. Out of memory and a document
    // without pixels clear *proceed, which stops the rest of the request.
    bool OpenFile(const QString& path, bool* proceed);

    // The image file manager's save callback; context is the tool. Refuses a
    // call from another thread with a log line; true when the document was saved.
    static bool SaveCallback(KLDocumentInterface* document, void* context);
    // Writes the document to its stored path; without a path, or without a
    // writer for its suffix, asks for a name as SaveDocumentAs does. A failed
    // write leaves the document modified and its stored path as it was.
    bool SaveDocument(KLDocumentInterface* document);
    // Writes the document under a name the user chooses; on success the name,
    // the stored path, the last used suffix and the folder the file dialogs
    // start in follow the new file. When nothing could be written under the
    // name (no writer for its suffix, a failed write) the user is told why and
    // asked for another name; false once the user cancels.
    bool SaveDocumentAs(KLDocumentInterface* document);
    // The view of the first document sub-window of the document area that
    // shows the document; null when none does or there is no area.
    VNDocumentView* FindDocumentView(KLDocumentInterface* document) const;

    // Asks for the name to save under, starting in the current path's folder,
    // else in the folder of the last file opened or saved, offering the
    // proposed name under the filter entry, which then holds the entry the
    // user chose; empty when cancelled.
    QString GetSaveAsFileName(const QString& currentPath, const QString& proposed, QString& filter);
    // The entry of the writable formats' filter that holds the suffix, or the
    // last used suffix when the suffix is empty or not writable; empty when
    // no entry holds it.
    static QString GetSelectedSaveFilter(const QString& suffix);
    // Asks for the export name among the formats of the export format's group;
    // empty when cancelled or when no group writes that format.
    QString GetExportFileName();
    // Completes a name typed without suffix from the selected filter's first
    // pattern and asks before an existing file of that name is replaced; No
    // clears the name. Yes when nothing was asked.
    static KLMessageBox::StandardButton ConfirmReplace(QString& fileName, const QString& selectedFilter,
                                                       QWidget* parent);

    // Converts the pixels of the image inside the rectangle in place; the
    // image becomes ARGB32 when it is of another format.
    static bool ApplyColorTransform(QImage& image, const QRect& rect, const VNCMSTransform& transform);
    // A copy of the document's composite in the working RGB profile.
    static QImage PrepareComposite(KLDocumentInterface* document);
    // Draws the image as large as the device's page allows, keeping its
    // proportions, at the page's top-left corner.
    static void DrawFitted(QPaintDevice* device, const QImage& image);

    // The batch input: the add-file and add-folder actions offered on a
    // batch's input list and the handlers of drops on that list and of
    // updates of one of its entries, registered with the batch manager when
    // there is one. Initialize runs it right after making the open entry.
    void InitializeBatchInput();
    // The input model of the document manager's current batch; null without
    // one, logged when there is no document manager.
    static KLBatchInputModel* GetBatchInputModel();
    // Let the user choose image files (never the native format) or one
    // folder, starting in the last batch input folder; empty when cancelled.
    static QStringList SelectBatchFiles();
    static QStringList SelectBatchFolder();
    // Bodies in VNDocumentIOBatch.cpp.
    class DragAndDropHandler;
    class UpdateHandler;

public slots:
    // Lets the user choose files of the readable formats and opens them;
    // without a readable format no dialog is shown.
    void OnOpen();
    void OnSave();
    void OnSaveAs();
    // Writes a copy in the export format, size and file-size limit of the
    // main tool bar; the document itself does not change.
    void OnExport();
    void OnPrint();
    void OnPrintPreview();
    // Scan the chosen files or folder into the current batch's input list.
    void OnAddBatchFile();
    void OnAddBatchFolder();
    // Draws the previewed composite; nothing once the preview has closed.
    void OnPreviewPaint(QPrinter* printer);

private:
    Q_DISABLE_COPY(VNDocumentIO)
    // The followed document and its view, null when the followed sub-window holds none.
    KLDocumentInterface* GetFollowedDocument() const;
    VNDocumentView* GetFollowedView() const;
    // Creates a File menu entry at the position, with its text (also the tool
    // tip), shortcut and icon; null when the menu or the position is missing.
    QAction* CreateFileAction(int position, const QString& text, const QKeySequence& shortcut, const QString& icon,
                              void (VNDocumentIO::*slot)());
    void UpdateSaveState(KLDocumentInterface* document);

    // The menu owns these actions.
    QAction* m_openAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_previewAction = nullptr;
    // Only in the export container, which does not own it.
    QAction* m_exportAction = nullptr;
    // Once in the tool bar the buttons are its children, and the bar may go first.
    QPointer<QToolButton> m_openButton;
    QPointer<QToolButton> m_saveButton;
    QPointer<QToolButton> m_exportButton;
    QPrinter* m_printer = nullptr;
    // The composite shown while the page preview runs; null otherwise.
    QImage* m_previewImage = nullptr;
    // Children of the tool.
    QAction* m_addFileAction = nullptr;
    QAction* m_addFolderAction = nullptr;
    // The image file manager that Initialize gave the tool's callbacks, while it lives.
    QPointer<VNImageFileManager> m_callbackFiles;
};
