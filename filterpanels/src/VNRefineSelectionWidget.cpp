/*
 * Edits the feather radius and edge shift of a selection, and separately the way the selection is
 * viewed. Feather and shift live in m_params, are reported through EmitEdit and are copied into
 * each run. The view mode and the shield colour are not passed to the run: they have their own
 * signals, ModeChanged and ShieldColorChanged. StartWatching starts Process on a pool thread, and
 * the complete result comes back through the future, so no lock is needed here for extra results.
 */
#include "VNRefineSelectionWidget.h"

#include "KLColorDlg.h"
#include "private/KLFilterPanelResultRun.h"
#include "private/KLFilterPanelRun.h"
#include "ui_RefineSelection.h"

#include <QtConcurrent/QtConcurrent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace
{
// What the feather spin box can show of a radius: NaN as 0, the rest within
// the box's range, so that the conversion to int stays defined.
int RefineShownRadius(double radius, int minimum, int maximum)
{
    // The test must precede the clamp, which would let NaN through to the conversion. Fractions
    // are cut off, so 7.9 shows as 7.
    if (std::isnan(radius))
        return 0;
    return int(std::clamp(radius, double(minimum), double(maximum)));
}

QPixmap RefineCheckerboard()
{
    // Two grey squares on a diagonal of the white 4 x 4 tile; repeated as a brush, it gives an
    // unbroken board of 2-pixel squares.
    QPixmap board(4, 4);
    board.fill(Qt::white);
    QPainter painter(&board);
    painter.fillRect(0, 0, 2, 2, Qt::gray);
    painter.fillRect(2, 2, 2, 2, Qt::gray);
    return board;
}
} // namespace

