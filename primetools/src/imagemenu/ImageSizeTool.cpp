/*
 * Turns a size typed in pixels, percent or a physical length into a whole number of pixels and
 * hands the resize to the view's history as a command. The pixel sizes m_newWidth and m_newHeight
 * are the dialog's state: an edit recomputes them, and Refresh writes the labels, fields and title
 * from them with the fields' signals blocked. The old size and resolution are read once in the
 * constructor and serve as the base for percentages, proportions and Reset. OK first passes the
 * limits check in OnAccepting, and only an accepted dialog reaches OnAccept, where the command is
 * built.
 */
#include "ImageSizeTool.h"

#include "CommandHandOver.h"
#include "IDocumentView.h"
#include "ImageSizeCommand.h"
#include "ImageSizeCommandData.h"
#include "ImageSizeDialogForm.h"
#include "KLCommonComboBox.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "MemorySizeText.h"
#include "UnitConverter.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>
#include <exception>

namespace
{
const char* const kImageSizeLogPath = "src/imagemenu/ImageSizeTool";
const int kImageSizeLargest = int(KLDocumentInterface::MAX_DOC_DIMENSION);

// A pixel count made of a typed length or of its constrained partner. It is
// held within 2^30 either way before it becomes an int, so that no typed value
// overflows; such sizes are far beyond what OK accepts. A length that is not a
// number (the proportions of a document without pixels) counts as 0.
int ImageSizePixels(double value)
{
    const double limit = double(1 << 30);
    if (std::isnan(value))
        return 0;
    // The clamp works on doubles because converting a double outside the range of int is
    // undefined. It also catches infinity, which a division by a zero proportion gives.
    return int(std::max(-limit, std::min(limit, value)));
}

// Rounds halves upwards: 300.5 becomes 301 and 300.4 becomes 300. Used for pixel and percent input
// and for the constrained partner of a typed size.
int ImageSizeRounded(double value)
{
    return ImageSizePixels(std::floor(value + 0.5));
}

// Drops the fraction, so 299.9 becomes 299. Used where pixels come from a physical length, and for
// both sizes when the resolution changes.
int ImageSizeTruncated(double value)
{
    return ImageSizePixels(std::trunc(value));
}

// Two decimals: raised, rounded half up, or cut down.
double ImageSizeRaised(double value)
{
    return std::ceil(value * 100.0) / 100.0;
}

double ImageSizeHalfUp(double value)
{
    return std::floor(value * 100.0 + 0.5) / 100.0;
}

double ImageSizeCut(double value)
{
    return std::floor(value * 100.0) / 100.0;
}

// A pixel limit with a fraction raised to the next whole number, within the
// canvas limits.
double ImageSizeWholeLimit(double value)
{
    return std::max(1.0, std::min(double(kImageSizeLargest), std::ceil(value)));
}
} // namespace

