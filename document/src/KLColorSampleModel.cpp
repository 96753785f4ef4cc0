/*
 * Holds colour sample points as items, with position, radius, display format, cached colour and a
 * stale flag in item roles. A change of the document's composition only marks samples stale and
 * announces them; the colour is computed when GetColor next reads it. Bind must have supplied a
 * document before colours can be read. The getters come in pairs, one throwing std::out_of_range
 * for a bad row and one returning false.
 */
#include "KLColorSampleModel.h"

#include "KLColorInfoHelper.h"
#include "KLDocumentInterface.h"

#include <stdexcept>

KLColorSampleModel::KLColorSampleModel(QObject* parent)
    : QStandardItemModel(parent)
{
}

void KLColorSampleModel::Bind(KLDocumentInterface* document)
{
    // Binding the same document again would connect its style signal a second time.
    if (document == m_document)
        return;
    // Drops every connection from the old document to this model, whichever composition signal was
    // being followed.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_styled = false;
    if (!document)
        return;
    connect(document, &KLDocumentInterface::StyleStateChanged, this, &KLColorSampleModel::OnStyleStateChanged);
    FollowComposition(document->GetStyleState());
}

// Listens to either the styled or the plain composition signal. Both are disconnected first, so
// repeated calls never leave two connections. Needs a non-null m_document, which Bind ensures
// before calling.
void KLColorSampleModel::FollowComposition(bool styled)
{
    m_styled = styled;
    disconnect(m_document, &KLDocumentInterface::CompositionChanged, this, &KLColorSampleModel::OnCompositionChanged);
    disconnect(m_document, &KLDocumentInterface::StyledCompositionChanged, this,
               &KLColorSampleModel::OnCompositionChanged);
    if (styled)
        connect(m_document, &KLDocumentInterface::StyledCompositionChanged, this,
                &KLColorSampleModel::OnCompositionChanged);
    else
        connect(m_document, &KLDocumentInterface::CompositionChanged, this, &KLColorSampleModel::OnCompositionChanged);
}

void KLColorSampleModel::OnStyleStateChanged(bool styled)
{
    if (styled == m_styled)
        return;
    FollowComposition(styled);
    // The displayed composition has been swapped as a whole, so all samples go stale; the slot
    // ignores the rectangle, and an empty one will do.
    OnCompositionChanged(QRect());
}

// Each fresh sample becomes stale and is announced once; stale ones wait
// until their colour is read again.
void KLColorSampleModel::OnCompositionChanged(QRect)
{
    for (int row = 0; row < rowCount(); ++row)
    {
        QStandardItem* sample = Sample(row);
        if (!sample || sample->data(SampleStaleRole).toBool())
            continue;
        sample->setData(true, SampleStaleRole);
        emit SampleColorChanged(row);
    }
}

// Gives null for a row out of range and also for a row that has no item, so callers test the
// pointer and not the row.
QStandardItem* KLColorSampleModel::Sample(int row) const
{
    return row >= 0 && row < rowCount() ? item(row, 0) : nullptr;
}

// The message names the public getter that was called, as the exception is thrown from here for
// all of them.
QStandardItem* KLColorSampleModel::SampleOrThrow(int row, const char* message) const
{
    QStandardItem* sample = Sample(row);
    if (!sample)
        throw std::out_of_range(message);
    return sample;
}

QPoint KLColorSampleModel::GetPoint(int row) const
{
    return SampleOrThrow(row, "KLColorSampleModel::GetPoint(int index)")->data(SamplePointRole).toPoint();
}

// Leaves the output argument untouched when the row does not exist, as do the other getters that
// return bool.
bool KLColorSampleModel::GetPoint(int row, QPoint& point) const
{
    const QStandardItem* sample = Sample(row);
    if (sample)
        point = sample->data(SamplePointRole).toPoint();
    return sample != nullptr;
}

int KLColorSampleModel::GetSampleRadius(int row) const
{
    return SampleOrThrow(row, "KLColorSampleModel::GetSampleRadius(int index)")->data(SampleRadiusRole).toInt();
}

