#pragma once
// Asks for the name and the group of a new style preset.

#include "KLDialog.h"
#include "gui_export.h"

#include <QtCore/QString>

class KLNewStyleDialogPrivate;

class GUI_EXPORT KLNewStyleDialog : public KLDialog
{
    Q_OBJECT
public:
    // Lists the style manager's groups in its order, the first one current.
    explicit KLNewStyleDialog(QWidget* parent = nullptr);
    ~KLNewStyleDialog() override;

    QString GetName() const;
    void SetName(const QString& name);
    void SelectNameText();

    // Makes current the group whose uid equals uid exactly; none otherwise.
    void SetCurrentGroup(const QString& uid);
    // The current group's uid; empty when no group is current.
    QString GetSelectedGroup() const;

private:
    KLNewStyleDialogPrivate* d;
};
