/*
 * Shows at most one of the registered widgets inside a single container. Widgets enter hidden
 * through Add, and Activate swaps the visible one. Remove and ContentDestroyed both end in
 * ClearCurrent when the widget that leaves is the current one. The changed callback runs last,
 * when the new state can already be queried.
 */
#include "VNToolContent.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QWidget>

VNToolContent::VNToolContent(QObject* owner, std::function<void()> changed)
    : owner(owner)
    , changed(std::move(changed))
    , general(new QWidget)
    , layout(new QGridLayout(general))
{
    general->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
}

VNToolContent::~VNToolContent()
{
    // The widgets inside go with the container; their entries need no care.
    for (QObject* widget : uids.keys())
        QObject::disconnect(widget, SIGNAL(destroyed(QObject*)), owner, SLOT(OnContentDestroyed(QObject*)));
    // The disconnecting comes first because this deletes the widgets, and their destroyed signals
    // would otherwise reach the owner in the middle of the teardown.
    delete general;
}

bool VNToolContent::Add(QWidget* widget, const QString& uid)
{
    if (!widget || uids.contains(widget))
        return false;
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    layout->addWidget(widget);
    widget->hide();
    uids.insert(widget, uid);
    QObject::connect(widget, SIGNAL(destroyed(QObject*)), owner, SLOT(OnContentDestroyed(QObject*)));
    return true;
}

void VNToolContent::Remove(QWidget* widget)
{
    if (!uids.contains(widget))
        return;
    QObject::disconnect(widget, SIGNAL(destroyed(QObject*)), owner, SLOT(OnContentDestroyed(QObject*)));
    widget->hide();
    // Leaving the layout does not change the parent, so the widget is still deleted with the
    // container unless it is given another parent.
    layout->removeWidget(widget);
    uids.remove(widget);
    if (widget == current)
        ClearCurrent();
}

void VNToolContent::Activate(QWidget* widget)
{
    if (widget == current)
        return;
    // Null hides the current widget and leaves none; a widget that was never added changes
    // nothing.
    if (!uids.contains(widget))
    {
        if (widget || !current)
            return;
        current->hide();
        current = nullptr;
        changed();
        return;
    }
    if (current)
        current->hide();
    current = widget;
    widget->show();
    general->setWindowTitle(widget->windowTitle());
    changed();
}

void VNToolContent::ContentDestroyed(QObject* object)
{
    // The object is already in its QObject destructor, so its address serves as a key and nothing
    // more.
    if (!uids.remove(object))
        return;
    if (object == current)
        ClearCurrent();
}

QString VNToolContent::CurrentUID() const
{
    return current ? uids.value(current) : QString();
}

QWidget* VNToolContent::GeneralContent() const
{
    return general;
}

bool VNToolContent::IsEmpty() const
{
    return !current;
}

void VNToolContent::ClearCurrent()
{
    current = nullptr;
    general->setWindowTitle(QString());
    changed();
}
