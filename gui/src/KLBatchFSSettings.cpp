/*
 * Shows the output settings of one batch as eight clickable lines and opens an editor for the line
 * clicked. An editor copies the settings into a dialog or menu and writes them back after
 * acceptance; changes from elsewhere arrive through the settings' signals and make SyncSettings
 * rewrite all lines. The batch may vanish while an editor runs its event loop, so the settings
 * pointer is tested again after each one. While the crop or transformation dialog is open, the
 * matching getter returns its unsaved values, so listeners can follow the edit.
 */
#include "KLBatchFSSettings.h"

#include "KLBatchAdvancedOutputDialog.h"
#include "KLBatchOutputCropDialog.h"
#include "KLFileNamingDialog.h"
#include "KLOutputFormatEditDialog.h"
#include "KLOutputImageSizeDialog.h"
#include "KLOutputTransformationDialog.h"
#include "KLProfileDisplayName.h"
#include "VNApplication.h"
#include "VNCMSProfile.h"
#include "VNFileDialog.h"
#include "ui_KLBatchFSSettings.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QMenu>

namespace
{
using FSSettingsSignal = void (KLBatchOutputSettings::*)();

// The change signals that rewrite the lines.
const FSSettingsSignal FSSettingsChanges[] = {
    &KLBatchOutputSettings::FolderStructureChanged, &KLBatchOutputSettings::FormatChanged,
    &KLBatchOutputSettings::NamingChanged,          &KLBatchOutputSettings::PathChanged,
    &KLBatchOutputSettings::RestrictionChanged,     &KLBatchOutputSettings::PrefixSeparatorChanged,
    &KLBatchOutputSettings::SuffixSeparatorChanged, &KLBatchOutputSettings::TransformationChanged,
    &KLBatchOutputSettings::CropChanged,            &KLBatchOutputSettings::AdvancedSettingsChanged};

// Uses the class name as context, the same one tr() uses in the members, so free functions and
// members share their translations.
QString FSSettingsTr(const char* text)
{
    return QCoreApplication::translate("KLBatchFSSettings", text);
}

QString FSSettingsSizeLine(KLBatchOutputSettings::Restriction restriction, double size, KLBatchOutputSettings::Unit unit,
                           KLBatchOutputSettings::Side side)
{
    QString line = KLOutputImageSizeDialog::GetString(restriction);
    // Size, unit and side mean nothing when the original size is kept, so the line ends here.
    if (restriction == KLBatchOutputSettings::RestrictionOriginal)
        return line;
    // Six significant digits without trailing zeros: 2000 gives "2000" and 12.5 gives "12.5", but
    // 1234567 would give "1.23457e+06".
    line += QStringLiteral(" %1").arg(QString::number(size, 'g', 6));
    line += KLOutputImageSizeDialog::GetString(unit);
    line += QStringLiteral(" %1 ").arg(FSSettingsTr("on"));
    return line + KLOutputImageSizeDialog::GetString(side);
}

// Joins the names of the three templates in the order given and skips those whose name is empty,
// so no stray plus sign appears.
QString FSSettingsNamingLine(const KLBatchOutputSettings::NamingTemplate (&types)[3])
{
    QString line;
    for (KLBatchOutputSettings::NamingTemplate type : types)
    {
        const QString name = KLFileNamingDialog::GetString(type);
        if (name.isEmpty())
            continue;
        if (!line.isEmpty())
            line += QLatin1Char('+');
        // The outer percent signs stay as text, since only %1 is a placeholder. Names A and B thus
        // end up as "%A%+%B%".
        line += QStringLiteral("%%1%").arg(name);
    }
    return line;
}

QString FSSettingsTransformationLine(const KLBatchOutputSettings::Transformation& transformation)
{
    if (!transformation.state)
        return FSSettingsTr("No transformation");
    QString line = FSSettingsTr("Angle: %1%2").arg(transformation.angle).arg(QChar(0x00BA));
    if (transformation.shadowEnabled)
        line += FSSettingsTr(" with shadow");
    return line;
}

QString FSSettingsCropLine(const KLBatchOutputSettings::Crop& crop)
{
    if (!crop.enabled)
        return FSSettingsTr("No crop");
    // An alignment with neither left nor right counts as centred; the same holds for top and
    // bottom below.
    const QString horizontal = crop.alignment.testFlag(Qt::AlignLeft)    ? FSSettingsTr("L")
                               : crop.alignment.testFlag(Qt::AlignRight) ? FSSettingsTr("R")
                                                                         : FSSettingsTr("C");
    const QString vertical = crop.alignment.testFlag(Qt::AlignTop)      ? FSSettingsTr("T")
                             : crop.alignment.testFlag(Qt::AlignBottom) ? FSSettingsTr("B")
                                                                        : FSSettingsTr("C");
    // The first call fills %1 and %2 with the letters, the next two the lowest numbers left, %3
    // and %4. A crop of 800 by 600 at the top left reads "800 x 600 LT". The numbering lets a
    // translation reorder the parts.
    return FSSettingsTr("%3 x %4 %1%2").arg(horizontal, vertical).arg(crop.width).arg(crop.height);
}

QString FSSettingsProfileLine(const QByteArray& profile)
{
    if (profile.isEmpty())
        return FSSettingsTr("Not set");
    VNCMSProfile loaded;
    loaded.FromByteArray(profile);
    return KLProfileDisplayName(loaded);
}

QString FSSettingsStructureName(int structure)
{
    // Any value other than KeepInputFolders gets the one-folder text, so SyncSettings checks for a
    // known value before calling.
    return structure == KLBatchOutputSettings::KeepInputFolders ? FSSettingsTr("Use from input")
                                                                : FSSettingsTr("Put all files in one folder");
}
} // namespace

