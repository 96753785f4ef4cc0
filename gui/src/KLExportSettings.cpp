#include "KLExportSettings.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>

KLExportSettings::KLExportSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pExportResolution(new QComboBox(this))
    , m_pExportSize(new QComboBox(this))
    , m_pExportFileFormat(new QComboBox(this))
{
    m_pExportResolution->setObjectName(QStringLiteral("m_pExportResolution"));
    m_pExportSize->setObjectName(QStringLiteral("m_pExportSize"));
    m_pExportFileFormat->setObjectName(QStringLiteral("m_pExportFileFormat"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pExportResolution);
    layout->addWidget(m_pExportSize);
    layout->addWidget(m_pExportFileFormat);
    m_pExportSize->addItem(tr("No limits"), -1);
    m_pExportSize->addItem(tr("Custom"), -1);
    m_pExportResolution->addItem(tr("No limits"), QSize(-1, -1));
    m_pExportResolution->addItem(tr("Custom"), QSize(-1, -1));
    for (const QString& format : {QStringLiteral("JPG"), QStringLiteral("PNG"), QStringLiteral("BMP")})
        m_pExportFileFormat->addItem(format, format);
}

QString KLExportSettings::GetDefaultExportFileFormat() const
{
    const int row = m_pExportFileFormat->findText(QStringLiteral("JPG"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return row < 0 ? QString() : m_pExportFileFormat->itemData(row).toString();
}

QString KLExportSettings::GetExportFileFormat() const
{
    return m_pExportFileFormat->currentData().toString();
}

int KLExportSettings::GetExportFileLimit() const
{
    return m_pExportSize->currentData().toInt();
}

QSize KLExportSettings::GetExportSize() const
{
    return m_pExportResolution->currentData().toSize();
}
