/*
 * Asks a question with buttons supplied by the caller and closes with the number of the one
 * clicked. A click goes through the signal mapper, which hands the button's number to
 * KLDialog::Done. The caller sets the text, adds the buttons and can then read whether the answer
 * should apply to all.
 */
#include "KLBatchConflictQuestionDialog.h"

#include "ui_KLBatchConflictQuestionDialog.h"

#include <QtCore/QSignalMapper>
#include <QtWidgets/QPushButton>

KLBatchConflictQuestionDialog::KLBatchConflictQuestionDialog(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , m_pMapper(new QSignalMapper(this))
    , m_pForm(new Ui::BatchConflictQuestionWidget)
{
    connect(m_pMapper, &QSignalMapper::mappedInt, this, &KLDialog::Done);
    m_pForm->setupUi(Content());
    SetPixmap(QPixmap(QStringLiteral("theme:warningicon.png")));
}

KLBatchConflictQuestionDialog::~KLBatchConflictQuestionDialog()
{
    delete m_pForm;
}

void KLBatchConflictQuestionDialog::SetText(const QString& text)
{
    m_pForm->m_pText->setText(text);
}

void KLBatchConflictQuestionDialog::AddButton(const QString& text, int id)
{
    auto* button = new QPushButton(this);
    button->setMinimumSize(124, 32);
    button->setText(text);
    m_pMapper->setMapping(button, id);
    // A button's number also fixes its column, shifted by one so that -1 fits into column 0.
    // Adding a number a second time replaces the earlier button, and deleting the widget takes it
    // out of both layout and mapper.
    if (QLayoutItem* item = m_pForm->m_pButtonsLayout->itemAtPosition(0, id + 1))
        delete item->widget();
    m_pForm->m_pButtonsLayout->addWidget(button, 0, id + 1);
    connect(button, &QPushButton::clicked, m_pMapper, qOverload<>(&QSignalMapper::map));
}

bool KLBatchConflictQuestionDialog::IsApplyToAll() const
{
    return m_pForm->m_pApplyToAll->isChecked();
}

void KLBatchConflictQuestionDialog::SetPixmap(const QPixmap& pixmap)
{
    // A null pixmap is passed on unscaled and empties the picture. Others keep their proportions:
    // 64 x 32 becomes 32 x 16.
    m_pForm->m_pPicture->setPixmap(
        pixmap.isNull() ? pixmap : pixmap.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
