/*
 * Paints a colour swatch on a button and runs a colour dialog that reports each change while it is
 * open. Accepting stores the choice if it differs; cancelling restores the colour held before.
 */
#include "private/KLColorButton.h"

#include "KLColorDlg.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QColorDialog>

void KLColorButton::ShowColor(QAbstractButton* button, const QColor& color)
{
    QPixmap swatch(button->iconSize());
    swatch.fill(color);
    button->setIcon(QIcon(swatch));
}

void KLColorButton::Choose(QWidget* parent, const QString& title, const std::function<QColor()>& stored,
                           const std::function<void(const QColor&)>& live,
                           const std::function<void(const QColor&)>& change)
{
    KLColorDlg dialog(parent, Qt::WindowFlags());
    dialog.setWindowTitle(title);
    dialog.SetCurrentColor(stored());
    // Connected after SetCurrentColor, so showing the initial colour does not call live.
    QObject::connect(dialog.GetColorDlg(), &QColorDialog::currentColorChanged, &dialog, live);
    const QColor earlier = stored();
    if (dialog.Exec() == 1)
    {
        const QColor chosen = dialog.CurrentColor();
        if (chosen != stored())
            change(chosen);
    }
    else if (earlier != stored())
    {
        change(earlier);
    }
}
