/*
 * Lets the user choose a font family, size, bold, italic and underline, and builds a QFont from
 * the choice. The private class fills the form with the installed families and the preset sizes;
 * the setters and getters work directly on those widgets, so the form is the only state. The size
 * box can also be typed into, which is why the size is read from its text and not from item data.
 */
#include "KLFontDialog.h"

#include "private/KLFontDialogPrivate.h"
#include "ui_KLFontDialog.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QIntValidator>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>

namespace
{
const int kFontSizePresets[] = {10, 20, 30, 50, 100, 150, 200, 250, 300};
const int kLastFontSizePreset = 300;
} // namespace

KLFontDialogPrivate::KLFontDialogPrivate(KLFontDialog* owner)
    : q(owner)
    , form(new Ui::FontDialog)
{
    form->setupUi(q->Content());
    QObject::connect(form->m_pButtonBox, &QDialogButtonBox::accepted, q, &KLDialog::Accept);
    QObject::connect(form->m_pButtonBox, &QDialogButtonBox::rejected, q, &KLDialog::Reject);
    if (q->layout())
        q->layout()->setSizeConstraint(QLayout::SetFixedSize);

    const QStringList families = QFontDatabase().families();
    for (const QString& family : families)
        form->m_pFontFamily->addItem(family, family);
    for (int size : kFontSizePresets)
        form->m_pFontSize->addItem(QString::number(size), size);
    // lineEdit() is null unless the form makes this box editable. The validator limits typing to 6
    // to 500, and the box owns it as its parent.
    form->m_pFontSize->lineEdit()->setValidator(new QIntValidator(6, 500, form->m_pFontSize));
    form->m_pFontFamily->setCurrentIndex(families.isEmpty() ? -1 : 0);
    form->m_pFontSize->setCurrentIndex(0);
}

KLFontDialogPrivate::~KLFontDialogPrivate()
{
    delete form;
}

KLFontDialog::KLFontDialog(QWidget* parent)
    : KLDialog(parent)
    , d(new KLFontDialogPrivate(this))
{
    connect(d->form->m_pFontSize->lineEdit(), &QLineEdit::editingFinished, this, &KLFontDialog::OnSizeEditFinished);
}

KLFontDialog::KLFontDialog(const QFont& font, QWidget* parent)
    : KLFontDialog(parent)
{
    // On the QFont scale 50 is normal, 57 medium, 63 demi-bold and 75 bold, so medium still counts
    // as not bold. GetSelectedFont returns just 50 or 75, so a demi-bold font comes back as bold.
    SetBold(font.weight() > 57);
    // Oblique ticks the box as well and is returned as italic.
    SetItalic(font.style() != QFont::StyleNormal);
    SetUnderline(font.underline());
    SetFontSize(font.pointSize());
    SetFontFamily(font.family());
}

KLFontDialog::~KLFontDialog()
{
    delete d;
}

void KLFontDialog::SetFontSize(int size)
{
    // A preset is selected by its data; another size goes into the edit field as text, where
    // GetFontSize finds it too.
    const int index = d->form->m_pFontSize->findData(size);
    if (index >= 0)
        d->form->m_pFontSize->setCurrentIndex(index);
    else
        d->form->m_pFontSize->lineEdit()->setText(QString::number(size));
}

void KLFontDialog::SetBold(bool bold)
{
    d->form->m_pBold->setChecked(bold);
}

void KLFontDialog::SetUnderline(bool underline)
{
    d->form->m_pUnderline->setChecked(underline);
}

void KLFontDialog::SetItalic(bool italic)
{
    d->form->m_pItalic->setChecked(italic);
}

void KLFontDialog::SetFontFamily(const QString& family)
{
    const int index = d->form->m_pFontFamily->findData(family, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A family that is not installed falls back to the first one in the list.
    d->form->m_pFontFamily->setCurrentIndex(index >= 0 ? index : 0);
}

QString KLFontDialog::GetFontFamily() const
{
    return d->form->m_pFontFamily->currentData(Qt::UserRole).toString();
}

int KLFontDialog::GetFontSize() const
{
    return d->form->m_pFontSize->currentText().toInt();
}

bool KLFontDialog::GetBold() const
{
    return d->form->m_pBold->isChecked();
}

bool KLFontDialog::GetItalic() const
{
    return d->form->m_pItalic->isChecked();
}

bool KLFontDialog::GetUnderline() const
{
    return d->form->m_pUnderline->isChecked();
}

QFont KLFontDialog::GetSelectedFont() const
{
    QFont font(GetFontFamily(), GetFontSize());
    font.setWeight(GetBold() ? 75 : 50);
    font.setStyle(GetItalic() ? QFont::StyleItalic : QFont::StyleNormal);
    font.setUnderline(GetUnderline());
    return font;
}

// Every confirmed entry is added at the end of the list; only the last one
// entered is kept after the presets.
void KLFontDialog::OnSizeEditFinished()
{
    KLCommonComboBox* sizes = d->form->m_pFontSize;
    const int last = sizes->findData(kLastFontSizePreset);
    // With the nine presets, 300 sits at index 8. At 11 entries i starts at 1, so item 9 is
    // removed once and the newest remains; at 10 or 9 entries the loop does not run.
    for (int i = sizes->count() - last - 2; i > 0; --i)
        sizes->removeItem(last + 1);
}
