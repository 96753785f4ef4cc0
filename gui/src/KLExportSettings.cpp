/*
 * Panel for choosing the export format, a limit on dimensions and a limit on file size, each from
 * a combo box. The two limit combos mirror the shared tables: row 0 is "No limits", table entry i
 * sits at row i + 1, and "Custom" comes last and opens an input dialog. Signals from the tables
 * keep the rows up to date. The last real choice in each limit combo is remembered, so it can be
 * restored after "Custom", after a removal or after a format that has no size limit.
 */
#include "KLExportSettings.h"

#include "KLExportResolutionInputDialog.h"
#include "KLExportResolutions.h"
#include "KLExportSizeInputDialog.h"
#include "KLExportSizes.h"
#include "KLMessageBox.h"
#include "ui_KLExportSettings.h"

#include <QtCore/QSignalBlocker>

namespace
{
QString ExportSettingsResolutionText(const QSize& size)
{
    return KLExportSettings::tr("Conform to %1x%2").arg(size.width()).arg(size.height());
}

// The remembered row after a row of the combo was inserted or removed: it
// keeps naming the same entry, and falls back to the row before "Custom"
// when its own entry went.
int ExportSettingsFollowRow(int remembered, int changedRow, bool inserted, int count)
{
    // Here count is taken after the change, so count - 2 is the last row before "Custom".
    // Inserting at row 2 moves a remembered 2 to 3, and removing row 1 moves a remembered 3 to 2.
    // Removing row 3 of 5 rows leaves 4, so a remembered 3 is capped to 2.
    if (inserted && changedRow <= remembered)
        ++remembered;
    else if (!inserted && changedRow < remembered)
        --remembered;
    return qMin(remembered, count - 2);
}
} // namespace

KLExportSettings::KLExportSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pForm(new Ui::ExportAndShareSettings)
{
    m_pForm->setupUi(this);
    m_pForm->m_pExportResolution->setFocusPolicy(Qt::NoFocus);
    m_pForm->m_pExportSize->setFocusPolicy(Qt::NoFocus);
    m_pForm->m_pExportFileFormat->setFocusPolicy(Qt::NoFocus);

    // The first item added to an empty combo becomes current, so the remembered row starts at "No
    // limits". The item data -1 stands for no limit.
    m_pForm->m_pExportSize->addItem(tr("No limits"), -1);
    for (qint64 bytes : KLExportSizes::GetList())
        m_pForm->m_pExportSize->addItem(SizeOnDiskText(bytes), qlonglong(bytes));
    m_lastSizeRow = m_pForm->m_pExportSize->currentIndex();
    if (KLExportSizes* sizes = KLExportSizes::GetInstance())
    {
        connect(sizes, &KLExportSizes::Inserted, this, &KLExportSettings::OnSizeInserted);
        connect(sizes, &KLExportSizes::Changhed, this, &KLExportSettings::OnSizeChanged);
        connect(sizes, &KLExportSizes::Removed, this, &KLExportSettings::OnSizeRemoved);
    }
    // "Custom" has to stay the last row, because the index handler recognises it by position. The
    // handler is connected after the filling, so adding rows does not run it.
    m_pForm->m_pExportSize->addItem(tr("Custom"), -1);
    connect(m_pForm->m_pExportSize, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLExportSettings::OnSizeIndexChanged);

    m_pForm->m_pExportResolution->addItem(tr("No limits"), QSize(-1, -1));
    for (const QSize& size : KLExportResolutions::GetList())
        m_pForm->m_pExportResolution->addItem(ExportSettingsResolutionText(size), size);
    m_pForm->m_pExportResolution->addItem(tr("Custom"), QSize(-1, -1));
    m_lastResolutionRow = m_pForm->m_pExportResolution->currentIndex();
    if (KLExportResolutions* resolutions = KLExportResolutions::GetInstance())
    {
        connect(resolutions, &KLExportResolutions::Inserted, this, &KLExportSettings::OnResolutionInserted);
        connect(resolutions, &KLExportResolutions::Changhed, this, &KLExportSettings::OnResolutionChanged);
        connect(resolutions, &KLExportResolutions::Removed, this, &KLExportSettings::OnResolutionRemoved);
    }
    connect(m_pForm->m_pExportResolution, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLExportSettings::OnResolutionIndexChanged);

    for (const QString& format : {QStringLiteral("JPG"), QStringLiteral("PNG"), QStringLiteral("BMP")})
        m_pForm->m_pExportFileFormat->addItem(format, format);
    connect(m_pForm->m_pExportFileFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLExportSettings::OnFormatChanged);
}

