#pragma once
// The settings bars of all tools in one container widget, the general
// content, of which one settings bar (or none) is shown: the bar of the active
// tool. The main window puts the general content into a tool bar of its own.
// GUI thread only.

#include "core_export.h"

#include <QtCore/QObject>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

class VNToolBarManagerPrivate;

class CORE_EXPORT VNToolBarManager : public QObject
{
    Q_OBJECT
public:
    static void InitInstance();
    static VNToolBarManager* GetInstance();
    // Deletes the general content with every settings bar still inside.
    static void ReleaseInstance();

    // The widget becomes a hidden child of the general content; false when it
    // is registered already.
    static bool Add(QWidget* widget, const QString& uid);
    // Hidden and taken out, not deleted.
    static void Remove(QWidget* widget);
    // Shows the widget in place of the current one; null hides the current one.
    static void Activate(QWidget* widget);
    static QString CurrentUID();
    static QWidget* GeneralContent();
    static bool IsGeneralContentEmpty();

signals:
    void ContentChanged();

private slots:
    void OnContentDestroyed(QObject* object);

private:
    VNToolBarManager();
    ~VNToolBarManager() override;
    Q_DISABLE_COPY(VNToolBarManager)
    VNToolBarManagerPrivate* d;
};
