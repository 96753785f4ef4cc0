#include "KeloCommandDataSerializer.h"

#include "KeloPendingStep.h"
#include "KeloSerializerWorkObject.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>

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
    if (m_held)
        return;
    // Steps run in the order they were asked for; an earlier step of the same
    // operation that throws now fails it as it would have at once.
    m_pending->Settle(KeloPendingStep::Unhandled::Throw);
    // The data is given back however the step ends, so that the job stores
    // and frees it again.
    const auto run = [this, id, step](KeloCommandData* data) {
        const auto giveBack = qScopeGuard([this, id] { ReleaseData(id); });
        step(data);
    };
    QFuture<KeloCommandData*> read;
    if (!m_work || !m_work->ReadLater(id, which, read))
        return run(GetData(id));
    m_pending->Start(id, read, run);
}

void KeloCommandDataSerializer::SettleStep()
{
    m_pending->Settle();
}

bool KeloCommandDataSerializer::IsStepPending() const
{
    return m_pending->IsPending();
}

void KeloCommandDataSerializer::SetStepFailure(std::function<void(const std::exception_ptr&)> failure)
{
    m_pending->OnFailure(std::move(failure));
}

void KeloCommandDataSerializer::HoldSteps(bool hold)
{
    m_held = hold;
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
