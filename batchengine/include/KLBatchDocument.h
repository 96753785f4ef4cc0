#pragma once

#include "batchengine_export.h"

#include <QtCore/QModelIndex>
#include <QtCore/QObject>
#include <QtCore/QString>

class KLBatchDocumentPrivate;
class KLBatchInputModel;
class KLBatchOutputSettings;
class KLStyle;

// One batch: the input tree, the style and the output settings, with its XML
// form. The same text is a batch file's content and what a batch run hands to
// the batch server.
class BATCHENGINE_EXPORT KLBatchDocument : public QObject
{
    Q_OBJECT

public:
    explicit KLBatchDocument(QObject* parent);
    ~KLBatchDocument() override;

    QString Serialize() const;
    // Replaces the inputs, style and output settings from the text; false (and
    // nothing changed) when the text is not a batch document.
    bool Deserialize(const QString& text) const;
    // Why the last Deserialize refused its text, as the end of a sentence
    // ("its text declares entities, which no batch does."); empty after a
    // text that was read.
    QString GetReadError() const;

    QString GetDocumentName() const;
    void SetDocumentName(const QString& name);
    QString GetFileName() const;
    void SetFileName(const QString& fileName);
    QString GetGroupFilter() const;
    void SetGroupFilter(const QString& filter);
    KLBatchInputModel* GetInputModel() const;
    KLBatchOutputSettings* GetOutputSettings() const;
    KLStyle* GetStyle() const;
    void SetStyle(const KLStyle& style);
    int ModificationState() const;
    void SetModificationState(int state);

signals:
    void DocumentNameChanged(QString name);
    void ModificationStateChanged(int state);

private slots:
    void IncrementModificationState();
    void OnInputDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnInputRowsRemoved(const QModelIndex& parent, int first, int last);
    void OnInputRowsInserted(const QModelIndex& parent, int first, int last);

private:
    friend class KLBatchDocumentPrivate;
    KLBatchDocumentPrivate* const d;
};
