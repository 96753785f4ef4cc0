#pragma once
// Asks for one export size on disk, in Kb or Mb, between 1 Kb and 50 Mb; a
// value out of range keeps the dialog open with a warning. Callers set their
// own window title and run it with Exec.

#include "gui_export.h"

#include "KLDialog.h"

namespace Ui
{
class ExportSize;
}

class GUI_EXPORT KLExportSizeInputDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLExportSizeInputDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLExportSizeInputDialog() override;

    // The byte count of the value in its unit.
    qint64 GetSize() const;
    // Whole mebibytes show in Mb, anything else in Kb (truncated).
    void SetSize(qint64 bytes);

private slots:
    void OnAccept();
    void OnTypeChanged(int index);

private:
    Ui::ExportSize* const m_pForm;
};
