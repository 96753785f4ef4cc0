/*
 * Turns the choices in the dialog into a crop of the canvas. The constructor builds the form and
 * restores the stored settings; accepting stores them and then runs Crop. Crop copies the
 * composite under a read lock, has KLSelectionMaskHelper find the rectangle to keep, puts the
 * canvas edge in place of each side not chosen, and hands a translation and a size to
 * ChangeCommandHelper. Exceptions end up in OnAccepted, which logs and reports them.
 */
#include "AutoCropTool.h"

#include "AutoCropDialogForm.h"
#include "ChangeCommandHelper.h"
#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLSelectionMaskHelper.h"
#include "VNApplication.h"
#include "VNDocumentView.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QTransform>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <exception>

namespace
{
const char* const kAutoCropLogPath = "src/imagemenu/AutoCropTool";
using AutoCropImage = KLDocumentInterface::Image;

// The wait cursor from the start of the search until the crop is decided;
// lifted on every way out.
class AutoCropWaitCursor
{
public:
    AutoCropWaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~AutoCropWaitCursor() { Lift(); }
    // A copy would restore the cursor a second time.
    AutoCropWaitCursor(const AutoCropWaitCursor&) = delete;
    AutoCropWaitCursor& operator=(const AutoCropWaitCursor&) = delete;
    void Lift()
    {
        if (!m_shown)
            return;
        m_shown = false;
        QGuiApplication::restoreOverrideCursor();
    }

private:
    // True while the override cursor is still this object's to restore. Qt keeps override cursors
    // on a stack, so a second restore after an early Lift could remove one set elsewhere.
    bool m_shown = true;
};

// One pixel of the composite; false outside it.
bool AutoCropPixel(const AutoCropImage& image, int x, int y, KLRGBA32i& pixel)
{
    // With a width or height of 0 even (0, 0) is refused, and the caller's pixel stays as it was.
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return false;
    pixel = image.GetColor(x, y);
    return true;
}

// The average colour of the border pixels of the chosen sides (a corner
// counts once for each of its chosen sides), opaque, in unsigned division.
// False when a pixel cannot be read.
bool AutoCropBorderAverage(const AutoCropImage& image, int sides, KLRGBA32i& average)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // A channel adds up to 255 per pixel, so 32-bit sums could overflow after about 16.8 million
    // pixels.
    quint64 blue = 0;
    quint64 green = 0;
    quint64 red = 0;
    quint64 count = 0;
    auto add = [&](int x, int y) {
        KLRGBA32i pixel;
        if (!AutoCropPixel(image, x, y, pixel))
            return false;
        blue += pixel.b;
        green += pixel.g;
        red += pixel.r;
        ++count;
        return true;
    };
    struct Line
    {
        int side;
        bool vertical;
        int at;
    };
    // A vertical line fixes x and runs over the height, a horizontal one fixes y and runs over the
    // width. In a 4 x 3 image with left and top chosen, 3 + 4 = 7 pixels are added and (0, 0) is
    // among them twice.
    const Line lines[] = {{AutoCropTool::LeftSide, true, 0},
                          {AutoCropTool::RightSide, true, width - 1},
                          {AutoCropTool::TopSide, false, 0},
                          {AutoCropTool::BottomSide, false, height - 1}};
    for (const Line& line : lines)
    {
        if (!(sides & line.side))
            continue;
        const int length = line.vertical ? height : width;
        for (int i = 0; i < length; ++i)
        {
            if (!(line.vertical ? add(line.at, i) : add(i, line.at)))
                return false;
        }
    }
    // With no side chosen, or chosen lines of length 0, there is nothing to divide by.
    if (count == 0)
        return false;
    average.b = quint8(blue / count);
    average.g = quint8(green / count);
    average.r = quint8(red / count);
    average.a = 255;
    return true;
}
} // namespace