// Keeps one change signal of the settings away from SyncSettings while an
// editor writes its values, so that the lines are not rebuilt once per value.
class KLBatchFSSettings::LineEdit
{
public:
    // Only the named signal is held back. A setter that raises another of the listed signals still
    // leads to SyncSettings.
    LineEdit(KLBatchFSSettings* panel, FSSettingsSignal signal)
        : m_panel(panel)
        , m_signal(signal)
    {
        QObject::disconnect(m_panel->m_pSettings, m_signal, m_panel, &KLBatchFSSettings::SyncSettings);
    }
    // Runs at the end of the editor's scope, after the values are written. The settings may be
    // gone by then, hence the test. If they were exchanged meanwhile, ConnectSettings has already
    // connected the new object, and the unique connection prevents a second one.
    ~LineEdit()
    {
        if (m_panel->m_pSettings)
            QObject::connect(m_panel->m_pSettings, m_signal, m_panel, &KLBatchFSSettings::SyncSettings,
                             Qt::UniqueConnection);
    }
    // A copy would restore the connection as soon as it died, while the first guard is still in
    // use.
    LineEdit(const LineEdit&) = delete;
    LineEdit& operator=(const LineEdit&) = delete;

private:
    KLBatchFSSettings* m_panel;
    FSSettingsSignal m_signal;
};

KLBatchFSSettings::KLBatchFSSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pForm(new Ui::BatchFSSettings)
    , m_pTransformationDialog(nullptr)
    , m_pCropDialog(nullptr)
{
    m_pForm->setupUi(this);
    connect(m_pForm->m_pImageSize, &QPushButton::clicked, this, &KLBatchFSSettings::OnImageSize);
    connect(m_pForm->m_pImageCrop, &QPushButton::clicked, this, &KLBatchFSSettings::OnImageCrop);
    connect(m_pForm->m_pTransformation, &QPushButton::clicked, this, &KLBatchFSSettings::OnOutputTransformation);
    connect(m_pForm->m_pImageFormat, &QPushButton::clicked, this, &KLBatchFSSettings::OnImageFormat);
    connect(m_pForm->m_pOutputFolder, &QPushButton::clicked, this, &KLBatchFSSettings::OnOutputFolder);
    connect(m_pForm->m_pFolderStructure, &QPushButton::clicked, this, &KLBatchFSSettings::OnFolderStructure);
    connect(m_pForm->m_pNaming, &QPushButton::clicked, this, &KLBatchFSSettings::OnNaming);
    connect(m_pForm->m_pAdvanced, &QPushButton::clicked, this, &KLBatchFSSettings::OnAdvanced);
    EnableLinks();
    // Shows the no-batch lines until a batch is attached.
    SyncSettings();
}

