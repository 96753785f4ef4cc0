#include "VNCompressionDialogFrame.h"

#include "KLDialog.h"
#include "KLMdiArea.h"
#include "KLPopupInfo.h"
#include "VNFormatCompressionWidget.h"
#include "ui_WriterFooter.h"
#include "ui_WriterSettingsMain.h"

#include <QtWidgets/QMainWindow>

VNCompressionDialogFrame::VNCompressionDialogFrame(KLDialog* dialog, VNFormatCompressionWidget* widget)
    : m_pMain(new Ui::WriterSettingsMain)
    , m_pFooter(new Ui::WriterFooter)
    , m_hintPending(true)
{
    m_pMain->setupUi(dialog->Content());
    m_pMain->m_pLayout->addWidget(widget);
    m_pFooter->setupUi(widget->GetFooterContent());
    widget->GetFooterContent()->show();
    QObject::connect(m_pFooter->m_pButtonBox, &QDialogButtonBox::accepted, dialog, &KLDialog::Accept);
    QObject::connect(m_pFooter->m_pButtonBox, &QDialogButtonBox::rejected, dialog, &KLDialog::Reject);
    // The page starts in its basic state, which its state machine would only
    // enter once the event loop runs, after the dialog is shown: the dialog
    // would then shrink around its placed top edge and end off its centre.
    widget->SetState(KLSettingsWidget::Basic);
    // The dialog always has the size of its contents.
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

VNCompressionDialogFrame::~VNCompressionDialogFrame()
{
    delete m_pFooter;
    delete m_pMain;
}

QCheckBox* VNCompressionDialogFrame::DontShowBox() const
{
    return m_pFooter->m_pDontShow;
}

void VNCompressionDialogFrame::ShowHintOnce(const QString& text)
{
    if (!m_hintPending)
        return;
    m_hintPending = false;
    // Centred over the main window, or the screen while there is none.
    KLPopupInfo::ShowTextPopup(text, QPixmap(QString()), Qt::AlignHCenter | Qt::AlignVCenter, KLMdiArea::MainWindow(),
                               5000, 500, 500);
}
