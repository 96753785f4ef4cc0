/*
 * Lets the user enter a new canvas size and resizes the canvas around an anchor. The old and new
 * sizes are kept in whole pixels, and the fields show them in the chosen unit. Entered stores an
 * edit as pixels and carries it to the other dimension when proportions are constrained, while
 * ChooseUnit changes just what is shown. Code writes to the number fields under signal blockers,
 * so a shown value does not return as an edit. OnAccepted turns the sizes and the anchor's state
 * into one crop command.
 */
#include "CanvasSizeTool.h"

#include "CanvasSizeDialogForm.h"
#include "ChangeCommandHelper.h"
#include "IDocumentView.h"
#include "KLAnchorSelection.h"
#include "KLCommonComboBox.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "MemorySizeText.h"
#include "UnitConverter.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QGuiApplication>
#include <QtGui/QTransform>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <cmath>
#include <exception>

namespace
{
const char* const kCanvasSizeLogPath = "src/imagemenu/CanvasSizeTool";
const double kCanvasSizeLargest = KLDocumentInterface::MAX_DOC_DIMENSION;
// The same upper limit as the form gives m_pDPI; UpdateRanges returns to it when no narrower range
// fits.
const double kCanvasSizeHighestDPI = 9999.0;

// A truncated pixel count; lengths far beyond any canvas are held at 2^30
// before they become an int.
int CanvasSizePixels(double value)
{
    // Converting NaN or a double beyond int's range to int is undefined, so both are dealt with
    // first. 12.9 gives 12 and -3.7 gives -3.
    const double limit = double(1 << 30);
    if (std::isnan(value))
        return 0;
    return int(std::max(-limit, std::min(limit, std::trunc(value))));
}

quint64 CanvasSizeBytes(int width, int height)
{
    // Four bytes per pixel, multiplied in 64 bits: 30000 x 30000 x 4 is 3.6 billion, more than an
    // int holds.
    return quint64(qint64(width) * qint64(height) * 4);
}
} // namespace