KLBatchFSSettings::~KLBatchFSSettings()
{
    delete m_pForm;
}

// Null detaches the batch. Passing the same object again keeps the connections but still rewrites
// the lines and tells listeners to read the transformation again.
void KLBatchFSSettings::SetOutputSettings(KLBatchOutputSettings* settings)
{
    if (settings != m_pSettings)
    {
        // The old batch is disconnected while the pointer still refers to it; otherwise its later
        // changes would keep triggering rewrites.
        if (m_pSettings)
            ConnectSettings(false);
        m_pSettings = settings;
        if (m_pSettings)
            ConnectSettings(true);
    }
    EnableLinks();
    SyncSettings();
    emit TransformationSettingsChanged();
}

// Works on the current m_pSettings, so it has to be called with false before the pointer is
// replaced and with true afterwards.
void KLBatchFSSettings::ConnectSettings(bool on)
{
    if (on)
    {
        connect(m_pSettings, &QObject::destroyed, this, &KLBatchFSSettings::OnSettingsDestroyed, Qt::UniqueConnection);
        for (FSSettingsSignal change : FSSettingsChanges)
            connect(m_pSettings, change, this, &KLBatchFSSettings::SyncSettings, Qt::UniqueConnection);
        return;
    }
    disconnect(m_pSettings, &QObject::destroyed, this, &KLBatchFSSettings::OnSettingsDestroyed);
    for (FSSettingsSignal change : FSSettingsChanges)
        disconnect(m_pSettings, change, this, &KLBatchFSSettings::SyncSettings);
}

void KLBatchFSSettings::EnableLinks()
{
    for (KLLinkLabel* link : {m_pForm->m_pImageSize, m_pForm->m_pImageCrop, m_pForm->m_pTransformation,
                              m_pForm->m_pImageFormat, m_pForm->m_pOutputFolder, m_pForm->m_pFolderStructure,
                              m_pForm->m_pNaming, m_pForm->m_pAdvanced})
        link->setEnabled(!m_pSettings.isNull());
}

// Keeps label and tooltip the same for a line that has a value; the no-batch lines set the two
// apart.
void KLBatchFSSettings::ShowLine(KLLinkLabel* link, const QString& text)
{
    link->SetText(text);
    link->setToolTip(text);
}

KLBatchOutputSettings::Crop KLBatchFSSettings::GetCropSettings() const
{
    // An open dialog takes precedence over the stored crop. With neither dialog nor batch the
    // result is a default crop.
    if (m_pCropDialog)
        return m_pCropDialog->GetCrop();
    return m_pSettings ? m_pSettings->GetCropSettings() : KLBatchOutputSettings::Crop();
}

KLBatchOutputSettings::Transformation KLBatchFSSettings::GetTransformationSettings() const
{
    if (m_pTransformationDialog)
        return m_pTransformationDialog->GetTransformation();
    return m_pSettings ? m_pSettings->GetTransformationSettings() : KLBatchOutputSettings::Transformation();
}

