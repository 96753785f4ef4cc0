#pragma once
// Asks for one line of text.

#include "KLDialog.h"
#include "gui_export.h"

#include <QtCore/QString>

class KLInputTextDialogPrivate;

class GUI_EXPORT KLInputTextDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLInputTextDialog(QWidget* parent = nullptr);
    ~KLInputTextDialog() override;

    QString GetText() const;
    void SetText(const QString& text);
    void SetTextLabel(const QString& label);

    // Runs the dialog titled title with label and text; the edited text is
    // written back into text whatever the answer; returns 1 after OK, 0 after
    // Cancel.
    static int GetInputText(const QString& title, const QString& label, QString& text, QWidget* parent);

private:
    KLInputTextDialogPrivate* d;
};
