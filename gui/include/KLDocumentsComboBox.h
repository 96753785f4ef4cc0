#pragma once
// The list of open documents and batches on the main tool bar, newest first:
// per entry a name, a picture, a line of information, a check state and the
// document or batch it stands for; a "select all" box in the foot of the
// pop-up follows the entries' check states.

#include "gui_export.h"

#include "KLComboBox.h"

#include <QtGui/QImage>

class KLBatchDocument;
class KLDocumentInterface;
class QCheckBox;

class GUI_EXPORT KLDocumentsComboBox : public KLComboBox
{
    Q_OBJECT
public:
    enum Role
    {
        DocumentInfoRole = Qt::UserRole + 1,
        DocumentPointerRole = Qt::UserRole + 2,
        BatchPointerRole = Qt::UserRole + 3
    };

    explicit KLDocumentsComboBox(QWidget* parent = nullptr);

    void SetDocumentName(int index, const QString& name);
    void SetDocumentInfo(int index, const QString& info);
    void SetThumbnail(int index, const QImage& image);
    void SetDocumentPointer(int index, KLDocumentInterface* document);
    void SetBatchPointer(int index, KLBatchDocument* batch);
    void SetChecked(int index, bool checked);

    QString GetDocumentName(int index) const;
    QString GetDocumentInfo(int index) const;
    QImage GetThumbnail(int index) const;
    KLDocumentInterface* GetDocumentPointer(int index) const;
    KLBatchDocument* GetBatchPointer(int index) const;
    bool IsChecked(int index) const;

    int IndexOf(KLDocumentInterface* document) const;
    int IndexOf(KLBatchDocument* batch) const;

public slots:
    void OnCheckChanged(int state);
    void OnDataChanged(int first, int last);
    void OnItemRemoves(int index);

private:
    // Writes one entry's data without updating the "select all" box.
    void SetQuietly(int index, const QVariant& value, int role);
    void* PointerAt(int index, int role) const;
    int IndexOfPointer(const void* pointer, int role) const;
    QCheckBox* SelectAllBox() const;
};