void KLBatchFSSettings::OnImageSize()
{
    if (!m_pSettings)
        return;
    KLOutputImageSizeDialog dialog(this);
    dialog.SetRestriction(m_pSettings->GetRestriction());
    dialog.SetUnit(m_pSettings->GetUnit());
    dialog.SetSide(m_pSettings->GetSide());
    dialog.SetSize(m_pSettings->GetSize());
    dialog.SetResolution(m_pSettings->GetResolution());
    // Exec returns 1 for acceptance. The second test is needed because the batch can be destroyed
    // while the dialog is open.
    if (dialog.Exec() != 1 || !m_pSettings)
        return;
    const LineEdit edit(this, &KLBatchOutputSettings::RestrictionChanged);
    const KLBatchOutputSettings::Restriction restriction = dialog.GetRestriction();
    m_pSettings->SetRestriction(restriction);
    // For the original size the stored size, unit and side stay as they were, ready for when a
    // restriction is chosen again. The resolution below is stored in either case.
    if (restriction != KLBatchOutputSettings::RestrictionOriginal)
    {
        m_pSettings->SetSize(dialog.GetSize());
        m_pSettings->SetUnit(dialog.GetUnit());
        m_pSettings->SetSide(dialog.GetSide());
    }
    m_pSettings->SetResolution(dialog.GetResolution());
    // SyncSettings is held back for this signal, so the line is written here from the dialog's
    // values.
    ShowLine(m_pForm->m_pImageSize,
             FSSettingsSizeLine(restriction, dialog.GetSize(), dialog.GetUnit(), dialog.GetSide()));
}

void KLBatchFSSettings::OnImageCrop()
{
    if (!m_pSettings)
        return;
    KLBatchOutputCropDialog dialog(this);
    // Set before the connection and SetCrop, so that a listener reacting to DataChanged already
    // reads the dialog and not the stored crop.
    m_pCropDialog = &dialog;
    connect(&dialog, &KLBatchOutputCropDialog::DataChanged, this, &KLBatchFSSettings::CropSettingsChanged);
    dialog.SetCrop(m_pSettings->GetCropSettings());
    // There is no LineEdit here, so the settings' own CropChanged signal can rewrite the line.
    if (dialog.Exec() == 1 && m_pSettings)
        m_pSettings->SetCropSettings(dialog.GetCrop());
    // The dialog dies with this function, so the pointer must not outlive it. Clearing it before
    // the signal also makes listeners read the stored crop again, which takes back a preview after
    // a cancel.
    m_pCropDialog = nullptr;
    emit CropSettingsChanged();
}

void KLBatchFSSettings::OnOutputTransformation()
{
    if (!m_pSettings)
        return;
    KLOutputTransformationDialog dialog(this);
    // Follows the same order as the crop editor: pointer first, then connection and values, and
    // the pointer cleared before the closing signal.
    m_pTransformationDialog = &dialog;
    connect(&dialog, &KLOutputTransformationDialog::DataChanged, this,
            &KLBatchFSSettings::TransformationSettingsChanged);
    dialog.SetTransformation(m_pSettings->GetTransformationSettings());
    if (dialog.Exec() == 1 && m_pSettings)
        m_pSettings->SetTransformationSettings(dialog.GetTransformation());
    m_pTransformationDialog = nullptr;
    emit TransformationSettingsChanged();
}

void KLBatchFSSettings::OnImageFormat()
{
    if (!m_pSettings)
        return;
    QString format;
    QByteArray compression;
    // Fills both variables, which are later reused for the dialog's answer.
    m_pSettings->GetFormat(format, compression);
    KLOutputFormatEditDialog dialog(this);
    dialog.SetFormat(format, compression);
    if (dialog.Exec() != 1 || !m_pSettings)
        return;
    const LineEdit edit(this, &KLBatchOutputSettings::FormatChanged);
    format = dialog.GetFormat();
    compression = dialog.GetCompressionSettings();
    m_pSettings->SetFormat(format, compression);
    ShowLine(m_pForm->m_pImageFormat, KLOutputFormatEditDialog::GetCompressionDesc(format, compression));
}

