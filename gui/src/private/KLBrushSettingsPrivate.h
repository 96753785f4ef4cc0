#pragma once
// The form and state of a KLBrushSettings, and the change slot connections of
// its controls in four sets that are cut and restored together.

#include "KLBrushSettings.h"

#include <QtCore/QMap>
#include <QtCore/QMetaObject>
#include <QtCore/QVector>

class QAction;
class QMenu;
class IBrushColorDynamics;
class IBrushShapeDynamics;

namespace Ui
{
class BrushSettings;
}

class KLBrushSettingsPrivate
{
public:
    enum SlotSet
    {
        CommonSlots = 0,
        AirbrushSlots,
        SizeDynamicsSlots,
        ColorDynamicsSlots,
        SlotSetCount
    };

    explicit KLBrushSettingsPrivate(KLBrushSettings* q);
    ~KLBrushSettingsPrivate();

    // Connects a set unless it is connected already.
    void Connect(SlotSet set);
    void Disconnect(SlotSet set);
    bool IsConnected(SlotSet set) const { return !connections[set].isEmpty(); }

    void LoadBrushControls(IBrush* brush);
    void LoadSizeDynamics(IBrush* brush);
    void LoadColorDynamics(IBrush* brush);
    // The group's slots off and its spin boxes reset to 100 without writing.
    void SwitchOff(KLBrushSettings::DynamicProperty property);
    void SwitchOn(KLBrushSettings::DynamicProperty property);
    bool Allowed(KLBrushSettings::DynamicProperty property) const { return allowed.value(property, true); }
    // After a write into the current brush.
    void Announce();
    void StepSize(int value);

    KLBrushSettings* q;
    std::unique_ptr<Ui::BrushSettings> form;
    IBrush* currentBrush = nullptr;
    QMenu* importMenu = nullptr;
    QAction* importFromDocument = nullptr;
    QAction* importFromClipboard = nullptr;
    QAction* importFromFile = nullptr;
    QMap<KLBrushSettings::DynamicProperty, bool> allowed;
    QVector<QMetaObject::Connection> connections[SlotSetCount];
};
