#pragma once
// Asks for one export dimension (width and height, 1 to 10000 pixels each).
// Callers set their own window title and run it with Exec.

#include "gui_export.h"

#include "KLDialog.h"

#include <QtCore/QSize>

namespace Ui
{
class ExportResolution;
}

class GUI_EXPORT KLExportResolutionInputDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLExportResolutionInputDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLExportResolutionInputDialog() override;

    QSize GetResolution() const;
    void SetResolution(const QSize& size);

private:
    Ui::ExportResolution* const m_pForm;
};
