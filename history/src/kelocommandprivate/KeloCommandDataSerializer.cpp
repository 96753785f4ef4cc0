#include "KeloCommandDataSerializer.h"

#include "KeloSerializerWorkObject.h"

#include <QtCore/QDir>

KeloCommandDataSerializer::KeloCommandDataSerializer(QObject* parent)
    : QObject(parent)
    , m_work(new WorkObject(this))
{
}

KeloCommandDataSerializer::~KeloCommandDataSerializer() = default;

int KeloCommandDataSerializer::AddData(KeloCommandData* data)
{
    return m_work ? m_work->AddData(data) : -1;
}

KeloCommandData* KeloCommandDataSerializer::GetData(int id)
{
    return m_work ? m_work->GetData(id) : nullptr;
}

void KeloCommandDataSerializer::ReleaseData(int id)
{
    if (m_work)
        m_work->ReleaseData(id);
}

void KeloCommandDataSerializer::RemoveData(int id)
{
    if (m_work)
        m_work->RemoveData(id);
}

bool KeloCommandDataSerializer::SetTemporaryFolder(const QDir& folder)
{
    return m_work && m_work->SetTemporaryFolder(folder);
}
