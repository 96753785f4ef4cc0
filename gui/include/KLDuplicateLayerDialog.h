#pragma once
// The dialog that copies the selected layer of a document, under a new name,
// opacity and blend mode, into the same document, another open document or
// a new document; and the silent copy of the layer into its own document.

#include "KLDialog.h"
#include "gui_export.h"

#include <QtCore/QList>

class KLDocumentInterface;
class KLDocumentModel;
class QItemSelectionModel;
class VNDocumentView;
namespace Ui
{
class DuplicateLayerDialog;
}

class GUI_EXPORT KLDuplicateLayerDialog : public KLDialog
{
    Q_OBJECT
public:
    // model and selection are the source's layers and their selection; the
    // layer copied is the first selected one. Neither is owned.
    KLDuplicateLayerDialog(KLDocumentModel* model, QItemSelectionModel* selection, QWidget* parent = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLDuplicateLayerDialog() override;

    // Copies the one selected layer of the view's document above itself
    // under its copy name; nothing without a view or with another count of
    // selected rows.
    static void Duplicate(VNDocumentView* view);

private slots:
    void OnAccept();
    void OnDocumentIndexChanged(int index);

private:
    // The documents of the document area's sub-windows, in the area's order.
    static QList<KLDocumentInterface*> GetDocuments();
    // The views those documents were taken from, in the same order.
    static QList<VNDocumentView*> GetDocumentViews();
    KLDocumentInterface* GetCurrentDocument();
    VNDocumentView* GetCurrentView();
    static QString AdjustDocumentName(const QString& name);
    void DuplicateToNew(unsigned int layer);
    void Setup();
    unsigned int SourceLayer() const;

    KLDocumentModel* m_pModel;
    QItemSelectionModel* m_pSelection;
    Ui::DuplicateLayerDialog* m_pForm;
    int m_previousIndex = -1;
    int m_editedNameIndex = -1;
};
