#pragma once
// The private part of the style edit dialog: the form, the edited style (not
// owned), the effect stack that holds the working copy and the sample picture
// the effects are previewed on.

#include "KLSharedImage.h"
#include "KLStyleDialogForm.h"
#include "ui_KLStyleEditDialog.h"

#include <QtGui/QImage>

class KLStyle;
class KLStyleEditDialog;
class KLStyleProxy;
class QItemSelection;

class KLStyleEditDialogPrivate : public KLStyleDialogForm<Ui::StyleEditWidget>
{
public:
    KLStyleEditDialogPrivate(KLStyleEditDialog* owner, KLStyle* style);

    // The sample picture on the effect stack shown in the effect list.
    void Build();
    // The style's effects, name and group, and the styled preview.
    void Load();
    // Takes the shown settings widget out of the details box; its effect keeps it.
    void ClearDetails();
    void SelectionChanged(const QItemSelection& selected);
    void AddEffect();
    void RemoveEffect();
    void WriteBack();
    // Before the picture goes: no effect may still look at it.
    void Release();

    KLStyleEditDialog* owner;
    KLStyle* style;
    KLStyleProxy* proxy = nullptr;
    KLSharedImage<QImage> picture;
};
