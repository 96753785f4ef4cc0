#pragma once
// The tool box: one panel for the whole application with a grid of two
// columns of tool buttons, and below them the background and foreground
// colour control between two spacers.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class OToolBoxButton;
class QAction;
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
    // At (items in the grid) - 3: right after buttons placed from 0 onwards
    // without gaps, once the colour control is in.
    void AddToolButton(OToolBoxButton* button);
    // Accepted and ignored: the button stays until its owner deletes it.
    void RemoveButton(OToolBoxButton* button);
    void AddBackgroundForegroundWidget(QWidget* widget);
    // Checked while the panel is visible; the panel's owner ties its
    // toggled(bool) to showing and hiding the panel.
    QAction* GetVisibilityAction() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    explicit OToolBoxWidget(QWidget* parent);
    ~OToolBoxWidget() override;
    Q_DISABLE_COPY(OToolBoxWidget)

    void SetVisibilityChecked(bool checked);

    QGridLayout* m_layout;
    QAction* m_visibilityAction;
    static OToolBoxWidget* m_pInstance;
};