AutoCropTool::AutoCropTool(IDocumentView* view, QWidget* parent)
    : KLDialog(parent, Qt::WindowFlags())
    , m_form(new AutoCropDialogForm)
    , m_view(view)
{
    // The form writes its title to the content widget, so the next line copies it to the dialog.
    m_form->setupUi(Content());
    setWindowTitle(Content()->windowTitle());
    connect(m_form->buttonBox, &QDialogButtonBox::accepted, this, &KLDialog::Accept);
    connect(m_form->buttonBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
    connect(this, &KLDialog::Accepted, this, &AutoCropTool::OnAccepted);
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Needs the widgets that setupUi has created, and overrides the defaults set there.
    LoadSettings();
}

AutoCropTool::~AutoCropTool() = default;

int AutoCropTool::Mode() const
{
    if (m_form->m_pTransparent->isChecked())
        return TransparentMode;
    if (m_form->m_pLeftTopPixel->isChecked())
        return LeftTopPixelMode;
    if (m_form->m_pBottomRightPixel->isChecked())
        return BottomRightPixelMode;
    return AutoMode;
}

int AutoCropTool::Sides() const
{
    // All four sides give 1 + 2 + 4 + 8 = 15, the default in LoadSettings; left and right alone
    // give 5.
    return (m_form->m_pLeft->isChecked() ? LeftSide : 0) | (m_form->m_pTop->isChecked() ? TopSide : 0) |
           (m_form->m_pRight->isChecked() ? RightSide : 0) | (m_form->m_pBottom->isChecked() ? BottomSide : 0);
}

void AutoCropTool::LoadSettings()
{
    const int mode = VNApplication::GetUserValue(QStringLiteral("AutoCropTool/mode"), int(AutoMode)).toInt();
    // Indexed by the values of the Mode enum, so the order here must follow it.
    QRadioButton* modes[] = {m_form->m_pTransparent, m_form->m_pLeftTopPixel, m_form->m_pBottomRightPixel,
                             m_form->m_pAuto};
    // A stored number outside 0 to 3, such as 7, selects AutoMode instead of reading past the
    // array. Text that is no number becomes 0 in toInt and selects TransparentMode.
    modes[mode >= TransparentMode && mode <= AutoMode ? mode : AutoMode]->setChecked(true);
    const int sides = VNApplication::GetUserValue(QStringLiteral("AutoCropTool/area"), 15).toInt();
    m_form->m_pLeft->setChecked(sides & LeftSide);
    m_form->m_pTop->setChecked(sides & TopSide);
    m_form->m_pRight->setChecked(sides & RightSide);
    m_form->m_pBottom->setChecked(sides & BottomSide);
    // The spin box clamps a stored value to its range of 0 to 255.
    m_form->m_pTolerance->setValue(VNApplication::GetUserValue(QStringLiteral("AutoCropTool/tolerance"), 15).toInt());
}

void AutoCropTool::SaveSettings()
{
    VNApplication::SetUserValue(QStringLiteral("AutoCropTool/mode"), Mode());
    VNApplication::SetUserValue(QStringLiteral("AutoCropTool/area"), Sides());
    VNApplication::SetUserValue(QStringLiteral("AutoCropTool/tolerance"), m_form->m_pTolerance->value());
}

void AutoCropTool::OnAccepted()
{
    VNApplication::FlushData();
    // Saved before the crop, so the choices are kept even when Crop finds nothing or throws.
    SaveSettings();
    auto warn = [](const QString& text) {
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"), text, KLMessageBox::Close,
                              KLMessageBox::Close);
    };
    try
    {
        Crop();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kAutoCropLogPath, e);
        warn(tr("Cannot crop. Unexpected error occurred."));
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kAutoCropLogPath);
        warn(tr("Cannot crop. Unexpected error occurred.\nApplication will stop!"));
        throw;
    }
}

void AutoCropTool::Crop()
{
    // Declared first, so early returns restore the cursor. When an exception leaves Crop,
    // unwinding does so before OnAccepted shows its message.
    AutoCropWaitCursor waiting;
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return;
    const int mode = Mode();
    const int sides = Sides();
    const unsigned tolerance = unsigned(m_form->m_pTolerance->value());
    // AutoMode has no border to average without a side. The other modes go on, and with no side
    // chosen they arrive at the whole canvas.
    if (mode == AutoMode && sides == 0)
    {
        waiting.Lift();
        NothingToCrop();
        return;
    }
    // The composite's tiles are shared with the copy, so the search runs on
    // it without holding the composite's lock.
    AutoCropImage composite;
    {
        KLDocumentLayerLockerForRead locker(document, 0);
        // Through a const pointer the call can only resolve to a const GetLayerImage. If it
        // returns null, composite stays default-constructed.
        const KLDocumentInterface* reading = document;
        if (const AutoCropImage* image = reading->GetLayerImage(0))
            composite = *image;
    }
    QRect content;
    if (mode == TransparentMode)
    {
        content = KLSelectionMaskHelper::MakeImageTransparencyBorder(composite, tolerance);
    }
    else
    {
        KLRGBA32i colour;
        const bool read = mode == LeftTopPixelMode ? AutoCropPixel(composite, 0, 0, colour)
                          : mode == BottomRightPixelMode
                              ? AutoCropPixel(composite, composite.GetWidth() - 1, composite.GetHeight() - 1, colour)
                              : AutoCropBorderAverage(composite, sides, colour);
        if (!read)
            return;
        content = KLSelectionMaskHelper::MakeImageBrightnessBorder(composite, tolerance, colour);
    }
    // A side that is not chosen is never cropped.
    const QSize canvas = document->GetSize();
    // QRect::right() and bottom() are inclusive, hence the - 1 here and the + 1 in the size below.
    // On a 100 x 80 canvas with content from (10, 5) to (89, 69) and just left and top chosen, the
    // edges are 10, 99, 5 and 79: the canvas becomes 90 x 75, moved by (-10, -5).
    const int left = sides & LeftSide ? content.left() : 0;
    const int right = sides & RightSide ? content.right() : canvas.width() - 1;
    const int top = sides & TopSide ? content.top() : 0;
    const int bottom = sides & BottomSide ? content.bottom() : canvas.height() - 1;
    // Lifted by hand, since the message below would otherwise open under the wait cursor.
    waiting.Lift();
    if (!ChangeCommandHelper::MakeCropCommand(document, tr("Auto crop"), QTransform::fromTranslate(-left, -top),
                                              QSize(right - left + 1, bottom - top + 1), false, false,
                                              m_view->GetHistory()))
        NothingToCrop();
}

void AutoCropTool::NothingToCrop()
{
    KLMessageBox::Warning(m_view ? m_view->GetView() : nullptr, tr("Varnex"), tr("Nothing to crop."),
                          KLMessageBox::Close, KLMessageBox::Close);
}
