#pragma once
// The tool box: one panel for the whole application with a grid of two
// columns of tool buttons.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class OToolBoxButton;
class QGridLayout;

class GUI_EXPORT OToolBoxWidget : public QWidget
{
    Q_OBJECT
public:
    // A second call does nothing.
    static void InitInstance(QWidget* parent);
    // Null before InitInstance and after ReleaseInstance.
    static OToolBoxWidget* GetInstance();
    // Deletes the panel with the buttons that are still its children.
    static void ReleaseInstance();

    // Row position / 2, column position % 2; a negative position leaves the
    // button out.
    void AddToolButton(OToolBoxButton* button, int position);
    // Accepted and ignored: the button stays until its owner deletes it.
    void RemoveButton(OToolBoxButton* button);

private:
    explicit OToolBoxWidget(QWidget* parent);
    ~OToolBoxWidget() override;
    Q_DISABLE_COPY(OToolBoxWidget)

    QGridLayout* m_layout;
    static OToolBoxWidget* m_pInstance;
};
