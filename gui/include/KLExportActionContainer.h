#pragma once
// The place of the export and share actions on the main tool bar: an empty
// label above a tool bar container that takes whatever is added to it.

#include "gui_export.h"

#include <QtWidgets/QWidget>

namespace Ui
{
class ExportActionContainer;
}
class QAction;

class GUI_EXPORT KLExportActionContainer : public QWidget
{
    Q_OBJECT
public:
    explicit KLExportActionContainer(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLExportActionContainer() override;

    void AddWidget(QWidget* widget, int position);
    void AddAction(QAction* action, int position);

private:
    Ui::ExportActionContainer* const m_pForm;
};
