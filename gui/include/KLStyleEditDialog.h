#pragma once
// Edits one stored style preset: its name, its group and its effects, with the
// selected effect's settings and previews of a sample picture before and after
// the effects. The effects are edited in a working copy; OK writes name, group
// and effects back into the style, Cancel leaves it untouched.

#include "gui_export.h"

#include "KLDialog.h"

class KLStyle;
class KLStyleEditDialogPrivate;
class QItemSelection;

class GUI_EXPORT KLStyleEditDialog : public KLDialog
{
    Q_OBJECT
public:
    // A null style opens an empty dialog whose edit controls and OK are disabled.
    KLStyleEditDialog(KLStyle* style, QWidget* parent);
    ~KLStyleEditDialog() override;

private slots:
    void OnAccepted();
    void OnAddEffect();
    void OnRemoveEffect();
    void OnEffectSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

private:
    KLStyleEditDialogPrivate* const d;
};