void KLBatchFSSettings::OnOutputFolder()
{
    if (!m_pSettings)
        return;
    const QString path = m_pSettings->GetPath();
    // The chooser opens in the parent of the current folder, so that for /out/batch it starts in
    // /out. Without a path it starts where the last choice was remembered.
    const QString start = path.isEmpty() ? VNApplication::GetBatchPathOutput() : QFileInfo(path).absolutePath();
    const QString chosen = VNFileDialog::GetExistingDirectory(tr("Select output folder"), start);
    if (chosen.isEmpty())
        return;
    // Remembered for the application, not for the batch, and so stored before the test whether the
    // batch still exists.
    VNApplication::SetBatchPathOutput(QFileInfo(chosen).absolutePath());
    if (!m_pSettings)
        return;
    const LineEdit edit(this, &KLBatchOutputSettings::PathChanged);
    ShowLine(m_pForm->m_pOutputFolder, chosen);
    m_pSettings->SetPath(chosen);
}

void KLBatchFSSettings::OnFolderStructure()
{
    if (!m_pSettings)
        return;
    KLLinkLabel* link = m_pForm->m_pFolderStructure;
    QMenu menu(link);
    const QAction* keep = menu.addAction(FSSettingsStructureName(KLBatchOutputSettings::KeepInputFolders));
    const QAction* one = menu.addAction(FSSettingsStructureName(KLBatchOutputSettings::OneFolder));
    // Returns null when the menu is dismissed. The actions belong to the menu, so they stay valid
    // for the comparison and the text below.
    const QAction* chosen = menu.exec(link->mapToGlobal(QPoint(0, 0)));
    if (!m_pSettings)
        return;
    const LineEdit edit(this, &KLBatchOutputSettings::FolderStructureChanged);
    if (chosen && (chosen == keep || chosen == one))
    {
        link->SetText(chosen->text());
        m_pSettings->SetFolderStructure(chosen == keep ? KLBatchOutputSettings::KeepInputFolders
                                                       : KLBatchOutputSettings::OneFolder);
    }
    // Runs after a dismissed menu too, when it just repeats the text already shown.
    link->setToolTip(link->GetText());
}

void KLBatchFSSettings::OnNaming()
{
    if (!m_pSettings)
        return;
    const KLBatchOutputSettings::NamingPart parts[] = {KLBatchOutputSettings::Prefix, KLBatchOutputSettings::Middle,
                                                       KLBatchOutputSettings::Suffix};
    QString format;
    QByteArray compression;
    m_pSettings->GetFormat(format, compression);
    KLFileNamingDialog dialog(this);
    dialog.SetFormat(format);
    // The dialog gets the values of all parts, including those their current template doesn't use,
    // so they are there if the user switches template.
    for (KLBatchOutputSettings::NamingPart part : parts)
    {
        dialog.SetType(part, m_pSettings->GetNamingTemplate(part));
        dialog.SetCustomString(part, m_pSettings->GetCustomTemplate(part));
        dialog.SetStartNumber(part, m_pSettings->GetStartNumber(part));
        dialog.SetDigitsCount(part, m_pSettings->GetDigitsCount(part));
    }
    dialog.SetPrefixSeparator(m_pSettings->GetPrefixSeparator());
    dialog.SetSuffixSeparator(m_pSettings->GetSuffixSeparator());
    if (dialog.Exec() != 1 || !m_pSettings)
        return;
    const LineEdit edit(this, &KLBatchOutputSettings::NamingChanged);
    KLBatchOutputSettings::NamingTemplate types[3];
    for (KLBatchOutputSettings::NamingPart part : parts)
    {
        const KLBatchOutputSettings::NamingTemplate type = dialog.GetType(part);
        // The part serves as array index, so the three parts must be numbered 0 to 2, and the line
        // shows them in that order.
        types[part] = type;
        m_pSettings->SetNamingTemplate(part, type);
        // Only the values that the chosen template uses are written. Switching from a running
        // number to custom text, for example, keeps the stored start number and digit count.
        if (type == KLBatchOutputSettings::RunningNumber)
        {
            m_pSettings->SetStartNumber(part, dialog.GetStartNumber(part));
            m_pSettings->SetDigitsCount(part, dialog.GetDigitsCount(part));
        }
        else if (type == KLBatchOutputSettings::CustomText)
            m_pSettings->SetCustomTemplate(part, dialog.GetCustomString(part));
    }
    ShowLine(m_pForm->m_pNaming, FSSettingsNamingLine(types));
    // The separators don't appear in the line. Their own change signals are not held back by the
    // guard above, which covers NamingChanged alone.
    m_pSettings->SetPrefixSeparator(dialog.GetPrefixSeparator());
    m_pSettings->SetSuffixSeparator(dialog.GetSuffixSeparator());
}

