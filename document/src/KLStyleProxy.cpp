#include "KLStyleProxy.h"

#include "KLStyleProxy_p.h"

KLStyleProxy::KLStyleProxy(KLStyle* style, QObject* parent)
    : QAbstractItemModel(parent)
    , d(new Private(this))
{
    LoadFromStyle(style);
}

KLStyleProxy::~KLStyleProxy()
{
    delete d;
}

QModelIndex KLStyleProxy::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= rowCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex KLStyleProxy::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int KLStyleProxy::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : GetEffectiveEffectCount();
}

int KLStyleProxy::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant KLStyleProxy::data(const QModelIndex&, int) const
{
    return QVariant();
}

QString KLStyleProxy::GetStyleName() const
{
    return d->styleName;
}

void KLStyleProxy::SetStyleName(const QString& name)
{
    if (name == d->styleName)
        return;
    d->styleName = name;
    emit StyleNameChanged(name);
}

QString KLStyleProxy::GetStyleUID() const
{
    return d->styleUID;
}

void KLStyleProxy::SetStyleUID(const QString& uid)
{
    if (uid == d->styleUID)
        return;
    d->styleUID = uid;
    emit StyleUIDChanged(uid);
}

// The effect stack is empty until effects can be looked up by their uid; a
// style then loads nothing and saves nothing.
void KLStyleProxy::LoadFromStyle(const KLStyle*)
{
}

void KLStyleProxy::SaveToStyle(KLStyle&) const
{
}

void KLStyleProxy::AttachImage(KLSharedImage<Image>* image)
{
    d->attachedImage = image;
}

void KLStyleProxy::DetachImage()
{
    d->attachedImage = nullptr;
}

void KLStyleProxy::AttachedImageChanged(QRect)
{
}

bool KLStyleProxy::CancelProcessing()
{
    return true;
}

int KLStyleProxy::GetEffectiveEffectCount() const
{
    return 0;
}

QRect KLStyleProxy::GetProcessingRectangle(const QRect& rect) const
{
    return rect;
}

bool KLStyleProxy::ProcessImage(Image&, const QSize&, const QRect&)
{
    return true;
}
