#pragma once
// The colour picker dialog: a stock QColorDialog inside the system's dialog
// frame. Run it with Exec() and read CurrentColor() when it returns 1.

#include "gui_export.h"

#include "KLDialog.h"

#include <QtWidgets/QColorDialog>

class GUI_EXPORT KLColorDlg : public KLDialog
{
public:
    KLColorDlg(const QColor& initial, QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit KLColorDlg(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLColorDlg() override;

    QColor CurrentColor() const;
    QColor SelectedColor() const;
    void SetCurrentColor(const QColor& color);
    QColorDialog::ColorDialogOptions Options() const;
    void SetOptions(QColorDialog::ColorDialogOptions options);
    void SetOption(QColorDialog::ColorDialogOption option, bool on = true);
    bool TestOption(QColorDialog::ColorDialogOption option) const;
    QColorDialog* GetColorDlg() const;

private:
    void Build();

    QColorDialog* m_pColorDialog;
};
