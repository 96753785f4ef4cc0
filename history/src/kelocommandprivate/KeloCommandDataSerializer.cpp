#include "KeloCommandDataSerializer.h"

#include "KeloPendingStep.h"
#include "KeloSerializerWorkObject.h"

#include <QtCore/QDir>

KeloCommandDataSerializer::KeloCommandDataSerializer(QObject* parent)
    : QObject(parent)
    , m_work(new WorkObject(this))
    , m_pending(std::make_unique<KeloPendingStep>())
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

void KeloCommandDataSerializer::RunStep(int id, KeloCommandData::Step which,
                                        const std::function<void(KeloCommandData*)>& step)
{
    // Steps run in the order they were asked for.
    m_pending->Settle();
    QFuture<KeloCommandData*> read;
    if (!m_work || !m_work->ReadLater(id, which, read))
    {
        step(GetData(id));
        ReleaseData(id);
        return;
    }
    m_pending->Start(id, read, [this, id, step](KeloCommandData* data) {
        step(data);
        ReleaseData(id);
    });
}

void KeloCommandDataSerializer::SettleStep()
{
    m_pending->Settle();
}

bool KeloCommandDataSerializer::IsStepPending() const
{
    return m_pending->IsPending();
}

void KeloCommandDataSerializer::RemoveData(int id)
{
    m_pending->Cancel(id);
    if (m_work)
        m_work->RemoveData(id);
}

bool KeloCommandDataSerializer::SetTemporaryFolder(const QDir& folder)
{
    return m_work && m_work->SetTemporaryFolder(folder);
}