KLExportSettings::~KLExportSettings()
{
    delete m_pForm;
}

// Whole mebibytes are shown as Mb, other values as Kb rounded down: 5242880 gives "5 Mb" and
// 1572864 gives "1536 Kb".
QString KLExportSettings::SizeOnDiskText(qint64 bytes)
{
    constexpr qint64 mebibyte = 1048576;
    if (bytes % mebibyte == 0)
        return tr("%1 Mb").arg(bytes / mebibyte);
    return tr("%1 Kb").arg(bytes / 1024);
}

// The match is exact and case-sensitive; without such a row the result is an empty string.
QString KLExportSettings::GetDefaultExportFileFormat() const
{
    const int row =
        m_pForm->m_pExportFileFormat->findText(QStringLiteral("JPG"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return row < 0 ? QString() : m_pForm->m_pExportFileFormat->itemData(row).toString();
}

QString KLExportSettings::GetExportFileFormat() const
{
    return m_pForm->m_pExportFileFormat->currentData().toString();
}

// The limit in bytes as stored with the selected row, or -1 for "No limits".
int KLExportSettings::GetExportFileLimit() const
{
    return m_pForm->m_pExportSize->currentData().toInt();
}

// Without a limit this is QSize(-1, -1), for which isValid() is false.
QSize KLExportSettings::GetExportSize() const
{
    return m_pForm->m_pExportResolution->currentData().toSize();
}

bool KLExportSettings::IsSizeUnlimitedFormat() const
{
    const QString format = GetExportFileFormat();
    return format == QLatin1String("PNG") || format == QLatin1String("BMP");
}

// With a limit chosen in row 3, switching to PNG shows row 0 but m_lastSizeRow stays 3, because
// OnSizeIndexChanged returns early for such formats. Going back to JPG selects row 3 again.
void KLExportSettings::OnFormatChanged(int)
{
    if (IsSizeUnlimitedFormat())
    {
        m_pForm->m_pExportSize->setEnabled(false);
        m_pForm->m_pExportSize->setCurrentIndex(0);
        return;
    }
    m_pForm->m_pExportSize->setCurrentIndex(m_lastSizeRow);
    m_pForm->m_pExportSize->setEnabled(true);
}

void KLExportSettings::OnResolutionInserted(int index)
{
    QComboBox* combo = m_pForm->m_pExportResolution;
    // Inserting above the current row shifts the current index and would signal it. If "Custom" is
    // current, that signal would open the input dialog again.
    const QSignalBlocker blocker(combo);
    const QSize size = KLExportResolutions::Get(index);
    // The "No limits" row puts combo rows one ahead of table indexes.
    combo->insertItem(index + 1, ExportSettingsResolutionText(size), size);
    m_lastResolutionRow = ExportSettingsFollowRow(m_lastResolutionRow, index + 1, true, combo->count());
}

void KLExportSettings::OnSizeInserted(int index)
{
    QComboBox* combo = m_pForm->m_pExportSize;
    const QSignalBlocker blocker(combo);
    const qint64 bytes = KLExportSizes::Get(index);
    combo->insertItem(index + 1, SizeOnDiskText(bytes), qlonglong(bytes));
    m_lastSizeRow = ExportSettingsFollowRow(m_lastSizeRow, index + 1, true, combo->count());
}

// A change moves no rows, so the remembered row needs no adjustment. Text and data are both
// replaced, since the getters read only the data.
void KLExportSettings::OnResolutionChanged(int index)
{
    const QSize size = KLExportResolutions::Get(index);
    m_pForm->m_pExportResolution->setItemText(index + 1, ExportSettingsResolutionText(size));
    m_pForm->m_pExportResolution->setItemData(index + 1, size);
}

void KLExportSettings::OnSizeChanged(int index)
{
    const qint64 bytes = KLExportSizes::Get(index);
    m_pForm->m_pExportSize->setItemText(index + 1, SizeOnDiskText(bytes));
    m_pForm->m_pExportSize->setItemData(index + 1, qlonglong(bytes));
}

void KLExportSettings::OnResolutionRemoved(int index)
{
    QComboBox* combo = m_pForm->m_pExportResolution;
    const QSignalBlocker blocker(combo);
    combo->removeItem(index + 1);
    // The cap depends on the new row count, so this has to follow removeItem. As signals are
    // blocked, the remembered row is set here and not by the index handler.
    m_lastResolutionRow = ExportSettingsFollowRow(m_lastResolutionRow, index + 1, false, combo->count());
    // The selected entry went: the combo follows the remembered row rather
    // than resting on "Custom" or on the entry that moved up.
    combo->setCurrentIndex(m_lastResolutionRow);
}

void KLExportSettings::OnSizeRemoved(int index)
{
    QComboBox* combo = m_pForm->m_pExportSize;
    const QSignalBlocker blocker(combo);
    combo->removeItem(index + 1);
    m_lastSizeRow = ExportSettingsFollowRow(m_lastSizeRow, index + 1, false, combo->count());
    // For PNG and BMP the disabled combo stays on "No limits". The remembered row was still
    // adjusted above, so a later return to JPG restores the right entry.
    if (!IsSizeUnlimitedFormat())
        combo->setCurrentIndex(m_lastSizeRow);
}

// The first and last rows are left out because they hold placeholder data, not table entries. The
// result is a combo row, not a table index, or -1.
int KLExportSettings::FindResolution(const QSize& size) const
{
    for (int row = 1; row < m_pForm->m_pExportResolution->count() - 1; ++row)
    {
        if (m_pForm->m_pExportResolution->itemData(row).toSize() == size)
            return row;
    }
    return -1;
}

int KLExportSettings::FindSize(qint64 bytes) const
{
    for (int row = 1; row < m_pForm->m_pExportSize->count() - 1; ++row)
    {
        if (m_pForm->m_pExportSize->itemData(row).toLongLong() == bytes)
            return row;
    }
    return -1;
}

// An ordinary row is simply remembered. "Custom" is never left selected: it opens the dialog, and
// the combo then moves to the new entry or back to the remembered row.
void KLExportSettings::OnResolutionIndexChanged(int row)
{
    QComboBox* combo = m_pForm->m_pExportResolution;
    if (row != combo->count() - 1)
    {
        m_lastResolutionRow = row;
        return;
    }
    int target = m_lastResolutionRow;
    KLExportResolutionInputDialog dialog(this);
    dialog.setWindowTitle(tr("Add dimensions"));
    if (dialog.Exec() == 1)
    {
        const QSize size = dialog.GetResolution();
        if (FindResolution(size) < 0)
        {
            // Adding to the table changes this combo through OnResolutionInserted while "Custom"
            // is current, so the handler is detached to keep it from running inside itself.
            disconnect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                       &KLExportSettings::OnResolutionIndexChanged);
            // Add returns a table index, hence the + 1. The row must already be in the combo when
            // it is selected below.
            target = KLExportResolutions::Add(size) + 1;
            connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &KLExportSettings::OnResolutionIndexChanged);
        }
        else
        {
            KLMessageBox::Warning(this, tr("Varnex"),
                                  tr("Dimensions '%1' already exist.")
                                      .arg(tr("%1 x %2").arg(size.width()).arg(size.height())),
                                  KLMessageBox::Ok, KLMessageBox::Ok);
        }
    }
    // The handler is connected again by now, so this move runs it once more with an ordinary row,
    // which stores target as the remembered one. After a cancel or a duplicate, target is still
    // the earlier choice.
    combo->setCurrentIndex(target);
}

