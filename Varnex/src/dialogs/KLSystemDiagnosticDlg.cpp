#include "KLSystemDiagnosticDlg.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

KLSystemDiagnosticDlg::KLSystemDiagnosticDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , m_pProblems(new QTreeWidget(Content()))
{
    setObjectName(QStringLiteral("KLSystemDiagnosticDlg"));
    setWindowTitle(tr("System diagnostic"));
    m_pProblems->setObjectName(QStringLiteral("m_pProblems"));
    m_pProblems->setColumnCount(2);
    m_pProblems->setHeaderLabels({tr("Component"), tr("Problem")});
    m_pProblems->setRootIsDecorated(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, Content());
    connect(buttons, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
    auto* layout = new QVBoxLayout(Content());
    layout->addWidget(m_pProblems);
    layout->addWidget(buttons);
    resize(520, 300);
}

KLSystemDiagnosticDlg::~KLSystemDiagnosticDlg() = default;

void KLSystemDiagnosticDlg::SetProblems(const QMap<QString, QPair<QString, QString>>& problems)
{
    m_pProblems->clear();
    for (auto it = problems.cbegin(); it != problems.cend(); ++it)
    {
        auto* item = new QTreeWidgetItem(m_pProblems);
        item->setText(0, it.key());
        item->setData(0, Qt::UserRole, it.value().second);
        item->setText(1, it.value().first);
    }
}

QTreeWidget* KLSystemDiagnosticDlg::GetProblemList() const
{
    return m_pProblems;
}
