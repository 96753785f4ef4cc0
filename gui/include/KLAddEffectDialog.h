#pragma once
// Asks for one adjustment or filter, among those a style can hold, to add to
// a style's effects.

#include "KLDialog.h"
#include "gui_export.h"

#include <QtCore/QString>

class KLAddEffectDialogPrivate;

class GUI_EXPORT KLAddEffectDialog : public KLDialog
{
    Q_OBJECT
public:
    // Lists every registered adjustment and filter usable in styles, sorted by
    // name, the first one current; an empty list without an adjustment manager.
    explicit KLAddEffectDialog(QWidget* parent = nullptr);
    ~KLAddEffectDialog() override;

    // The uid of the current entry; empty when the list is empty.
    QString GetEffectUID() const;
    // Holds back the entry with exactly that uid, if listed.
    void RemoveEffect(const QString& uid);

private:
    KLAddEffectDialogPrivate* d;
};
