/*
 * Draws the rows of a colour sample list with one off-screen form instead of a widget per row.
 * paint has Setup load the row's position, colour components and swatch into the shared form,
 * renders the form into a pixmap and puts that at the row's place. Labels keep their state from
 * one row to the next, so Setup has to set or hide whatever differs between RGB and CMYK rows.
 * SetWidth fixes the form's width, and sizeHint reports the form's size for every row.
 */
#include "KLColorSampleDelegate.h"

#include "KLColorSampleModel.h"
#include "KLLog.h"
#include "ui_KLColorSampleDelegate.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <stdexcept>

namespace
{
const char* const kColorSampleDelegateSource = "src\\KLColorSampleDelegate";

void ColorSampleShow(std::initializer_list<QLabel*> labels, bool visible)
{
    for (QLabel* label : labels)
        label->setVisible(visible);
}
} // namespace

KLColorSampleDelegate::KLColorSampleDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_pForm(new Ui::KLColorSampleDelegate)
    , m_pFormWidget(new QWidget)
{
    m_pForm->setupUi(m_pFormWidget);
    m_pFormWidget->setAutoFillBackground(false);
}

KLColorSampleDelegate::~KLColorSampleDelegate()
{
    // The form widget has no parent, so it is deleted here and takes its child labels with it;
    // m_pForm only holds pointers to them.
    delete m_pFormWidget;
    delete m_pForm;
}

void KLColorSampleDelegate::SetWidth(int width)
{
    // resize is bounded by the maximum just set: a width of 200 asks for 200 but gets 199.
    m_pFormWidget->setMaximumWidth(width - 1);
    m_pFormWidget->resize(width, m_pFormWidget->sizeHint().height());
}

QSize KLColorSampleDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_pFormWidget ? m_pFormWidget->size() : QSize(-1, -1);
}

void KLColorSampleDelegate::Setup(const QModelIndex& index) const
{
    const auto* model = qobject_cast<const KLColorSampleModel*>(index.model());
    if (index.row() < 0 || index.column() < 0 || !model)
        return;
    const QPoint point = model->GetPoint(index.row());
    const QColor color = model->GetColor(index.row());
    const int format = index.data(Qt::DisplayRole).toInt();
    Ui::KLColorSampleDelegate& form = *m_pForm;

    form.m_pXLbl->setText(QStringLiteral("X"));
    form.m_pYLbl->setText(QStringLiteral("Y"));
    form.m_pXPosLbl->setText(QStringLiteral("%1").arg(point.x()));
    form.m_pYPosLbl->setText(QStringLiteral("%1").arg(point.y()));
    // Alpha 0 stands for a sample without a colour: its components are hidden and the position
    // remains.
    const bool opaque = color.alpha() != 0;
    if (format == KLColorSampleModel::SampleRGB) {
        if (opaque) {
            form.m_pComp1Lbl->setText(QStringLiteral("R"));
            form.m_pCom1Lbl->setText(QStringLiteral("%1").arg(color.red()));
            form.m_pComp2Lbl->setText(QStringLiteral("G"));
            form.m_pCom2Lbl->setText(QStringLiteral("%1").arg(color.green()));
            form.m_pComp3Lbl->setText(QStringLiteral("B"));
            form.m_pCom3Lbl->setText(QStringLiteral("%1").arg(color.blue()));
        }
        ColorSampleShow({form.m_pComp1Lbl, form.m_pCom1Lbl, form.m_pComp2Lbl, form.m_pCom2Lbl, form.m_pComp3Lbl,
                         form.m_pCom3Lbl},
                        opaque);
        // A CMYK row painted earlier may have left the fourth component visible.
        ColorSampleShow({form.m_pCom4Lbl, form.m_pComp4Lbl, form.m_pDelim34Lbl}, false);
    } else if (format == KLColorSampleModel::SampleCMYK) {
        // Undoes the hiding done by an earlier RGB row.
        form.m_pDelim34Lbl->show();
        if (opaque) {
            form.m_pComp1Lbl->setText(QStringLiteral("C"));
            form.m_pCom1Lbl->setText(QStringLiteral("%1").arg(color.cyan()));
            form.m_pComp2Lbl->setText(QStringLiteral("M"));
            form.m_pCom2Lbl->setText(QStringLiteral("%1").arg(color.magenta()));
            form.m_pComp3Lbl->setText(QStringLiteral("Y"));
            form.m_pCom3Lbl->setText(QStringLiteral("%1").arg(color.yellow()));
            form.m_pComp4Lbl->setText(QStringLiteral("K"));
            form.m_pCom4Lbl->setText(QStringLiteral("%1").arg(color.black()));
        }
        ColorSampleShow({form.m_pComp1Lbl, form.m_pCom1Lbl, form.m_pComp2Lbl, form.m_pCom2Lbl, form.m_pComp3Lbl,
                         form.m_pCom3Lbl, form.m_pComp4Lbl, form.m_pCom4Lbl},
                        opaque);
    }

    // A partly transparent colour gets a solid swatch, alpha 128 becoming 255, while alpha 0 stays
    // clear.
    QColor swatchColor = color;
    if (opaque)
        swatchColor.setAlpha(255);
    QPixmap swatch(form.m_pColorLbl->size());
    swatch.fill(swatchColor);
    form.m_pColorLbl->setPixmap(swatch);
}

void KLColorSampleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->translate(option.rect.topLeft());
    try {
        Setup(index);
    } catch (const std::out_of_range& e) {
        // A model bound to no document has no colours: the row stays empty.
        KL_LOG_EXCEPTION(kColorSampleDelegateSource, e);
        // Balances the save above, which the early return would otherwise leave open on the view's
        // painter.
        painter->restore();
        return;
    }
    QPixmap picture(m_pFormWidget->size());
    picture.fill(Qt::transparent);
    QPainter formPainter(&picture);
    if (option.state & QStyle::State_Selected)
        formPainter.fillRect(m_pFormWidget->rect(), QColor(0, 140, 255));
    // DrawWindowBackground is left out so that the form does not paint over the selection colour
    // filled in above.
    m_pFormWidget->render(&formPainter, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
    formPainter.end();
    // The painter already stands at the row's corner, hence 0, 0.
    painter->drawPixmap(0, 0, picture);
    painter->restore();
}