VNRefineSelectionWidget::VNRefineSelectionWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : VNRefineSelectionWidgetBase(dialog, parent, flags)
    , m_ui(new Ui::RefineSelection)
    , m_checkerboard(RefineCheckerboard())
{
    m_ui->setupUi(GetUIContent());
    // Loaded before the first icon is drawn, since ShowModeIcon cuts this picture out. It is
    // scaled once to the black button's icon size and drawn at the corner of the other icons too,
    // so it fits them only if their icon sizes agree.
    const QPixmap picture(QStringLiteral("theme:mask_selection_mode.png"));
    if (!picture.isNull())
        m_modePicture =
            picture.scaled(m_ui->m_pBlackMode->iconSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ConnectModes(true);
    // Opacity and colour are no part of m_params, so their connections are made once here and stay
    // up during SetValue.
    connect(m_ui->m_pOpacity, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &VNRefineSelectionWidget::OnOpacityChanged);
    connect(m_ui->m_pCustomColor, &QPushButton::clicked, this, &VNRefineSelectionWidget::OnColor);
    SetSelectionMode(Standard);
    // Reads the alpha from the opacity box, so the form must be set up by now.
    SetCustomShieldColor(QColor(255, 0, 0, ShieldAlpha()), true, true);
    Connect();
    // An alpha of 254 looks solid but makes QPixmap::fill give the icon an alpha channel. After a
    // fill with a fully opaque colour the pixmap may have none, and the picture could not be cut
    // out.
    ShowModeIcon(m_ui->m_pBlackMode, QColor(0, 0, 0, 254));
    ShowModeIcon(m_ui->m_pWhiteMode, QColor(255, 255, 255, 254));
}

VNRefineSelectionWidget::~VNRefineSelectionWidget()
{
    // Ends the computation before the form goes, because Process is run on this object from a pool
    // thread.
    EndComputation();
    delete m_ui;
}

VNRefineSelectionProcessing::Params VNRefineSelectionWidget::GetValue() const
{
    return m_params;
}

void VNRefineSelectionWidget::SetValue(const VNRefineSelectionProcessing::Params& params)
{
    // The box takes whole numbers, so with the slot connected a feather of 2.6 would show as 2 and
    // be written back as 2. This way m_params keeps 2.6.
    Disconnect();
    m_params = params;
    m_ui->m_pRadiusSpn->setValue(
        RefineShownRadius(params.feather, m_ui->m_pRadiusSpn->minimum(), m_ui->m_pRadiusSpn->maximum()));
    m_ui->m_pShiftEdge->setValue(params.shiftEdge);
    Connect();
}

VNRefineSelectionWidget::SelectionMode VNRefineSelectionWidget::GetMode() const
{
    return m_mode;
}

QColor VNRefineSelectionWidget::GetCustomColor() const
{
    return m_customColor;
}

void VNRefineSelectionWidget::SetCanvasSize(const QSize& size)
{
    m_canvasWidth = size.width();
    m_canvasHeight = size.height();
}

void VNRefineSelectionWidget::Reset()
{
    SetValue(VNRefineSelectionProcessing::Params());
    EmitEdit();
}

void VNRefineSelectionWidget::EmitEdit()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void VNRefineSelectionWidget::OnRadiusChanged(int value)
{
    m_params.feather = double(value);
    EmitEdit();
}

void VNRefineSelectionWidget::OnShiftEdgeChanged(int value)
{
    m_params.shiftEdge = value;
    EmitEdit();
}

void VNRefineSelectionWidget::OnViewMode(bool checked)
{
    // Switching modes toggles two buttons, one off and one on; only the one switched on sets the
    // mode.
    if (!checked)
        return;
    // sender() is set only while a signal is being delivered, so this slot does nothing useful
    // when called directly.
    const QObject* from = sender();
    const QPushButton* buttons[] = {m_ui->m_pStandardMode, m_ui->m_pBlackMode, m_ui->m_pWhiteMode,
                                    m_ui->m_pCustomMode};
    const auto found = std::find(std::begin(buttons), std::end(buttons), from);
    if (found == std::end(buttons))
        return;
    // The button's place in the array is the mode's number, so the array must keep the order of
    // SelectionMode, here and in SetSelectionMode. The white button, third in the array, gives 2.
    m_mode = SelectionMode(found - std::begin(buttons));
    emit ModeChanged();
}

void VNRefineSelectionWidget::SetSelectionMode(int mode)
{
    // The slot is off so that a mode set from code does not emit ModeChanged. Numbers outside the
    // range go to the nearest end: -1 gives 0 and 7 gives 3.
    ConnectModes(false);
    QPushButton* buttons[] = {m_ui->m_pStandardMode, m_ui->m_pBlackMode, m_ui->m_pWhiteMode, m_ui->m_pCustomMode};
    buttons[std::clamp(mode, 0, 3)]->setChecked(true);
    m_mode = SelectionMode(std::clamp(mode, 0, 3));
    ConnectModes(true);
}

void VNRefineSelectionWidget::ConnectModes(bool on)
{
    for (QPushButton* button : {m_ui->m_pStandardMode, m_ui->m_pBlackMode, m_ui->m_pWhiteMode, m_ui->m_pCustomMode})
    {
        if (on)
            connect(button, &QPushButton::toggled, this, &VNRefineSelectionWidget::OnViewMode);
        else
            disconnect(button, &QPushButton::toggled, this, &VNRefineSelectionWidget::OnViewMode);
    }
}

int VNRefineSelectionWidget::ShieldAlpha() const
{
    // Percent to alpha in whole numbers: 50 gives 12750 / 100 = 127, and 100 gives 255. Dividing
    // first would give 0 for anything below 100.
    return m_ui->m_pOpacity->value() * 255 / 100;
}

void VNRefineSelectionWidget::OnOpacityChanged(int value)
{
    QColor color = m_customColor;
    color.setAlpha(value * 255 / 100);
    // The colour button is not redrawn, since its swatch is opaque and does not depend on the
    // opacity.
    SetCustomShieldColor(color, false, true);
    emit ShieldColorChanged();
}

void VNRefineSelectionWidget::OnColor()
{
    // The dialog works with the opaque colour; the alpha belongs to the opacity box and is put
    // back afterwards.
    QColor opaque = m_customColor;
    opaque.setAlpha(255);
    KLColorDlg dialog(this, Qt::WindowFlags());
    dialog.setWindowTitle(tr("Select a shield color"));
    dialog.SetCurrentColor(opaque);
    connect(dialog.GetColorDlg(), &QColorDialog::currentColorChanged, this,
            &VNRefineSelectionWidget::OnColorChanged);
    // Picks made while the dialog is open change m_customColor at once, so the old colour, alpha
    // included, is kept for a cancel.
    const QColor remembered = m_customColor;
    if (dialog.Exec() == 1)
    {
        QColor chosen = dialog.CurrentColor();
        // Accepting the starting colour only redraws the icons. If other colours were tried in
        // between, the live update has already reported each change, including the return to this
        // one.
        if (chosen == opaque)
        {
            SetCustomShieldColor(m_customColor, true, true);
            return;
        }
        // The live updates have not touched the button or the mode icon, so the accepted colour is
        // set again with both redrawn.
        chosen.setAlpha(m_customColor.alpha());
        SetCustomShieldColor(chosen, true, true);
        emit ShieldColorChanged();
    }
    else if (remembered != m_customColor)
    {
        SetCustomShieldColor(remembered, true, true);
        emit ShieldColorChanged();
    }
}

void VNRefineSelectionWidget::OnColorChanged(const QColor& color)
{
    QColor picked = color;
    picked.setAlpha(ShieldAlpha());
    // Stored without SetCustomShieldColor, so the icons wait until the dialog closes while
    // listeners follow every pick.
    m_customColor = picked;
    emit ShieldColorChanged();
}

void VNRefineSelectionWidget::SetCustomShieldColor(const QColor& color, bool updateButton, bool updateModeIcon)
{
    // Emits nothing; callers that change the colour send ShieldColorChanged themselves.
    m_customColor = color;
    if (updateButton)
    {
        // The swatch drops the alpha, so the colour can be recognised even at a low opacity.
        QColor opaque = color;
        opaque.setAlpha(255);
        QPixmap swatch(m_ui->m_pCustomColor->iconSize());
        swatch.fill(opaque);
        m_ui->m_pCustomColor->setIcon(QIcon(swatch));
    }
    if (updateModeIcon)
    {
        QColor shown = color;
        // Lowered by one for the same reason as in the constructor: the fill must leave the icon
        // with an alpha channel.
        if (shown.alpha() == 255)
            shown.setAlpha(254);
        ShowModeIcon(m_ui->m_pCustomMode, shown);
    }
}

// The shield colour with the mode picture cut out and the checkerboard
// behind it.
void VNRefineSelectionWidget::ShowModeIcon(QPushButton* button, QColor color)
{
    QPixmap icon(button->iconSize());
    icon.fill(color);
    QPainter painter(&icon);
    if (!m_modePicture.isNull())
    {
        // DestinationOut removes the colour wherever the picture is opaque. DestinationOver then
        // paints behind what is left, so the board shows fully in the holes and faintly through a
        // translucent shield. In the other order the board would be cut out as well.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.drawPixmap(0, 0, m_modePicture);
    }
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.fillRect(icon.rect(), QBrush(m_checkerboard));
    // Painting has to be finished before the pixmap is handed to the icon.
    painter.end();
    button->setIcon(QIcon(icon));
}

void VNRefineSelectionWidget::Connect()
{
    connect(m_ui->m_pRadiusSpn, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &VNRefineSelectionWidget::OnRadiusChanged);
    connect(m_ui->m_pShiftEdge, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &VNRefineSelectionWidget::OnShiftEdgeChanged);
}

void VNRefineSelectionWidget::Disconnect()
{
    disconnect(m_ui->m_pRadiusSpn, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &VNRefineSelectionWidget::OnRadiusChanged);
    disconnect(m_ui->m_pShiftEdge, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &VNRefineSelectionWidget::OnShiftEdgeChanged);
}

void VNRefineSelectionWidget::StartWatching(
    QFutureWatcher<VNRefineSelectionProcessing::VNRefineSelectionResult>* watcher)
{
    VNRefineSelectionProcessing::RefineSelectionData data;
    KLFilterPanelRun::FillInput(*this, data);
    data.canvasSize = QSize(m_canvasWidth, m_canvasHeight);
    // Only the Params part of data is replaced; the input and the canvas size set above remain.
    static_cast<VNRefineSelectionProcessing::Params&>(data) = m_params;
    const QFuture<VNRefineSelectionProcessing::VNRefineSelectionResult> future =
        QtConcurrent::run(this, &VNRefineSelectionWidget::Process, data);
    if (future != watcher->future())
        watcher->setFuture(future);
}

VNRefineSelectionProcessing::VNRefineSelectionResult VNRefineSelectionWidget::Process(
    VNRefineSelectionProcessing::RefineSelectionData data)
{
    return KLFilterPanelResultRun::Run<VNRefineSelectionProcessing>(this, GetDataGuard(), GetNewData(),
                                                                     std::move(data));
}
