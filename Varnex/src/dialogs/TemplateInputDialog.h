#pragma once
// Asks for the name under which the new-file values are saved as a template.

#include "KLDialog.h"

#include <QtCore/QString>

class TemplateInputDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit TemplateInputDialog(QWidget* parent = nullptr);
    ~TemplateInputDialog() override;

    // Sets the proposal, focused and selected whole.
    void SetTemplateName(const QString& name);
    QString GetTemplateName() const;

private:
    class Private;
    Private* const d;
};