// The lists and ranges are set up before the signals are connected, so that filling them does not
// run the handlers. OnReset comes last, since it needs the old sizes, the units and the link
// pictures to show the first state.
ImageSizeTool::ImageSizeTool(IDocumentView* view, QWidget* parent)
    : KLDialog(parent)
    , m_form(new ImageSizeDialogForm)
    , m_view(view)
{
    m_form->setupUi(Content());
    setWindowTitle(Content()->windowTitle());
    // OK goes to OnAccepting rather than straight to Accept, so that a size outside the limits can
    // keep the dialog open.
    connect(m_form->buttonBox, &QDialogButtonBox::accepted, this, &ImageSizeTool::OnAccepting);
    connect(m_form->buttonBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
    m_link1 = QPixmap(QStringLiteral("theme:image_size_dialog_link1.png"));
    m_link2 = QPixmap(QStringLiteral("theme:image_size_dialog_link2.png"));

    m_units = GetLengthUnits();
    for (KLCommonComboBox* list : {m_form->m_pWidthUnits, m_form->m_pHeightUnits})
    {
        // Pixels and percent come first, then the physical units in the order of m_units. UnitAt
        // relies on this order when it subtracts FirstPhysicalIndex from a list index.
        list->addItem(tr("px"));
        list->addItem(tr("percent"));
        for (const LengthUnit& unit : qAsConst(m_units))
            list->addItem(unit.shortName);
    }
    if (KLDocumentInterface* document = Document())
    {
        m_oldWidth = document->GetWidth();
        m_oldHeight = document->GetHeight();
        m_oldResolution = document->GetDPI();
    }
    m_newWidth = m_oldWidth;
    m_newHeight = m_oldHeight;
    // Shown without decimals in pixels, the lower end reads 0.
    m_form->m_pNewWidth->setRange(0.01, 100000.0);
    m_form->m_pNewHeight->setRange(0.01, 100000.0);

    connect(m_form->m_pConstrain, &QCheckBox::toggled, this, &ImageSizeTool::OnContrainProportions);
    connect(m_form->m_pWidthUnits, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ImageSizeTool::OnWidthUnitChanged);
    connect(m_form->m_pHeightUnits, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ImageSizeTool::OnHeightUnitChanged);
    connect(m_form->m_pNewWidth, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &ImageSizeTool::OnNewWidthChanged);
    connect(m_form->m_pNewHeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &ImageSizeTool::OnNewHeightChanged);
    connect(m_form->m_pReset, &QPushButton::clicked, this, &ImageSizeTool::OnReset);
    connect(m_form->m_pResolution, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &ImageSizeTool::OnResolutionChanged);
    connect(this, &KLDialog::Accepted, this, &ImageSizeTool::OnAccept);

    m_constrain = true;
    UpdateTitle();
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    OnReset();
}

ImageSizeTool::~ImageSizeTool() = default;

KLDocumentInterface* ImageSizeTool::Document() const
{
    return m_view ? m_view->GetDocument() : nullptr;
}

LengthUnit ImageSizeTool::UnitAt(int index) const
{
    // Percent has no LengthUnit and falls back to pixels here, so callers must deal with
    // PercentIndex before they convert.
    return IsPhysical(index) ? m_units.at(index - FirstPhysicalIndex) : LengthUnit::Pixels();
}

bool ImageSizeTool::IsPhysical(int index) const
{
    return index >= FirstPhysicalIndex && index - FirstPhysicalIndex < m_units.size();
}

double ImageSizeTool::ToPixels(int index, double value) const
{
    // The resolution is read from its field, not from the document, so a newly typed one counts at
    // once: 2 inches at 300 pixels per inch are 600 pixels.
    return UnitConverter(UnitAt(index), LengthUnit::Pixels(), m_form->m_pResolution->value()).Convert(value);
}

double ImageSizeTool::FromPixels(int index, double pixels) const
{
    return UnitConverter(LengthUnit::Pixels(), UnitAt(index), m_form->m_pResolution->value()).Convert(pixels);
}

// Reset and the constraint ----------------------------------------------------

void ImageSizeTool::OnReset()
{
    {
        const QSignalBlocker blocker(m_form->m_pResampleMethod);
        m_form->m_pResampleMethod->setCurrentIndex(ImageSizeCommandData::Bicubic);
    }
    m_newWidth = m_oldWidth;
    m_newHeight = m_oldHeight;
    m_constrain = true;
    // Written with signals blocked, because the lists may still show a physical unit and
    // OnResolutionChanged would then replace the sizes just restored with ones made from the old
    // lengths.
    SetField(m_form->m_pResolution, m_oldResolution);
    for (KLCommonComboBox* list : {m_form->m_pWidthUnits, m_form->m_pHeightUnits})
    {
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(PixelIndex);
    }
    // This one is not blocked: if the box was off, OnContrainProportions runs here. If it was
    // already on, no signal comes, so the refresh and the links below are needed in either case.
    m_form->m_pConstrain->setChecked(true);
    // The decimals go before the refresh, since a field rounds a value to the decimals it has when
    // the value is set.
    SetDecimals(PixelIndex);
    Refresh(AllParts);
    ShowLinks(true);
}

void ImageSizeTool::OnContrainProportions(bool on)
{
    m_constrain = on;
    ShowLinks(on);
    if (!on)
        return;
    // Sizes edited separately may no longer have the old proportions, so switching the constraint
    // on starts again from the old size. Switching it off keeps the current numbers.
    m_newWidth = m_oldWidth;
    m_newHeight = m_oldHeight;
    Refresh(AllParts);
}

void ImageSizeTool::ShowLinks(bool on)
{
    if (on)
    {
        m_form->m_pConstrainDimensions->setPixmap(m_link1);
        m_form->m_pConstrainProportions->setPixmap(m_link2);
        return;
    }
    m_form->m_pConstrainDimensions->clear();
    m_form->m_pConstrainProportions->clear();
}

// The user's edits ----------------------------------------------------------------

void ImageSizeTool::OnNewWidthChanged(double value)
{
    // The pixel width is worked out from the typed value first, and the height then follows from
    // that whole number. With an old size of 800 x 600, typing 50 percent gives 400 and then 300.
    // The width's own field is left out of both refreshes, so the text being typed is not
    // rewritten.
    const int unit = m_form->m_pWidthUnits->currentIndex();
    if (unit == PixelIndex)
        m_newWidth = ImageSizeRounded(value);
    else if (unit == PercentIndex)
        m_newWidth = ImageSizeRounded(m_oldWidth * value / 100.0);
    else
        m_newWidth = ImageSizeTruncated(ToPixels(unit, value));
    if (!m_constrain)
    {
        Refresh(WidthLabel);
        return;
    }
    // The old proportion is used rather than that of the last sizes, so rounding does not build up
    // over many edits. For 800 x 600, a width of 401 gives 300.75, hence 301.
    m_newHeight = ImageSizeRounded(m_newWidth / (double(m_oldWidth) / m_oldHeight));
    Refresh(WidthLabel | HeightLabel | HeightField);
}

// Mirrors OnNewWidthChanged with the roles exchanged: the height is typed and the width follows.
// Refreshing WidthField without HeightField also tells Refresh that the height is the source of a
// constrained percentage.
void ImageSizeTool::OnNewHeightChanged(double value)
{
    const int unit = m_form->m_pHeightUnits->currentIndex();
    if (unit == PixelIndex)
        m_newHeight = ImageSizeRounded(value);
    else if (unit == PercentIndex)
        m_newHeight = ImageSizeRounded(m_oldHeight * value / 100.0);
    else
        m_newHeight = ImageSizeTruncated(ToPixels(unit, value));
    if (!m_constrain)
    {
        Refresh(HeightLabel);
        return;
    }
    m_newWidth = ImageSizeRounded(double(m_oldWidth) / m_oldHeight * m_newHeight);
    Refresh(WidthLabel | HeightLabel | WidthField);
}

void ImageSizeTool::OnWidthUnitChanged(int index)
{
    ChooseUnit(index);
}

void ImageSizeTool::OnHeightUnitChanged(int index)
{
    ChooseUnit(index);
}

// Changes only how the sizes are shown: the pixel numbers stay as they are, so 800 pixels at a
// resolution of 100 turn into 8.00 inches.
void ImageSizeTool::ChooseUnit(int index)
{
    // The two lists always show the same unit.
    for (KLCommonComboBox* list : {m_form->m_pWidthUnits, m_form->m_pHeightUnits})
    {
        // Without the blocker, setting the other list would call this method again through its own
        // signal.
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(index);
    }
    SetDecimals(index);
    Refresh(AllParts);
}

void ImageSizeTool::OnResolutionChanged(double)
{
    // In a physical unit the typed lengths hold and the pixels follow: 8 x 6 inches go from 800 x
    // 600 at 100 to 1200 x 900 at 150. In pixels or percent the sizes stay as they are.
    const int widthUnit = m_form->m_pWidthUnits->currentIndex();
    if (IsPhysical(widthUnit))
    {
        m_newWidth = ImageSizeTruncated(ToPixels(widthUnit, m_form->m_pNewWidth->value()));
        if (m_constrain)
            m_newHeight = ImageSizeTruncated(m_newWidth / (double(m_oldWidth) / m_oldHeight));
    }
    const int heightUnit = m_form->m_pHeightUnits->currentIndex();
    if (IsPhysical(heightUnit))
    {
        m_newHeight = ImageSizeTruncated(ToPixels(heightUnit, m_form->m_pNewHeight->value()));
        // Both lists show the same unit, so this block follows the one above, and under the
        // constraint the height has the last word on both sizes.
        if (m_constrain)
            m_newWidth = ImageSizeTruncated(double(m_newHeight) * m_oldWidth / m_oldHeight);
    }
    Refresh(AllParts);
}

// The fields as views of the numbers ------------------------------------------------

void ImageSizeTool::SetField(QDoubleSpinBox* field, double value)
{
    // The blocker keeps a value written by the dialog from being taken for an edit by the user.
    // The field rounds to its decimals and clamps to its range, so it can differ from the number
    // behind it.
    const QSignalBlocker blocker(field);
    field->setValue(value);
}

void ImageSizeTool::SetDecimals(int index)
{
    const int decimals = index == PixelIndex ? 0 : 2;
    for (QDoubleSpinBox* field : {m_form->m_pNewWidth, m_form->m_pNewHeight})
    {
        // Changing the decimals rounds the field's value, which could otherwise be reported as an
        // edit.
        const QSignalBlocker blocker(field);
        field->setDecimals(decimals);
    }
}

// The bits in parts choose what is rewritten; the title is brought up to date in any case.
// Handlers leave out the field the user is typing in.
void ImageSizeTool::Refresh(int parts)
{
    if (parts & WidthLabel)
        m_form->m_pPixelWidth->setText(QString::number(m_newWidth));
    if (parts & HeightLabel)
        m_form->m_pPixelHeight->setText(QString::number(m_newHeight));
    if (parts & WidthField)
    {
        const int unit = m_form->m_pWidthUnits->currentIndex();
        double value = m_newWidth;
        if (unit == PercentIndex)
        {
            // When only the width's field is due, the height was typed and its percentage is
            // copied. Computing it from pixels would show a different one: for 300 x 200, a height
            // of 33.33 percent gives 67 pixels and a width of 101, which is 33.67 percent.
            value = m_constrain && !(parts & HeightField) ? m_form->m_pNewHeight->value()
                                                           : double(m_newWidth) / m_oldWidth * 100.0;
        }
        else if (IsPhysical(unit))
        {
            value = FromPixels(unit, m_newWidth);
        }
        SetField(m_form->m_pNewWidth, value);
    }
    // The width's field has to be written before this one, because a constrained percentage is
    // read back from it.
    if (parts & HeightField)
    {
        const int unit = m_form->m_pHeightUnits->currentIndex();
        double value = m_newHeight;
        // Constrained percentages stay equal: the height copies the width.
        if (unit == PercentIndex)
            value = m_constrain ? m_form->m_pNewWidth->value() : double(m_newHeight) / m_oldHeight * 100.0;
        else if (IsPhysical(unit))
            value = FromPixels(unit, m_newHeight);
        SetField(m_form->m_pNewHeight, value);
    }
    UpdateTitle();
}

void ImageSizeTool::UpdateTitle()
{
    // Counts four bytes per pixel, so 1000 x 500 gives 2000000 bytes. The factors are widened
    // before multiplying, since the product soon exceeds an int; with both sizes held to 2^30 it
    // is at most 2^62, which fits.
    auto bytes = [](int width, int height) { return quint64(qint64(width) * qint64(height) * 4); };
    const QString old = MemorySizeText(bytes(m_oldWidth, m_oldHeight), 1, "ImageSizeTool");
    if (m_newWidth == m_oldWidth && m_newHeight == m_oldHeight)
    {
        m_form->m_pDimensionGroup->setTitle(tr("Pixel dimensions: %1").arg(old));
        return;
    }
    m_form->m_pDimensionGroup->setTitle(
        tr("Pixel dimensions: %1 (was %2)").arg(MemorySizeText(bytes(m_newWidth, m_newHeight), 1, "ImageSizeTool"), old));
}

// OK ------------------------------------------------------------------------------------

void ImageSizeTool::OnAccepting()
{
    // Both sizes are checked even under the constraint, because a typed size within the limits can
    // have a partner outside them. On failure the dialog stays open with its numbers unchanged.
    if (m_newWidth >= 1 && m_newWidth <= kImageSizeLargest && m_newHeight >= 1 && m_newHeight <= kImageSizeLargest)
    {
        Accept();
        return;
    }
    KLMessageBox box(KLMdiArea::MainWindow());
    box.setWindowTitle(tr("Operation error"));
    box.SetText(LimitsText());
    box.AddButton(KLMessageBox::Ok);
    box.SetDefaultButton(KLMessageBox::Ok);
    box.SetIcon(KLMessageBox::WarningIcon);
    box.Exec();
}

QString ImageSizeTool::LimitsText() const
{
    // The pixel limits: the canvas limits, narrowed by the proportions when
    // they are kept.
    const double largest = kImageSizeLargest;
    double lowWidth = 1.0;
    double highWidth = largest;
    double lowHeight = 1.0;
    double highHeight = largest;
    if (m_constrain)
    {
        // The side that is shorter by proportion must still reach 1 pixel, and the longer one must
        // not pass the maximum. For 800 x 400, q is 2: the width starts at 2, and the height ends
        // at half the maximum.
        const double q = double(m_oldWidth) / m_oldHeight;
        if (q >= 1.0)
        {
            lowWidth = q;
            highHeight = largest / q;
        }
        else
        {
            lowHeight = 1.0 / q;
            highWidth = largest * q;
        }
    }
    // The width's unit stands for both sides, since ChooseUnit keeps the two lists equal.
    const int unit = m_form->m_pWidthUnits->currentIndex();
    QString text;
    if (unit == PixelIndex)
    {
        text = tr("Cannot resize the image. Maximum dimension exceeded.\nThe width should be in the range of %1 - %2 "
                  "pixels.\nThe height should be in the range of %3 - %4 pixels.");
        lowWidth = ImageSizeWholeLimit(lowWidth);
        highWidth = ImageSizeWholeLimit(highWidth);
        lowHeight = ImageSizeWholeLimit(lowHeight);
        highHeight = ImageSizeWholeLimit(highHeight);
    }
    else if (unit == PercentIndex)
    {
        text = tr("Cannot resize the image. Maximum dimension exceeded.\nThe width should be in the range of %1 - %2 "
                  "percents.\nThe height should be in the range of %3 - %4 percents.");
        // Percentages refer to the old size of each side. For an old width of 300, a lower limit
        // of 1 pixel is 0.333 percent and is shown as 0.34.
        lowWidth = ImageSizeRaised(lowWidth / m_oldWidth * 100.0);
        highWidth = ImageSizeHalfUp(highWidth / m_oldWidth * 100.0);
        lowHeight = ImageSizeRaised(lowHeight / m_oldHeight * 100.0);
        highHeight = ImageSizeHalfUp(highHeight / m_oldHeight * 100.0);
    }
    else
    {
        // One unit per inch means inches; any other physical unit gets the text for millimeters.
        text = UnitAt(unit).unitsPerInch == 1.0f
                   ? tr("Cannot resize the image. Maximum dimension exceeded for the DPI value.\nThe width should be "
                        "in the range of %1 - %2 inches.\nThe height should be in the range of %3 - %4 inches.")
                   : tr("Cannot resize the image. Maximum dimension exceeded for the DPI value.\nThe width should be "
                        "in the range of %1 - %2 millimeters.\nThe height should be in the range of %3 - %4 "
                        "millimeters.");
        // Lower limits are raised and upper ones cut, so that rounding does not widen the range
        // shown. At 300 pixels per inch, 1 pixel is 0.0033 inches, shown as 0.01, while 10000
        // pixels are 33.333 inches, shown as 33.33.
        lowWidth = ImageSizeRaised(FromPixels(unit, lowWidth));
        highWidth = ImageSizeCut(FromPixels(unit, highWidth));
        lowHeight = ImageSizeRaised(FromPixels(unit, lowHeight));
        highHeight = ImageSizeCut(FromPixels(unit, highHeight));
    }
    return text.arg(QString::number(lowWidth), QString::number(highWidth), QString::number(lowHeight),
                    QString::number(highHeight));
}

void ImageSizeTool::OnAccept()
{
    // The document is looked up again, as the view may no longer have one; the dialog then closes
    // without a command.
    KLDocumentInterface* document = Document();
    if (!document)
        return;
    std::unique_ptr<ImageSizeCommandData> data;
    std::unique_ptr<KeloCommand> command;
    auto warn = [](const QString& text) {
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"), text, KLMessageBox::Close,
                              KLMessageBox::Close);
    };
    try
    {
        data.reset(new ImageSizeCommandData);
        data->Init(document, QSize(m_oldWidth, m_oldHeight), m_oldResolution, QSize(m_newWidth, m_newHeight),
                   m_form->m_pResolution->value(), m_form->m_pResample->isChecked(),
                   ImageSizeCommandData::ResampleType(m_form->m_pResampleMethod->currentIndex()));
        command.reset(new ImageSizeCommand(document));
        command->setText(tr("Resize image"));
        // The plain pointer is kept because data is empty after release, while HandOverCommand
        // still needs the data. Being empty, data also has nothing left to delete if a later step
        // throws.
        KeloCommandData* held = data.get();
        command->SetCommandData(data.release());
        HandOverCommand(m_view->GetHistory(), command, held);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kImageSizeLogPath, e);
        // The command and any data not yet handed to it are dropped before the message box opens,
        // so they do not stay alive while it waits for the user.
        command.reset();
        data.reset();
        warn(tr("Cannot resize the image. Unexpected error occurred."));
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kImageSizeLogPath);
        command.reset();
        data.reset();
        warn(tr("Cannot resize the image. Unexpected error occurred.\nApplication will stop!"));
        // An exception of unknown type is passed on after the message, whereas a std::exception
        // ends here and leaves the program running.
        throw;
    }
}