CanvasSizeTool::CanvasSizeTool(IDocumentView* view, QWidget* parent)
    : KLDialog(parent)
    , m_form(new CanvasSizeDialogForm)
    , m_view(view)
{
    m_form->setupUi(Content());
    setWindowTitle(Content()->windowTitle());
    // A Side bundles the widgets, the anchor method and the sizes of one dimension, so that width
    // and height can share the code below.
    m_width = {m_form->m_pNewWidth, m_form->m_pWidthUnits, m_form->m_pCurrUnitsWidth,
               &KLAnchorSelection::ShrinkHorizontal, 0, 0};
    m_height = {m_form->m_pNewHeight, m_form->m_pHeightUnits, m_form->m_pCurrUnitsHeight,
                &KLAnchorSelection::ShrinkVertical, 0, 0};
    m_units = GetLengthUnits();

    connect(m_form->buttonBox, &QDialogButtonBox::accepted, this, &KLDialog::Accept);
    connect(m_form->buttonBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
    // Connected before the lists are filled, so the first entry, px, already reaches these labels.
    connect(m_form->m_pWidthUnits, &QComboBox::currentTextChanged, m_form->m_pUnitsWidth, &QLabel::setText);
    connect(m_form->m_pHeightUnits, &QComboBox::currentTextChanged, m_form->m_pUnitsHeight, &QLabel::setText);

    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    int dpi = 0;
    if (document)
    {
        m_width.oldSize = document->GetWidth();
        m_height.oldSize = document->GetHeight();
        dpi = document->GetDPI();
    }
    for (QLabel* label : {m_form->m_pCurrPixWidth, m_form->m_pCurrUnitsWidth})
        label->setText(QString::number(m_width.oldSize));
    for (QLabel* label : {m_form->m_pCurrPixHeight, m_form->m_pCurrUnitsHeight})
        label->setText(QString::number(m_height.oldSize));
    {
        const QSignalBlocker blocker(m_form->m_pDPI);
        m_form->m_pDPI->setValue(dpi);
    }
    m_width.newSize = m_width.oldSize;
    m_height.newSize = m_height.oldSize;
    for (Side* side : {&m_width, &m_height})
    {
        const QSignalBlocker blocker(side->field);
        // The range goes first because setValue clamps to it, and a new spin box ends at 99.99.
        side->field->setRange(1.0, kCanvasSizeLargest);
        side->field->setValue(side->oldSize);
    }
    m_form->m_pCurrentSizeGroup->setTitle(
        tr("Current size: %1")
            .arg(MemorySizeText(CanvasSizeBytes(m_width.oldSize, m_height.oldSize), 2, "CanvasSizeTool")));
    UpdateNewTitle();
    // Must exist before the handlers are connected, since they call its shrink methods.
    m_anchor = new KLAnchorSelection(m_form->m_pAnchorFrame);
    m_form->m_pAnchorLayout->addWidget(m_anchor);
    connect(this, &KLDialog::Accepted, this, &CanvasSizeTool::OnAccepted);

    for (KLCommonComboBox* list : {m_form->m_pWidthUnits, m_form->m_pHeightUnits})
    {
        // px takes index 0 and m_units follows in order; UnitOf relies on this shift by one.
        list->addItem(tr("px"));
        for (const LengthUnit& unit : qAsConst(m_units))
            list->addItem(unit.shortName);
    }
    // Connected after the lists are filled, so adding entries does not run ChooseUnit.
    connect(m_form->m_pWidthUnits, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CanvasSizeTool::OnWidthUnitsChanged);
    connect(m_form->m_pHeightUnits, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CanvasSizeTool::OnHeightUnitsChanged);
    connect(m_form->m_pNewWidth, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &CanvasSizeTool::OnWidthChanged);
    connect(m_form->m_pNewHeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &CanvasSizeTool::OnHeightChanged);
    connect(m_form->m_pConstrainProportions, &QCheckBox::toggled, this, &CanvasSizeTool::OnConstrainProportions);
    m_form->m_pWidthUnits->setCurrentIndex(0);
    // Called directly, since choosing index 0 again sends no signal when px is already current.
    UpdateRanges();

    resize(sizeHint());
    setFixedHeight(minimumSizeHint().height());
}

CanvasSizeTool::~CanvasSizeTool() = default;

LengthUnit CanvasSizeTool::UnitOf(const Side& side) const
{
    const int index = side.units->currentIndex();
    // Index 0 and -1, which means no selection, both count as pixels; index 1 is the first entry
    // of m_units.
    return index >= 1 && index <= m_units.size() ? m_units.at(index - 1) : LengthUnit::Pixels();
}

double CanvasSizeTool::Convert(const LengthUnit& from, const LengthUnit& to, double value) const
{
    return UnitConverter(from, to, m_form->m_pDPI->value()).Convert(value);
}

void CanvasSizeTool::ShowNewSize(Side& side)
{
    // Without the blocker the value, rounded to the field's two decimals, would come back as an
    // edit and could change newSize.
    const QSignalBlocker blocker(side.field);
    side.field->setValue(Convert(LengthUnit::Pixels(), UnitOf(side), side.newSize));
}

// The user's edits ------------------------------------------------------------------

void CanvasSizeTool::OnWidthChanged(double value)
{
    // Taken from the old sizes, so rounding does not build up over many edits: with 800 x 600, a
    // width of 400 gives a height of 300. Without a document both are 0 and the ratio is NaN,
    // which CanvasSizePixels turns into 0.
    const double ratio = double(m_width.oldSize) / m_height.oldSize;
    Entered(m_width, m_height, value, [ratio](int width) { return width / ratio; });
}

void CanvasSizeTool::OnHeightChanged(double value)
{
    const double ratio = double(m_width.oldSize) / m_height.oldSize;
    Entered(m_height, m_width, value, [ratio](int height) { return height * ratio; });
}

void CanvasSizeTool::Entered(Side& typed, Side& partner, double value, const std::function<double(int)>& partnerOf)
{
    // The typed field is not rewritten: entering 10.75 px stores 10 and leaves 10.75 on show.
    typed.newSize = CanvasSizePixels(Convert(UnitOf(typed), LengthUnit::Pixels(), value));
    if (m_form->m_pConstrainProportions->isChecked())
    {
        partner.newSize = CanvasSizePixels(partnerOf(typed.newSize));
        ShowNewSize(partner);
        (m_anchor->*partner.shrink)(partner.newSize < partner.oldSize);
    }
    UpdateNewTitle();
    // Runs once both new sizes are settled, because the resolution's bounds depend on the two
    // together.
    UpdateRanges();
    (m_anchor->*typed.shrink)(typed.newSize < typed.oldSize);
}

void CanvasSizeTool::OnWidthUnitsChanged(int index)
{
    ChooseUnit(m_width, m_height, index);
}

void CanvasSizeTool::OnHeightUnitsChanged(int index)
{
    ChooseUnit(m_height, m_width, index);
}

void CanvasSizeTool::ChooseUnit(Side& side, Side& other, int index)
{
    const LengthUnit unit = UnitOf(side);
    const double current = Convert(LengthUnit::Pixels(), unit, side.oldSize);
    side.currentUnits->setText(unit.IsPhysical() ? QString::number(current, 'f', 2)
                                                 : QString::number(CanvasSizePixels(current)));
    // Derived from the stored pixels and not from the number on show, so switching units back and
    // forth loses nothing.
    const double shown = Convert(LengthUnit::Pixels(), unit, side.newSize);
    {
        // Opened first, so that the value is not clamped to the old unit's range.
        const QSignalBlocker blocker(side.field);
        side.field->setRange(0.0, shown);
        side.field->setValue(shown);
    }
    // Replaces the temporary range, which ends at the shown value, with the real one.
    UpdateRanges();
    // Shift gives each dimension a unit of its own.
    if (QGuiApplication::keyboardModifiers() != Qt::ShiftModifier)
        other.units->setCurrentIndex(index);
}

void CanvasSizeTool::OnConstrainProportions(bool on)
{
    if (!on)
        return;
    // Turning the constraint on returns both sizes to the old ones, so the pair starts in
    // proportion; turning it off leaves them alone.
    for (Side* side : {&m_width, &m_height})
    {
        side->newSize = side->oldSize;
        ShowNewSize(*side);
        (m_anchor->*side->shrink)(false);
    }
    UpdateNewTitle();
    UpdateRanges();
}

// Ranges and titles -------------------------------------------------------------------

CanvasSizeTool::Bounds CanvasSizeTool::Limit(Side& side)
{
    const LengthUnit unit = UnitOf(side);
    const QSignalBlocker blocker(side.field);
    // A pixel count does not depend on the resolution, so this side allows the full range of it.
    if (!unit.IsPhysical())
    {
        side.field->setRange(1.0, kCanvasSizeLargest);
        return {1.0, kCanvasSizeHighestDPI, true};
    }
    const double u = unit.unitsPerInch;
    const double d = m_form->m_pDPI->value();
    // The lengths of one pixel and of the largest canvas side. With 2.54 units per inch at 96 DPI,
    // one pixel is about 0.026.
    side.field->setRange(std::max(0.0, u / d), u * kCanvasSizeLargest / d);
    const double w = Convert(LengthUnit::Pixels(), unit, side.newSize);
    // No resolution makes a length of 0 pixels valid; the bounds stay
    // doubles until they lie within the resolution field's range.
    if (!(w > 0.0))
        return {0.0, 0.0, false};
    // Solves the same limits for the resolution, holding the length fixed. With u = 1 and w = 0.25
    // the low bound is 4, as at 4 DPI that length is exactly one pixel.
    return {std::max(1.0, std::trunc(u / w)), std::min(kCanvasSizeHighestDPI, std::trunc(u * kCanvasSizeLargest / w)),
            true};
}

void CanvasSizeTool::UpdateRanges()
{
    const Bounds width = Limit(m_width);
    const Bounds height = Limit(m_height);
    // One resolution serves both dimensions, so the bounds are intersected: 4 to 9999 and 10 to
    // 5000 leave 10 to 5000.
    const double low = std::max(width.low, height.low);
    const double high = std::min(width.high, height.high);
    const QSignalBlocker blocker(m_form->m_pDPI);
    if (width.valid && height.valid && low <= high)
    {
        m_form->m_pDPI->setRange(int(low), int(high));
        return;
    }
    // Reached when a new size is 0 in a physical unit or when the two ranges do not overlap.
    KL_LOG_ERROR(kCanvasSizeLogPath, QStringLiteral("Error dpi range."));
    m_form->m_pDPI->setRange(1, int(kCanvasSizeHighestDPI));
}

void CanvasSizeTool::UpdateNewTitle()
{
    // Depends on the pixel sizes alone, so a change of unit does not need to call it.
    m_form->m_pNewSizeGroup->setTitle(
        tr("New size: %1").arg(MemorySizeText(CanvasSizeBytes(m_width.newSize, m_height.newSize), 2, "CanvasSizeTool")));
}

// OK ---------------------------------------------------------------------------------------

void CanvasSizeTool::OnAccepted()
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document || (m_width.newSize == m_width.oldSize && m_height.newSize == m_height.oldSize))
        return;
    // The anchor's column and row give the share of the difference that goes
    // to the left and to the top: none, a half, or all of it.
    const int state = m_anchor->GetState();
    // The state counts row by row through a 3 x 3 grid: 5 is column 2 in row 1, so k is 1 and m is
    // 0.5.
    const double k = (state % 3) * 0.5;
    const double m = (state / 3) * 0.5;
    // Truncated to keep the shift in whole pixels. Growing from 100 to 151 with k at 0.5 gives
    // -25.5, so dx is -25: the picture moves right by 25 and the odd pixel is added on the right.
    const double dx = std::trunc((m_width.oldSize - m_width.newSize) * k);
    const double dy = std::trunc((m_height.oldSize - m_height.newSize) * m);
    auto warn = [](const QString& text) {
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"), text, KLMessageBox::Close,
                              KLMessageBox::Close);
    };
    try
    {
        // A size beyond the canvas limits is refused there, without a message.
        ChangeCommandHelper::MakeCropCommand(document, tr("Canvas resize"), QTransform::fromTranslate(-dx, -dy),
                                             QSize(m_width.newSize, m_height.newSize), true, false,
                                             m_view->GetHistory());
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kCanvasSizeLogPath, e);
        warn(tr("Cannot resize. Unexpected error occurred."));
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kCanvasSizeLogPath);
        warn(tr("Cannot resize. Unexpected error occurred.\nApplication will stop!"));
        // An exception of unknown type goes on to the caller after the message, while those
        // derived from std::exception end here.
        throw;
    }
}
