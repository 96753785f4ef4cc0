#pragma once
// Asks which brush tool strokes a path: one row per registered brush tool
// with its tool-bar icon and name.

#include "gui_export.h"

#include "KLDialog.h"

#include <QtCore/QStringList>

#include <memory>

namespace Ui
{
class StrokeOptions;
}

class GUI_EXPORT StrokeOptionsDialog : public KLDialog
{
    Q_OBJECT

public:
    // The flags are not used.
    StrokeOptionsDialog(QWidget* parent, Qt::WindowFlags flags);
    ~StrokeOptionsDialog() override;

    // The id of the chosen tool, empty when there is none.
    QString GetCurrentToolID();

private:
    void FillTools();

    std::unique_ptr<Ui::StrokeOptions> form;
    QStringList toolIds;
};
