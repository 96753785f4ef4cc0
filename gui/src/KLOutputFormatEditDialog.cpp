/*
 * Edits one output format of a batch together with its compression settings. The combo box chooses
 * the format, and the plugin for that format supplies a settings widget placed in the form's grid.
 * A user's choice goes through OnFormatChanged and starts with empty settings, while SetFormat
 * bypasses that slot to load stored ones. The getters turn the selection and the plugin's widget
 * back into a format and bytes.
 */
#include "KLOutputFormatEditDialog.h"

#include "KLBatchOutputSettings.h"
#include "VNImageFileManager.h"
#include "VNImageFilePlugin.h"
#include "ui_KLOutputFormatEditDialog.h"

#include <QtWidgets/QGridLayout>

namespace
{
// The system's own layered format is never an output format of a batch.
const char FormatLayeredDocument[] = "VARNX";
} // namespace

class KLOutputFormatEditDialog::Private
{
public:
    explicit Private(KLOutputFormatEditDialog* dialog)
        : q(dialog)
    {
    }

    void Init()
    {
        if (QLayout* own = q->layout())
            own->setSizeConstraint(QLayout::SetFixedSize);
        widget = nullptr;
        plugin = nullptr;
        form.setupUi(q->Content());
        q->setWindowTitle(q->Content()->windowTitle());
        // ShowWidget casts this layout to QGridLayout, so the settings area must keep a grid.
        auto* grid = new QGridLayout(form.m_pSettingsContent);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        connect(form.m_pButtonBox, &QDialogButtonBox::accepted, q, &KLDialog::Accept);
        connect(form.m_pButtonBox, &QDialogButtonBox::rejected, q, &KLDialog::Reject);
        Connect();
        q->resize(350, q->sizeHint().height());
        FillFormats();
    }

    void Connect()
    {
        connect(form.m_pOutputFormat, qOverload<int>(&QComboBox::currentIndexChanged), q,
                &KLOutputFormatEditDialog::OnFormatChanged);
    }

    void FillFormats()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        if (!manager)
            return;
        // The original format comes first, and GetFormat and GetCompressionSettings rely on it
        // being at index 0.
        QStringList formats(KLBatchOutputSettings::GetOriginalFormatName());
        for (const QString& format : manager->GetSupportedWriteFormats())
        {
            const QString upper = format.toUpper();
            if (upper != QLatin1String(FormatLayeredDocument))
                formats.append(upper);
        }
        // Adding the first item moves the index from -1 to 0, which would call OnFormatChanged;
        // the blocker holds that back while the list is filled.
        const QSignalBlocker blocker(form.m_pOutputFormat);
        form.m_pOutputFormat->addItems(formats);
    }

    // Takes the settings widget off the form at once but destroys it later, from the event loop.
    // The widget and plugin pointers are cleared together, because the widget can be read only by
    // the plugin that made it.
    void RemoveWidget()
    {
        if (!widget)
            return;
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
        widget = nullptr;
        plugin = nullptr;
    }

    // Expects RemoveWidget to have run first, since it overwrites the widget pointer without
    // looking at the old one. If there is no selection, manager, plugin or widget, both pointers
    // stay null and the settings area stays empty.
    void ShowWidget(const QByteArray& settings)
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        if (form.m_pOutputFormat->currentIndex() < 0 || !manager)
            return;
        const QString format = form.m_pOutputFormat->currentText();
        VNImageFilePlugin* owner = manager->GetPluginForRead(format);
        QWidget* created = owner ? owner->GetCompressionWidget(format, settings) : nullptr;
        if (!created)
            return;
        // The grid gives the widget a parent, so the form owns it until RemoveWidget detaches it.
        static_cast<QGridLayout*>(form.m_pSettingsContent->layout())->addWidget(created, 0, 0);
        created->show();
        widget = created;
        plugin = owner;
    }

    void UpdateCompressionWidget(int index)
    {
        RemoveWidget();
        if (index != -1)
            ShowWidget(QByteArray());
    }

    KLOutputFormatEditDialog* q;
    Ui::OutputFormatEditDialog form;
    QWidget* widget = nullptr;
    VNImageFilePlugin* plugin = nullptr;
};

KLOutputFormatEditDialog::KLOutputFormatEditDialog(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , d(new Private(this))
{
    d->Init();
}

KLOutputFormatEditDialog::~KLOutputFormatEditDialog()
{
    delete d;
}

void KLOutputFormatEditDialog::SetFormat(const QString& format, const QByteArray& settings)
{
    const QString text = format == KLBatchOutputSettings::GetOriginalFormat()
                             ? KLBatchOutputSettings::GetOriginalFormatName()
                             : format;
    QComboBox* combo = d->form.m_pOutputFormat;
    // The search is case-sensitive and the list holds upper-case names, so "JPG" can match where
    // "jpg" does not. No match gives -1, which clears the selection.
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // With the slot connected, the index change would first build a widget with empty settings,
    // only for it to be replaced below.
    disconnect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &KLOutputFormatEditDialog::OnFormatChanged);
    combo->setCurrentIndex(index);
    d->Connect();
    d->RemoveWidget();
    if (index >= 0)
        d->ShowWidget(settings);
}

QString KLOutputFormatEditDialog::GetFormat() const
{
    const int index = d->form.m_pOutputFormat->currentIndex();
    if (index == 0)
        return KLBatchOutputSettings::GetOriginalFormat();
    return index < 0 ? QString() : d->form.m_pOutputFormat->currentText();
}

QByteArray KLOutputFormatEditDialog::GetCompressionSettings() const
{
    // Index 0 is the original format, which has no settings of its own, and -1 is no selection;
    // both give an empty array.
    if (d->form.m_pOutputFormat->currentIndex() <= 0 || !d->widget || !d->plugin)
        return QByteArray();
    bool ok = false;
    return d->plugin->SerializeCompressionSettings(d->widget, &ok);
}

QString KLOutputFormatEditDialog::GetCompressionDesc(const QString& format, const QByteArray& settings)
{
    VNImageFileManager* manager = VNImageFileManager::GetInstance();
    VNImageFilePlugin* plugin = manager ? manager->GetPluginForRead(format) : nullptr;
    const QString description = plugin ? plugin->DecodeCompressionSettings(format, settings) : QString();
    // With format "JPG" and description "quality 90" the text is "JPG, quality 90"; without a
    // description it is just "JPG".
    return description.isEmpty() ? format : QStringLiteral("%1, %2").arg(format, description);
}

void KLOutputFormatEditDialog::OnFormatChanged(int index)
{
    d->UpdateCompressionWidget(index);
}
