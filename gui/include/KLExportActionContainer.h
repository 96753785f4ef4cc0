#pragma once
// The place of the export and share actions on the main tool bar: a label
// and a tool bar container that takes whatever is added to it.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class KLToolBarContainer;
class QAction;

class GUI_EXPORT KLExportActionContainer : public QWidget
{
    Q_OBJECT
public:
    explicit KLExportActionContainer(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void AddWidget(QWidget* widget, int position);
    void AddAction(QAction* action, int position);

private:
    KLToolBarContainer* m_pExportContainer;
};
