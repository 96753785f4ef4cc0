#pragma once
// The modal dialog in which the user names a new layer and chooses its
// opacity and blend mode. The caller sets the proposed name, runs it with
// Exec and reads the answers when Exec returned 1.

#include "KLDialog.h"
#include "gui_export.h"

namespace Ui
{
class NewLayer;
}

class GUI_EXPORT VNNewLayerDlg : public KLDialog
{
    Q_OBJECT
public:
    explicit VNNewLayerDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VNNewLayerDlg() override;

    void SetName(const QString& name);
    QString GetName() const;
    // Opacity from 0 to 1, shown in whole percent.
    void SetOpacity(double opacity);
    double GetOpacity() const;
    // A blend mode number, the index of the mode in the offered list.
    void SetBlendMode(unsigned int mode);
    unsigned int GetBlendMode() const;

private:
    Ui::NewLayer* m_pForm;
};
