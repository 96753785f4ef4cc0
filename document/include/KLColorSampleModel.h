#pragma once
// The colour sample points of one document. Once bound to its document the
// model follows the composition that the document shows (the styled one while
// the style is on) and marks the cached colours stale when it changes.

#include "document_export.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QColor>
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

    // How the colour sampler shows a sample; any int is kept as it is.
    enum SampleFormat : int
    {
        SampleRGB = 0,
        SampleCMYK = 1
    };

    explicit KLColorSampleModel(QObject* parent = nullptr);

    // Queries by row: the value forms throw std::out_of_range for a row
    // without a sample; the out-parameter forms answer false.
    QPoint GetPoint(int row) const;
    bool GetPoint(int row, QPoint& point) const;
    int GetSampleRadius(int row) const;
    bool GetSampleRadius(int row, int& radius) const;
    SampleFormat GetDisplayFormat(int row) const;
    bool GetDisplayFormat(int row, SampleFormat& format) const;
    // The average of the composite around the sample, computed again only
    // after a move or a composite change; fails for a row without a sample
    // and while no document is bound.
    QColor GetColor(int row) const;
    bool GetColor(int row, QColor& colour) const;

    // A new stale sample at row (appended at the row count) with radius 0
    // and display format 0; colour is only a placeholder. A row outside
    // 0..row count inserts nothing.
    void InsertPoint(int row, const QPoint& point, const QColor& colour);
    // False without a sample at row; a new point marks the sample stale.
    bool SetPoint(int row, const QPoint& point);
    bool SetSampleRadius(int row, int radius);
    bool SetDisplayFormat(int row, SampleFormat format);
    // SampleRemoved is emitted even when there was no such row.
    void RemovePoint(int row);

signals:
    void SampleInserted(int row);
    void SampleRemoved(int row);
    void SamplePosChanged(int row);
    void SampleColorChanged(int row);

private slots:
    void OnCompositionChanged(QRect rect);
    void OnStyleStateChanged(bool styled);

private:
    friend class KLDocumentFactory;

    // Attaches the model to its document (null: to none); binding the same
    // document again does nothing.
    void Bind(KLDocumentInterface* document);
    void FollowComposition(bool styled);
    // The sample's item, or null.
    QStandardItem* Sample(int row) const;
    // The item of row, or throws std::out_of_range with message.
    QStandardItem* SampleOrThrow(int row, const char* message) const;
    // The sample's colour, averaged again when it is stale.
    QColor FreshColor(QStandardItem* sample) const;

    KLDocumentInterface* m_document = nullptr;
    bool m_styled = false;
};
