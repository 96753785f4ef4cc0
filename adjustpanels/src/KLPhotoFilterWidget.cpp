/*
 * Lets the user pick a filter colour, freely or from a list of presets, and a density, and
 * previews the result. m_params holds both values, and the colour button and the preset list
 * follow its colour. The list's slot stays connected even while values are loaded, so SetColor has
 * to run before UpdatePresetIndex: the slot then finds the colour already stored and returns. The
 * colour button and the density box are instead disconnected during SetValue.
 */
#include "KLPhotoFilterWidget.h"

#include "KLIterativeTransformations.h"
#include "private/KLAdjustmentNotify.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "private/KLColorButton.h"
#include "ui_PhotoFilterWidget.h"

namespace
{
// The named filters and their colours, in list order after "Custom".
struct PhotoFilterPreset
{
    const char* text;
    const char* color;
};

// The colours must stay distinct, because the list entry is looked up by colour and the first
// match wins. QT_TRANSLATE_NOOP only marks the texts; FillPresets translates them, and the context
// has to be the class name for tr to find them.
const PhotoFilterPreset PhotoFilterPresets[] = {
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Warming Filter (85)"), "#EC8A00"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Warming Filter (LBA)"), "#FA9600"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Warming Filter (81)"), "#EBB113"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Coolling Filter (80)"), "#006DFF"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Cooling Filter (LBB)"), "#005DFF"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Cooling Filter (82)"), "#00B5FF"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Red"), "#EA1A1A"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Orange"), "#F38417"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Yellow"), "#F9E31C"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Green"), "#19C919"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Cyan"), "#1DCBEA"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Blue"), "#1D35EA"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Violet"), "#9B1DEA"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Magenta"), "#E318E3"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Sepia"), "#AC7A33"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Deep Red"), "#FF0000"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Deep Blue"), "#0022CD"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Deep Emerald"), "#008C00"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Deep Yellow"), "#FFD500"},
    {QT_TRANSLATE_NOOP("KLPhotoFilterWidget", "Underwater"), "#00C1B1"},
};

// The data of "Custom": the colour of no preset.
QColor PhotoFilterCustomMarker()
{
    // Differs from the presets by its alpha of 0, as theirs are all opaque.
    return QColor(Qt::transparent);
}
} // namespace

KLPhotoFilterWidget::KLPhotoFilterWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::PhotoFilterWidget)
{
    m_ui->setupUi(GetUIContent());
    // Filled before the list is connected, since adding the first entry already changes the
    // current index.
    FillPresets();
    connect(m_ui->m_pPresetList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KLPhotoFilterWidget::OnPresetChanged);
    Connect();
    SetValue(Params());
}

KLPhotoFilterWidget::~KLPhotoFilterWidget()
{
    delete m_ui;
}

KLPhotoFilterWidget::Params KLPhotoFilterWidget::GetValue() const
{
    return m_params;
}

// Loads a record without notifying. Selecting the entry may still call OnPresetChanged, which
// returns because m_params already has the colour or the entry is "Custom".
void KLPhotoFilterWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    SetColor(params.color);
    UpdatePresetIndex(params.color);
    m_ui->m_pDensity->setValue(params.density);
    Connect();
}

void KLPhotoFilterWidget::Reset()
{
    // SetValue is silent, so the notification is sent separately, even if the defaults were
    // already set.
    SetValue(Params());
    KLAdjustmentNotify::Notify(*this);
}

void KLPhotoFilterWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    PhotoFilterData data;
    data.params = m_params;
    StartPreview(watcher, &KLPhotoFilterWidget::Process, std::move(data));
}

void KLPhotoFilterWidget::OnColor()
{
    // The first colour callback ignores a colour that is already set; the second applies and
    // notifies in any case.
    KLColorButton::Choose(
        this, tr("Select a filter color"), [this] { return m_params.color; },
        [this](const QColor& color) { OnCurrentColorChanged(color); },
        [this](const QColor& color) { ChangeColor(color); });
}

void KLPhotoFilterWidget::OnCurrentColorChanged(const QColor& color)
{
    if (color != m_params.color)
        ChangeColor(color);
}

void KLPhotoFilterWidget::OnDensityChanged(int value)
{
    m_params.density = value;
    KLAdjustmentNotify::Notify(*this);
}

void KLPhotoFilterWidget::OnPresetChanged(int index)
{
    const QColor color = m_ui->m_pPresetList->itemData(index).value<QColor>();
    // An index of -1 means that no entry is selected. "Custom" keeps the current colour, and an
    // equal colour means that the list is only following a change made elsewhere.
    if (index < 0 || color == PhotoFilterCustomMarker() || color == m_params.color)
        return;
    ChangeColor(color);
}

// Common path for a colour from the button or the list; the notification comes last, when record,
// button and list agree.
void KLPhotoFilterWidget::ChangeColor(const QColor& color)
{
    SetColor(color);
    UpdatePresetIndex(color);
    KLAdjustmentNotify::Notify(*this);
}

void KLPhotoFilterWidget::SetColor(const QColor& color)
{
    m_params.color = color;
    KLColorButton::ShowColor(m_ui->m_pColor, color);
}

// Selects the entry with exactly this colour, alpha included, or "Custom" if there is none:
// #EC8A00 selects the first preset, #EC8A01 selects "Custom".
void KLPhotoFilterWidget::UpdatePresetIndex(const QColor& color)
{
    int index = m_ui->m_pPresetList->findData(color, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = m_ui->m_pPresetList->findData(PhotoFilterCustomMarker(), Qt::UserRole,
                                              Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        m_ui->m_pPresetList->setCurrentIndex(index);
}

void KLPhotoFilterWidget::FillPresets()
{
    m_ui->m_pPresetList->clear();
    m_ui->m_pPresetList->addItem(tr("Custom"), PhotoFilterCustomMarker());
    for (const PhotoFilterPreset& preset : PhotoFilterPresets)
        m_ui->m_pPresetList->addItem(tr(preset.text), QColor(QLatin1String(preset.color)));
}

// The preset list is missing here and in Disconnect on purpose of the check in OnPresetChanged,
// which handles changes made by the code.
void KLPhotoFilterWidget::Connect()
{
    connect(m_ui->m_pColor, &QPushButton::clicked, this, &KLPhotoFilterWidget::OnColor);
    connect(m_ui->m_pDensity, qOverload<int>(&QSpinBox::valueChanged), this, &KLPhotoFilterWidget::OnDensityChanged);
}

void KLPhotoFilterWidget::Disconnect()
{
    disconnect(m_ui->m_pColor, &QPushButton::clicked, this, &KLPhotoFilterWidget::OnColor);
    disconnect(m_ui->m_pDensity, qOverload<int>(&QSpinBox::valueChanged), this,
               &KLPhotoFilterWidget::OnDensityChanged);
}

KLPhotoFilterWidget::Image KLPhotoFilterWidget::Process(PhotoFilterData data)
{
    // rgba() packs the colour as 0xAARRGGBB, so #EC8A00 becomes 0xFFEC8A00.
    const KLRGBA32i color(data.params.color.rgba());
    return RunPreview(KLIterativePhotoFilterTransformation(color, data.params.density), std::move(data));
}
