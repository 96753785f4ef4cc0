#pragma once
// The activation action of a tool, adjustment or filter. It is checked
// explicitly (the tool the user chose) and implicitly (the action active at
// the moment); both usually go together. IsAllowChange can refuse any change
// of the state, so that a tool in the middle of an operation keeps control.

#include "core_export.h"

#include <QtCore/QObject>

class VNActivateActionPrivate;

class CORE_EXPORT VNActivateAction : public QObject
{
    Q_OBJECT
public:
    explicit VNActivateAction(QObject* parent);
    ~VNActivateAction() override;

    bool IsChecked() const;
    bool IsImplicitlyChecked() const;

public slots:
    // Asked before the state changes; the allow-change flag here.
    virtual bool IsAllowChange();
    void AllowChange(bool allow = true);
    // Checking explicitly also checks implicitly (ImplicitToggled first).
    void SetChecked(bool checked);
    void Toggle();
    // Leaves the explicit state alone.
    void SetImplicitChecked(bool checked);
    void ImplicitToggle();

signals:
    void Toggled(bool checked);
    void ImplicitToggled(bool checked);

private:
    Q_DISABLE_COPY(VNActivateAction)
    VNActivateActionPrivate* d;
};

// An activation action whose owner decides whether its state may change: the
// owner's member function answers IsAllowChange. The owner is also the parent.
template <class Owner>
class VNActivateActionByMember : public VNActivateAction
{
public:
    using AllowTest = bool (Owner::*)();

    VNActivateActionByMember(Owner* owner, AllowTest test)
        : VNActivateAction(owner)
        , m_owner(owner)
        , m_test(test)
    {
    }

    bool IsAllowChange() override { return (m_owner->*m_test)(); }

private:
    Owner* m_owner;
    AllowTest m_test;
};
