/*
 * Keeps one process-wide list of positive 64-bit sizes behind static calls that pass to the single
 * instance; before InitInstance and after ReleaseInstance, changes do nothing and queries answer
 * -1 or an empty list.
 */
#include "KLExportSizes.h"

#include "KLExportSizes_p.h"

namespace
{
KLExportSizes* s_sizes = nullptr;
} // namespace

bool KLExportSizeTraits::Parse(const QString& text, qint64* size)
{
    bool ok = false;
    *size = text.toLongLong(&ok);
    // *size is written even when the text is refused: "abc" leaves 0 in it and "-5" leaves -5,
    // both with false, so callers must go by the result.
    return ok && *size > 0;
}

KLExportSizes::KLExportSizes()
    : d(new KLExportSizesPrivate(this))
{
}

KLExportSizes::~KLExportSizes()
{
    delete d;
}

KLExportSizes* KLExportSizes::GetInstance()
{
    return s_sizes;
}

int KLExportSizes::GetSize()
{
    return s_sizes ? s_sizes->d->entries.size() : -1;
}

QList<qint64> KLExportSizes::GetList()
{
    return s_sizes ? s_sizes->d->entries : QList<qint64>();
}

qint64 KLExportSizes::Get(int index)
{
    return s_sizes ? s_sizes->d->Get(index) : -1;
}

int KLExportSizes::Add(qint64 size)
{
    return s_sizes ? s_sizes->d->AddSorted(size) : -1;
}

void KLExportSizes::Add(int index, qint64 size)
{
    if (s_sizes)
        s_sizes->d->AddAt(index, size);
}

void KLExportSizes::Set(int index, qint64 size)
{
    if (s_sizes)
        s_sizes->d->Set(index, size);
}

void KLExportSizes::Remove(int index)
{
    if (s_sizes)
        s_sizes->d->Remove(index);
}

void KLExportSizes::InitInstance()
{
    if (!s_sizes)
        s_sizes = new KLExportSizes;
}

void KLExportSizes::Load(const QString& userCopy)
{
    if (s_sizes)
        s_sizes->d->Load(userCopy);
}

void KLExportSizes::ReleaseInstance()
{
    delete s_sizes;
    s_sizes = nullptr;
}
