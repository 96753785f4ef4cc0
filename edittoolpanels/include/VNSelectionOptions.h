#pragma once
// The option bar of the selection tool: four mutually exclusive buttons that
// choose how a new selection combines with the existing one, the feather
// width, and a button that runs the application's refine-selection command.
// Besides the state chosen with the buttons (the clear state) it keeps the key
// modifiers that the tool reports while the user draws: Shift, Alt or both
// override the buttons for that moment, and the buttons show the state in
// force.

#include "edittoolpanels_export.h"

#include <QtWidgets/QWidget>

class QAction;

namespace Ui
{
class SelectionOptions;
}

class EDITTOOLPANELS_EXPORT VNSelectionOptions : public QWidget
{
    Q_OBJECT
public:
    // Stored as int: a value read back from settings converts without
    // undefined behaviour even when it is out of range.
    enum State : int
    {
        NoState = 0,
        Replace = 1,
        Unite = 2,
        Subtract = 3,
        Intersect = 4
    };

    enum KeyModifier : int
    {
        ShiftModifier = 1,
        AltModifier = 2,
        ControlModifier = 4
    };

    explicit VNSelectionOptions(QWidget* parent);
    ~VNSelectionOptions() override;

    // The state in force: exactly Shift unites, exactly Alt subtracts,
    // exactly both intersect; anything else leaves the clear state.
    State GetState() const;
    State GetClearState() const;
    void SetState(State state);
    // Flags of KeyModifier.
    void SetModifiers(int modifiers);
    int GetFeather() const;

signals:
    void StateChanged(int state);
    void FeatherChanged(int feather);

public slots:
    void SetFeather(int feather);

private slots:
    void OnReplace(bool checked);
    void OnUnite(bool checked);
    void OnSubract(bool checked);
    void OnIntersect(bool checked);
    void OnRefineRegistered(QAction* action);

private:
    Q_DISABLE_COPY(VNSelectionOptions)
    State EffectiveState(int modifiers) const;
    void OnButton(bool checked, State state);
    void ConnectButtons(bool connect);
    void ShowState(State state);

    Ui::SelectionOptions* m_form;
    State m_clearState = NoState;
    int m_modifiers = 0;
};
