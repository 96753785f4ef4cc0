#include "KLReplaceColorWidget.h"

#include "KLBlender.h"
#include "KLColorDlg.h"
#include "KLFloodFillHelper.h"
#include "KLLog.h"
#include "KLReplaceColorFill.h"
#include "ui_ReplaceColor.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFutureWatcher>
#include <QtGui/QPixmap>

#include <exception>

namespace
{
const char* const ReplaceColorWidgetLogPath = "src/KLReplaceColorWidget";
} // namespace

KLReplaceColorWidget::KLReplaceColorWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::ReplaceColor)
{
    m_params = Params();
    m_ui->setupUi(GetUIContent());
    FillSourcePositions();
    Reset();
}

KLReplaceColorWidget::~KLReplaceColorWidget()
{
    delete m_ui;
}

KLReplaceColorWidget::Params KLReplaceColorWidget::GetValue() const
{
    return m_params;
}

void KLReplaceColorWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    m_ui->m_pSourceTolerance->setValue(params.tolerance);
    m_ui->m_pPositionType->setCurrentIndex(GetPositionIndex(PositionType(params.position)));
    SetDestinationColor(params.color);
    m_ui->m_pDestinationOpacity->setValue(params.opacity);
    Connect();
}

void KLReplaceColorWidget::Reset()
{
    SetValue(Params());
    Notify();
}

void KLReplaceColorWidget::Notify()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KLReplaceColorWidget::Connect()
{
    connect(m_ui->m_pSourceTolerance, &QSlider::valueChanged, this, &KLReplaceColorWidget::OnSourceToleranceChanged,
            Qt::UniqueConnection);
    connect(m_ui->m_pPositionType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLReplaceColorWidget::OnSourcePosTypeChanged, Qt::UniqueConnection);
    connect(m_ui->m_pSelectDestinationColor, &QPushButton::clicked, this, &KLReplaceColorWidget::OnDestinationColor,
            Qt::UniqueConnection);
    connect(m_ui->m_pDestinationOpacity, &QSlider::valueChanged, this,
            &KLReplaceColorWidget::OnDestinationOpacityChanged, Qt::UniqueConnection);
}

void KLReplaceColorWidget::Disconnect()
{
    disconnect(m_ui->m_pSourceTolerance, &QSlider::valueChanged, this,
               &KLReplaceColorWidget::OnSourceToleranceChanged);
    disconnect(m_ui->m_pPositionType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KLReplaceColorWidget::OnSourcePosTypeChanged);
    disconnect(m_ui->m_pSelectDestinationColor, &QPushButton::clicked, this,
               &KLReplaceColorWidget::OnDestinationColor);
    disconnect(m_ui->m_pDestinationOpacity, &QSlider::valueChanged, this,
               &KLReplaceColorWidget::OnDestinationOpacityChanged);
}

void KLReplaceColorWidget::SetDestinationColor(const QColor& color)
{
    m_params.color = color;
    QPixmap swatch(m_ui->m_pSelectDestinationColor->iconSize());
    swatch.fill(color);
    m_ui->m_pSelectDestinationColor->setIcon(QIcon(swatch));
}

void KLReplaceColorWidget::FillSourcePositions()
{
    m_ui->m_pPositionType->clear();
    m_ui->m_pPositionType->addItem(tr("Left top"), int(LeftTop));
    m_ui->m_pPositionType->addItem(tr("Right top"), int(RightTop));
    m_ui->m_pPositionType->addItem(tr("Left bottom"), int(LeftBottom));
    m_ui->m_pPositionType->addItem(tr("Right bottom"), int(RightBottom));
}

int KLReplaceColorWidget::GetPositionIndex(PositionType position) const
{
    return m_ui->m_pPositionType->findData(int(position));
}

KLReplaceColorWidget::PositionType KLReplaceColorWidget::GetPositionType(int index)
{
    if (index < 0 || index >= m_ui->m_pPositionType->count())
        return LeftTop;
    return PositionType(m_ui->m_pPositionType->itemData(index).toInt());
}

void KLReplaceColorWidget::OnSourceToleranceChanged(int value)
{
    m_params.tolerance = value;
    Notify();
}

void KLReplaceColorWidget::OnSourcePosTypeChanged(int index)
{
    m_params.position = GetPositionType(index);
    Notify();
}

void KLReplaceColorWidget::OnDestinationOpacityChanged(int value)
{
    m_params.opacity = value;
    Notify();
}

void KLReplaceColorWidget::OnDestinationColor()
{
    KLColorDlg dialog(this, Qt::WindowFlags());
    dialog.setWindowTitle(tr("Select replacement color"));
    dialog.SetCurrentColor(m_params.color);
    connect(dialog.GetColorDlg(), &QColorDialog::currentColorChanged, this,
            &KLReplaceColorWidget::OnCurrentColorChanged);
    const QColor earlier = m_params.color;
    if (dialog.Exec() == 1)
    {
        SetDestinationColor(dialog.CurrentColor());
        Notify();
    }
    else if (earlier != m_params.color)
    {
        SetDestinationColor(earlier);
        Notify();
    }
}

void KLReplaceColorWidget::OnCurrentColorChanged(const QColor& color)
{
    if (color == m_params.color)
        return;
    SetDestinationColor(color);
    Notify();
}

void KLReplaceColorWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    RCData data;
    data.source = SourceImage();
    data.selection = GetSelection();
    data.selectionOffset = GetSelectionOffset();
    data.selectionRect = GetSelectionBoundingRect();
    data.start = KLReplaceColorFill::StartPoint(m_params.position, int(data.source.GetWidth()),
                                              int(data.source.GetHeight()));
    data.fill = KLReplaceColorFill::FillPixel(m_params.color, m_params.opacity);
    data.tolerance = m_params.tolerance;
    watcher->setFuture(QtConcurrent::run(this, &KLReplaceColorWidget::Process, data));
}

KLReplaceColorWidget::Image KLReplaceColorWidget::Process(RCData data)
{
    // The fill is made on a copy of the whole layer; inside a selection the
    // filled pixels are then laid onto the layer by the selection's weight,
    // so that the pixels outside it stay as they are, as the accepted change
    // records only the selection's part.
    const Image original = data.source;
    try
    {
        Image filled = data.source;
        if (!KLFloodFillHelper::FloodFill(filled, data.start, KLReplaceColorFill::TolerancePixel(data.tolerance),
                                          data.fill, nullptr))
            return original;
        if (!data.selectionRect.isValid())
            return filled;
        const QRect area = data.selectionRect.translated(data.selectionOffset);
        KLBlend::KLSelectionBlender<KLRGBA32i, KLBlend::KLSourceBySelection, KLRGBA32i> blender(
            &filled, &data.source, &data.selection, area, area, data.selectionRect);
        for (int row = 0, rows = blender.GetRowCount(); row < rows; ++row)
            blender.Step();
        return data.source;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(ReplaceColorWidgetLogPath, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(ReplaceColorWidgetLogPath);
    }
    return original;
}
