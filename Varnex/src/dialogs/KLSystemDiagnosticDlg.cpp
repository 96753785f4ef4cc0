/*
 * Shows load failures in a sorted table on the shared support form and turns the table back into
 * text for a mail or the clipboard. The table is the only store: SetErrors fills it, and
 * DiagnosticText reads the rows back, including the details that are not displayed, then appends
 * the system report. Both button slots build the text anew at each click, so it follows the
 * table's current contents.
 */
#include "KLSystemDiagnosticDlg.h"

#include "KLSupportForm.h"
#include "KLSystemReport.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

KLSystemDiagnosticDlg::KLSystemDiagnosticDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , m_pProblems(nullptr)
{
    setObjectName(QStringLiteral("KLSystemDiagnosticDlg"));
    // Button row 3 keeps grid rows 1 and 2 free for the separator line and the table added below.
    // Close is already connected when this returns.
    const KLSupportForm form = BuildSupportForm(
        this, QStringLiteral("theme:danger.png"), tr("Attention! Some components have not been loaded."),
        tr("The system can misfunction. We recommend to reinstall Varnex and if the problem still occurs, send this "
           "information to support."),
        3, 100);
    setWindowTitle(tr("System diagnostic"));

    auto* line = new QFrame(Content());
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(12);
    form.layout->addWidget(line, 1, 0);

    // A read-only two-column table: no editing, no selection, sorted by name.
    m_pProblems = new QTreeWidget(Content());
    m_pProblems->setObjectName(QStringLiteral("m_pProblems"));
    m_pProblems->setColumnCount(2);
    m_pProblems->setHeaderLabels({tr("Error"), tr("Description")});
    m_pProblems->setRootIsDecorated(false);
    m_pProblems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pProblems->setSelectionMode(QAbstractItemView::NoSelection);
    // Enabling sorting sorts at once by the header's current indicator, so column and direction
    // are set first. With the header hidden the user cannot click it to change the order.
    m_pProblems->header()->setSortIndicator(0, Qt::AscendingOrder);
    m_pProblems->setSortingEnabled(true);
    m_pProblems->setHeaderHidden(true);
    m_pProblems->header()->setStretchLastSection(true);
    m_pProblems->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    form.layout->addWidget(m_pProblems, 2, 0);

    connect(form.send, &QPushButton::clicked, this, &KLSystemDiagnosticDlg::OnSendToSupport);
    connect(form.copy, &QPushButton::clicked, this, &KLSystemDiagnosticDlg::OnCopyToClipboard);
    resize(505, 403);
}

KLSystemDiagnosticDlg::~KLSystemDiagnosticDlg() = default;

// Replaces all earlier rows; an empty map leaves the table empty.
void KLSystemDiagnosticDlg::SetErrors(const QMap<QString, QPair<QString, QString>>& errors)
{
    m_pProblems->clear();
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
    {
        // Sorting is on while rows are filled, so setting the name may move the row; the item
        // pointer stays valid where a row index would not. An entry "a.dll" -> ("Not found", "code
        // 5") shows "a.dll" and "Not found", and keeps "code 5" as user data of column 0.
        auto* item = new QTreeWidgetItem(m_pProblems);
        item->setText(0, it.key());
        item->setData(0, Qt::UserRole, it.value().second);
        item->setText(1, it.value().first);
    }
    m_pProblems->clearSelection();
}

QTreeWidget* KLSystemDiagnosticDlg::GetProblemList() const
{
    return m_pProblems;
}

// Rows come out in the table's sorted order. With "\r\n" and the single row "a.dll", "Not found",
// "code 5", the text is the message, an empty line, "a.dll, Not found, code 5" and then the
// report.
QString KLSystemDiagnosticDlg::DiagnosticText(const QString& separator) const
{
    QString text = QStringLiteral("Some components have not been loaded.") + separator + separator;
    for (int i = 0; i < m_pProblems->topLevelItemCount(); ++i)
    {
        const QTreeWidgetItem* item = m_pProblems->topLevelItem(i);
        // All values are inserted in one pass, so a "%1" inside a description or the details stays
        // as it is.
        text += QStringLiteral("%1, %2, %3%4")
                    .arg(item->text(0), item->text(1), item->data(0, Qt::UserRole).toString(), separator);
    }
    return text + BuildSystemReport(separator);
}

void KLSystemDiagnosticDlg::OnSendToSupport()
{
    SendSupportMail(this, QStringLiteral("Varnex diagnostics report"), DiagnosticText(QStringLiteral("\r\n")));
}

void KLSystemDiagnosticDlg::OnCopyToClipboard()
{
    CopySupportText(DiagnosticText(QStringLiteral("\r\n")));
}
