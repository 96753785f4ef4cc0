/*
 * Keeps what is needed to build an adjustment layer again: the adjustment's ID and its parameter
 * bytes, on top of the common fields of NewLayerData. Setters create the record through Record,
 * while getters return empty values when there is none. In the stored form the two own fields come
 * first and the common part last.
 */
#include "NewLayerData.h"

#include "IReader.h"
#include "IWriter.h"

struct NewAdjustmentLayerData::Values
{
    QString adjustmentID;
    QByteArray params;
};

NewAdjustmentLayerData::NewAdjustmentLayerData() = default;

NewAdjustmentLayerData::~NewAdjustmentLayerData() = default;

NewAdjustmentLayerData::Values& NewAdjustmentLayerData::Record()
{
    if (!m_own)
        m_own = std::make_unique<Values>();
    return *m_own;
}

void NewAdjustmentLayerData::SetAdjustmentID(const QString& value) { Record().adjustmentID = value; }
QString NewAdjustmentLayerData::GetAdjustmentID() const { return m_own ? m_own->adjustmentID : QString(); }
void NewAdjustmentLayerData::SetParams(const QByteArray& value) { Record().params = value; }
QByteArray NewAdjustmentLayerData::GetParams() const { return m_own ? m_own->params : QByteArray(); }

bool NewAdjustmentLayerData::Serialize(IWriter* writer)
{
    if (!writer || !m_own)
        return false;
    const Values& values = *m_own;
    bool written = writer->WriteString(values.adjustmentID);
    // The write stands left of &&, so it still runs after an earlier field has failed; only the
    // result remembers the failure.
    written = writer->WriteByteArray(values.params) && written;
    return SerializeCommon(*writer) && written;
}

bool NewAdjustmentLayerData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // A failed read leaves this record in place with the fields read so far.
    Values& values = Record();
    return reader->ReadString(values.adjustmentID) &&
           reader->ReadByteArray(values.params) &&
           DeserializeCommon(*reader);
}

void NewAdjustmentLayerData::ReleaseSerializeData()
{
    // Drops the own record and then the common one; Serialize returns false until a setter of this
    // class or Deserialize makes a new own record.
    m_own.reset();
    NewLayerData::ReleaseSerializeData();
}

unsigned int NewAdjustmentLayerData::GetDataType() const
{
    return DataType;
}