void KLExportSettings::OnSizeIndexChanged(int row)
{
    // OnFormatChanged forces row 0 for these formats; storing that would lose the limit to restore
    // for JPG.
    if (IsSizeUnlimitedFormat())
        return;
    QComboBox* combo = m_pForm->m_pExportSize;
    if (row != combo->count() - 1)
    {
        m_lastSizeRow = row;
        return;
    }
    // Same course as in OnResolutionIndexChanged: detach, add, attach again, then select. A
    // duplicate returns to the earlier choice and does not select the existing entry.
    int target = m_lastSizeRow;
    KLExportSizeInputDialog dialog(this);
    dialog.setWindowTitle(tr("Add size on disk"));
    if (dialog.Exec() == 1)
    {
        const qint64 bytes = dialog.GetSize();
        if (FindSize(bytes) < 0)
        {
            disconnect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                       &KLExportSettings::OnSizeIndexChanged);
            target = KLExportSizes::Add(bytes) + 1;
            connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &KLExportSettings::OnSizeIndexChanged);
        }
        else
        {
            KLMessageBox::Warning(this, tr("Varnex"), tr("Size on disk '%1' already exists.").arg(SizeOnDiskText(bytes)),
                                  KLMessageBox::Ok, KLMessageBox::Ok);
        }
    }
    combo->setCurrentIndex(target);
}
