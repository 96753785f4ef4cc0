/*
 * Keeps one process-wide list of width and height pairs behind static calls, which pass to the
 * private object of the single instance. InitInstance has to come before Load: without the
 * instance, changes do nothing and queries answer -1, an empty list or QSize(-1, -1). The traits
 * turn an entry into text and back.
 */
#include "KLExportResolutions.h"

#include "KLExportResolutions_p.h"

namespace
{
KLExportResolutions* s_resolutions = nullptr;
} // namespace

QString KLExportResolutionTraits::ToText(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

bool KLExportResolutionTraits::Parse(const QString& text, QSize* size)
{
    // Spaces go first, so "1920 x 1080" is read as 1920 by 1080. The separator is a lower-case x:
    // "1920X1080" stays one part and is refused.
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    const QStringList parts = compact.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool widthOk = false;
    bool heightOk = false;
    const int width = parts.at(0).toInt(&widthOk);
    const int height = parts.at(1).toInt(&heightOk);
    // Both sides must lie in 1 to 10000, ends included; on refusal *size keeps its old value.
    if (!widthOk || !heightOk || width < 1 || width > 10000 || height < 1 || height > 10000)
        return false;
    *size = QSize(width, height);
    return true;
}

KLExportResolutions::KLExportResolutions()
    : d(new KLExportResolutionsPrivate(this))
{
}

KLExportResolutions::~KLExportResolutions()
{
    delete d;
}

KLExportResolutions* KLExportResolutions::GetInstance()
{
    return s_resolutions;
}

int KLExportResolutions::GetSize()
{
    return s_resolutions ? s_resolutions->d->entries.size() : -1;
}

QList<QSize> KLExportResolutions::GetList()
{
    return s_resolutions ? s_resolutions->d->entries : QList<QSize>();
}

QSize KLExportResolutions::Get(int index)
{
    return s_resolutions ? s_resolutions->d->Get(index) : QSize(-1, -1);
}

int KLExportResolutions::Add(const QSize& resolution)
{
    return s_resolutions ? s_resolutions->d->AddSorted(resolution) : -1;
}

void KLExportResolutions::Add(int index, const QSize& resolution)
{
    if (s_resolutions)
        s_resolutions->d->AddAt(index, resolution);
}

void KLExportResolutions::Set(int index, const QSize& resolution)
{
    if (s_resolutions)
        s_resolutions->d->Set(index, resolution);
}

void KLExportResolutions::Remove(int index)
{
    if (s_resolutions)
        s_resolutions->d->Remove(index);
}

void KLExportResolutions::InitInstance()
{
    if (!s_resolutions)
        s_resolutions = new KLExportResolutions;
}

void KLExportResolutions::Load(const QString& userCopy)
{
    if (s_resolutions)
        s_resolutions->d->Load(userCopy);
}

void KLExportResolutions::ReleaseInstance()
{
    // Deleting null does nothing, so the call may be repeated; the reset lets InitInstance build a
    // new list.
    delete s_resolutions;
    s_resolutions = nullptr;
}
