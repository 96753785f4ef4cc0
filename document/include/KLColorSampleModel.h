#pragma once
// The colour sample points of one document. Once bound to its document the
// model follows the composition that the document shows (the styled one while
// the style is on) and marks the cached colours stale when it changes.

#include "document_export.h"

#include <QtCore/QRect>
#include <QtGui/QStandardItemModel>

class KLDocumentFactory;
class KLDocumentInterface;

class DOCUMENT_EXPORT KLColorSampleModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Roles
    {
        SamplePointRole = Qt::UserRole + 1,
        SampleColorRole,
        SampleRadiusRole,
        SampleStaleRole
    };

    explicit KLColorSampleModel(QObject* parent = nullptr);

private slots:
    void OnCompositionChanged(QRect rect);
    void OnStyleStateChanged(bool styled);

private:
    friend class KLDocumentFactory;

    // Attaches the model to its document; binding the same document again
    // does nothing.
    void Bind(KLDocumentInterface* document);
    void FollowComposition(bool styled);

    KLDocumentInterface* m_document = nullptr;
    bool m_styled = false;
};
