#pragma once
// A tool box button standing for a group of tools: its menu lists the tools,
// its face is the current tool of the group, and a press activates that tool
// through the tool group manager.

#include "OToolBoxButton.h"

class QIcon;
class VNActivateAction;
class VNButtonsContainerPrivate;

class GUI_EXPORT VNButtonsContainer : public OToolBoxButton
{
    Q_OBJECT
public:
    explicit VNButtonsContainer(QWidget* parent);
    ~VNButtonsContainer() override;

    // Adds the tool to the group's menu; a tool bound already, or null,
    // changes nothing.
    void BindAction(VNActivateAction* action, const QString& text, const QIcon& icon);
    // Places the button in the tool box, if there is one.
    void RegisterButton(int position);

private slots:
    void OnTrigger(OToolBoxButton* button);
    void OnActivated(bool checked);
    void OnAction();

private:
    Q_DISABLE_COPY(VNButtonsContainer)
    VNButtonsContainerPrivate* d;
};
