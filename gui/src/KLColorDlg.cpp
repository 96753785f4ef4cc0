/*
 * Embeds a QColorDialog in the program's own dialog frame. Build does this for both constructors
 * and forwards the accepted and rejected signals, so the inner buttons end the frame as well; the
 * other methods pass through to the inner dialog.
 */
#include "KLColorDlg.h"

#include <QtWidgets/QGridLayout>

KLColorDlg::KLColorDlg(const QColor& initial, QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , m_pColorDialog(new QColorDialog(initial))
{
    Build();
}

KLColorDlg::KLColorDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , m_pColorDialog(new QColorDialog)
{
    Build();
}

KLColorDlg::~KLColorDlg() = default;

void KLColorDlg::Build()
{
    // A platform dialog would open outside this frame.
    m_pColorDialog->setOption(QColorDialog::DontUseNativeDialog, true);
    auto* layout = new QGridLayout(Content());
    // The colour dialog was created without a parent; adding it here makes it a child of
    // Content(), which then owns it and shows it as a plain widget.
    layout->addWidget(m_pColorDialog);
    connect(m_pColorDialog, &QDialog::accepted, this, &KLDialog::Accept);
    connect(m_pColorDialog, &QDialog::rejected, this, &KLDialog::Reject);
    Content()->resize(Content()->sizeHint());
    resize(sizeHint());
}

QColor KLColorDlg::CurrentColor() const
{
    return m_pColorDialog->currentColor();
}

// Stays invalid until the dialog is accepted, unlike CurrentColor.
QColor KLColorDlg::SelectedColor() const
{
    return m_pColorDialog->selectedColor();
}

void KLColorDlg::SetCurrentColor(const QColor& color)
{
    m_pColorDialog->setCurrentColor(color);
}

QColorDialog::ColorDialogOptions KLColorDlg::Options() const
{
    return m_pColorDialog->options();
}

void KLColorDlg::SetOptions(QColorDialog::ColorDialogOptions options)
{
    // The flag is added back because an options value without it would undo what Build set.
    m_pColorDialog->setOptions(options | QColorDialog::DontUseNativeDialog);
}

void KLColorDlg::SetOption(QColorDialog::ColorDialogOption option, bool on)
{
    if (option == QColorDialog::DontUseNativeDialog)
        return;
    m_pColorDialog->setOption(option, on);
}

bool KLColorDlg::TestOption(QColorDialog::ColorDialogOption option) const
{
    return m_pColorDialog->testOption(option);
}

// The frame keeps ownership of the returned dialog, and options set through the pointer bypass the
// check in SetOption.
QColorDialog* KLColorDlg::GetColorDlg() const
{
    return m_pColorDialog;
}
