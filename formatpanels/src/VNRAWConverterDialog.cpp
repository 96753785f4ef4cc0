#include "VNRAWConverterDialog.h"

#include "VNRAWProcessor.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

VNRAWConverterDialog::VNRAWConverterDialog(VNRAWProcessor& processor, QWidget* parent)
    : KLDialog(parent)
{
    Q_UNUSED(processor)
    QWidget* content = Content();
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("RAWConvertor"));
    m_pOpen = new QPushButton(QCoreApplication::translate("RAWConvertor", "Open "), content);
    m_pOpen->setObjectName(QStringLiteral("m_pOpen"));
    m_pOpen->setMinimumWidth(100);
    m_pOpen->setAutoDefault(true);
    m_pOpen->setDefault(true);
    m_pCancel = new QPushButton(QCoreApplication::translate("RAWConvertor", "Don't open"), content);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    m_pCancel->setMinimumWidth(100);
    QHBoxLayout* buttons = new QHBoxLayout(content);
    buttons->addStretch(1);
    buttons->addWidget(m_pOpen);
    buttons->addWidget(m_pCancel);
    content->setWindowTitle(QCoreApplication::translate("RAWConvertor", "Open an image"));
    connect(m_pOpen, &QPushButton::clicked, this, &KLDialog::Accept);
    connect(m_pCancel, &QPushButton::clicked, this, &KLDialog::Reject);
}

VNRAWConverterDialog::~VNRAWConverterDialog()
{
    WaitForFinished();
}

void VNRAWConverterDialog::WaitForFinished()
{
}