void KLBatchFSSettings::OnAdvanced()
{
    if (!m_pSettings)
        return;
    QByteArray profile = m_pSettings->GetICCProfile();
    // Gives the dialog something to preselect. The default is not stored unless the dialog is
    // accepted.
    if (profile.isEmpty())
        profile = KLBatchAdvancedOutputDialog::GetDefaultProfile();
    KLBatchAdvancedOutputDialog dialog(profile, this);
    if (dialog.Exec() != 1 || !m_pSettings)
        return;
    const LineEdit edit(this, &KLBatchOutputSettings::AdvancedSettingsChanged);
    profile = dialog.GetProfile();
    m_pSettings->SetICCProfile(profile);
    ShowLine(m_pForm->m_pAdvanced, FSSettingsProfileLine(profile));
}

void KLBatchFSSettings::OnSettingsDestroyed()
{
    // Cleared first, so that the two calls below see no batch, disable the links and show the
    // empty lines instead of reading an object under destruction.
    m_pSettings = nullptr;
    EnableLinks();
    SyncSettings();
}

// Rewrites every line whichever signal arrived, since one slot serves all of them. It only reads
// the settings, so it can't set off another change.
void KLBatchFSSettings::SyncSettings()
{
    Ui::BatchFSSettings& form = *m_pForm;
    if (!m_pSettings)
    {
        for (KLLinkLabel* link : {form.m_pImageSize, form.m_pImageCrop, form.m_pTransformation, form.m_pImageFormat,
                                  form.m_pOutputFolder, form.m_pFolderStructure, form.m_pNaming, form.m_pAdvanced})
        {
            link->SetText(QString());
            link->setToolTip(tr("Not set"));
        }
        // Must follow the loop, which has just given this link the general tooltip.
        form.m_pOutputFolder->setToolTip(tr("Empty"));
        return;
    }
    const KLBatchOutputSettings& settings = *m_pSettings;
    ShowLine(form.m_pImageSize, FSSettingsSizeLine(settings.GetRestriction(), settings.GetSize(), settings.GetUnit(),
                                                   settings.GetSide()));
    QString format;
    QByteArray compression;
    settings.GetFormat(format, compression);
    ShowLine(form.m_pImageFormat, KLOutputFormatEditDialog::GetCompressionDesc(format, compression));
    const QString path = settings.GetPath();
    ShowLine(form.m_pOutputFolder, path.isEmpty() ? tr("No folder") : path);
    const int structure = settings.GetFolderStructure();
    // An unknown value leaves the previous line standing, because the name function would pass it
    // off as one folder.
    if (structure == KLBatchOutputSettings::KeepInputFolders || structure == KLBatchOutputSettings::OneFolder)
        ShowLine(form.m_pFolderStructure, FSSettingsStructureName(structure));
    // Listed in the order in which the parts make up the name, as OnNaming does by index.
    const KLBatchOutputSettings::NamingTemplate types[3] = {settings.GetNamingTemplate(KLBatchOutputSettings::Prefix),
                                                            settings.GetNamingTemplate(KLBatchOutputSettings::Middle),
                                                            settings.GetNamingTemplate(KLBatchOutputSettings::Suffix)};
    ShowLine(form.m_pNaming, FSSettingsNamingLine(types));
    ShowLine(form.m_pTransformation, FSSettingsTransformationLine(settings.GetTransformationSettings()));
    ShowLine(form.m_pImageCrop, FSSettingsCropLine(settings.GetCropSettings()));
    ShowLine(form.m_pAdvanced, FSSettingsProfileLine(settings.GetICCProfile()));
}