bool KLColorSampleModel::GetSampleRadius(int row, int& radius) const
{
    const QStandardItem* sample = Sample(row);
    if (sample)
        radius = sample->data(SampleRadiusRole).toInt();
    return sample != nullptr;
}

KLColorSampleModel::SampleFormat KLColorSampleModel::GetDisplayFormat(int row) const
{
    return SampleFormat(
        SampleOrThrow(row, "KLColorSampleModel::GetDisplayFormat(int index)")->data(Qt::DisplayRole).toInt());
}

bool KLColorSampleModel::GetDisplayFormat(int row, SampleFormat& format) const
{
    const QStandardItem* sample = Sample(row);
    if (sample)
        format = SampleFormat(sample->data(Qt::DisplayRole).toInt());
    return sample != nullptr;
}

// Samples the layer with index 0 only if the flag is set, then clears the flag, which lets
// OnCompositionChanged announce this sample again. Several composition changes between two reads
// thus cost one computation and one signal. Callers check m_document beforehand.
QColor KLColorSampleModel::FreshColor(QStandardItem* sample) const
{
    if (sample->data(SampleStaleRole).toBool())
    {
        const QColor colour = KLColorInfoHelper::AverageColor(m_document, 0, sample->data(SamplePointRole).toPoint(),
                                                              sample->data(SampleRadiusRole).toInt());
        sample->setData(colour, SampleColorRole);
        sample->setData(false, SampleStaleRole);
    }
    return sample->data(SampleColorRole).value<QColor>();
}

QColor KLColorSampleModel::GetColor(int row) const
{
    static const char* const message = "KLColorSampleModel::GetColor(int index)";
    QStandardItem* sample = SampleOrThrow(row, message);
    // A missing document is reported like a bad row, with the same exception and message.
    if (!m_document)
        throw std::out_of_range(message);
    return FreshColor(sample);
}

bool KLColorSampleModel::GetColor(int row, QColor& colour) const
{
    QStandardItem* sample = Sample(row);
    if (!sample || !m_document)
        return false;
    colour = FreshColor(sample);
    return true;
}

void KLColorSampleModel::InsertPoint(int row, const QPoint& point, const QColor& colour)
{
    // The model would refuse a row past the end and lose the item.
    if (row < 0 || row > rowCount())
        return;
    // The sample starts stale with radius 0, a single pixel, so the given colour is replaced on
    // the first GetColor. The model takes ownership of the item in insertRow; a row equal to
    // rowCount() appends.
    auto* sample = new QStandardItem;
    sample->setData(point, SamplePointRole);
    sample->setData(colour, SampleColorRole);
    sample->setData(0, SampleRadiusRole);
    sample->setData(true, SampleStaleRole);
    sample->setData(int(SampleRGB), Qt::DisplayRole);
    insertRow(row, sample);
    emit SampleInserted(row);
}

bool KLColorSampleModel::SetPoint(int row, const QPoint& point)
{
    QStandardItem* sample = Sample(row);
    if (!sample)
        return false;
    // An unchanged position counts as success but keeps the cached colour and sends no signal.
    if (sample->data(SamplePointRole).toPoint() == point)
        return true;
    sample->setData(point, SamplePointRole);
    sample->setData(true, SampleStaleRole);
    emit SamplePosChanged(row);
    return true;
}

bool KLColorSampleModel::SetSampleRadius(int row, int radius)
{
    QStandardItem* sample = Sample(row);
    if (sample)
        sample->setData(radius, SampleRadiusRole);
    return sample != nullptr;
}

// The format is kept as an int in the display role, and GetDisplayFormat casts it back.
bool KLColorSampleModel::SetDisplayFormat(int row, SampleFormat format)
{
    QStandardItem* sample = Sample(row);
    if (sample)
        sample->setData(int(format), Qt::DisplayRole);
    return sample != nullptr;
}

void KLColorSampleModel::RemovePoint(int row)
{
    removeRow(row);
    emit SampleRemoved(row);
}
