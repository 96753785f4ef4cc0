#pragma once
// The read-only file information of a document: title, author, description,
// copyright, dates, format and application on one tab, the camera data on the
// other, picked out of the document's EXIF list.

#include "gui_export.h"

#include "KLDialog.h"

class KLDocumentInterface;
class KLFileInfoDialogPrivate;

class GUI_EXPORT KLFileInfoDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLFileInfoDialog(QWidget* parent = nullptr);
    ~KLFileInfoDialog() override;

    // Fills the form from the document (never null). The placeholders of the
    // focal length, exposure and resolution lines are consumed by the first
    // call.
    void Load(const KLDocumentInterface* doc);
    // Does nothing: the dialog changes no document.
    void Save(KLDocumentInterface* doc);

private:
    KLFileInfoDialogPrivate* d;
};
