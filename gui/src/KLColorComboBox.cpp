/*
 * Offers a list of colours as swatches in a combo box. Each colour is held twice: in the model
 * under ColorRole, and in m_colors, which the lookups and paintEvent read by row number.
 * InsertItems is the one place that writes both, so rows must not be added to the model in any
 * other way.
 */
#include "KLColorComboBox.h"

#include "KLColorItemDelegate.h"
#include "VNIconHelper.h"

#include <QtGui/QPixmap>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QStylePainter>

KLColorComboBox::KLColorComboBox(QWidget* parent)
    : KLCommonComboBox(parent)
    , m_pModel(nullptr)
    , m_pView(new QListView)
{
    m_pView->setViewMode(QListView::IconMode);
    m_pView->setResizeMode(QListView::Adjust);
    m_pView->setMovement(QListView::Static);
    m_pView->setItemDelegate(new KLColorItemDelegate(m_pView));
    m_pModel = new QStandardItemModel(0, 1, m_pView);
    setModel(m_pModel);
    // The combo box takes ownership of the view, and the delegate and model, being children of the
    // view, go with it.
    setView(m_pView);
}

KLColorComboBox::~KLColorComboBox() = default;

void KLColorComboBox::AddItem(const QColor& color)
{
    InsertItem(m_pModel->rowCount(), color);
}

void KLColorComboBox::AddItems(const QList<QColor>& colors)
{
    InsertItems(m_pModel->rowCount(), colors);
}

void KLColorComboBox::InsertItem(int row, const QColor& color)
{
    InsertItems(row, QList<QColor>{color});
}

void KLColorComboBox::InsertItems(int row, const QList<QColor>& colors)
{
    // The colour list must stay in step with the rows the model accepts.
    if (colors.isEmpty() || row < 0 || row > m_pModel->rowCount())
        return;
    if (!m_pModel->insertRows(row, colors.size()))
        return;
    for (int k = 0; k < colors.size(); ++k) {
        m_pModel->setData(m_pModel->index(row + k, 0), colors.at(k), ColorRole);
        m_colors.insert(row + k, colors.at(k));
    }
}

// Returns the first match or -1. QColor equality includes the colour spec, so an HSV colour does
// not match the same shade stored as RGB.
int KLColorComboBox::FindColor(const QColor& color) const
{
    return m_colors.indexOf(color);
}

QColor KLColorComboBox::GetCurrentColor() const
{
    const int current = currentIndex();
    // The combo box may pick row 0 as the model grows from empty, before m_colors is filled, so an
    // index past the list gives an invalid colour.
    if (current < 0 || current >= m_colors.size())
        return QColor();
    return m_colors.at(current);
}

void KLColorComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const int current = currentIndex();
    if (current >= 0 && current < m_colors.size()) {
        QPixmap swatch(width(), height());
        swatch.fill(m_colors.at(current));
        option.currentIcon = VNIconHelper::DisabledIcon(swatch);
        option.iconSize = size();
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
