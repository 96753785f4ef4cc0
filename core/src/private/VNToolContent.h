#pragma once
// The shared body of the tool bar and tool widget managers: one container
// widget (the general content) holding the registered widgets of all tools,
// of which one or none is shown. The owner is the public manager: it receives
// the widgets' destroyed signals in its OnContentDestroyed(QObject*) slot and
// emits its ContentChanged signal through changed.

#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QGridLayout;
class QObject;
class QWidget;
QT_END_NAMESPACE

class VNToolContent
{
public:
    VNToolContent(QObject* owner, std::function<void()> changed);
    // Deletes the general content with every widget still inside.
    ~VNToolContent();

    bool Add(QWidget* widget, const QString& uid);
    void Remove(QWidget* widget);
    void Activate(QWidget* widget);
    void ContentDestroyed(QObject* object);
    QString CurrentUID() const;
    QWidget* GeneralContent() const;
    bool IsEmpty() const;

private:
    // The current widget went away: nothing is shown and the title is cleared.
    void ClearCurrent();

    QObject* owner;
    std::function<void()> changed;
    QWidget* general;
    QGridLayout* layout;
    QWidget* current = nullptr;
    QMap<QObject*, QString> uids;
};
