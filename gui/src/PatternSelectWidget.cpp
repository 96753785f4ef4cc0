/*
 * Lets the user pick a fill pattern from a list and shift it by an offset, with a tiled preview.
 * The list view holds the items, the two spin boxes hold the offset, and m_pattern caches the
 * selected image for the preview. A selection passes through ItemSelectedSlot, which fits the
 * offset ranges to the image; after that, typing in the boxes or dragging in the preview changes
 * the offset. GetPattern returns the selected image with the shift applied.
 */
#include "PatternSelectWidget.h"

#include "KLLog.h"
#include "KLPrivateFolder.h"
#include "KLTitleBar.h"
#include "PatternViewPrivate.h"
#include "VNApplication.h"
#include "ui_PatternSelectWidget.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLayout>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A new file of its own for an added image: the seconds of the moment (as
// the pattern list has always named them) and a random part, so that names
// are neither guessable nor shared by two images of one second. Empty when
// the folder cannot be used or the image cannot be written.
QString WritePatternTemporaryPng(const QImage& image)
{
    const QString folder = KLPrivateFolder::PrepareTemporary(QDir::tempPath());
    if (folder.isEmpty())
        return QString();
    QRandomGenerator* random = QRandomGenerator::system();
    for (;;)
    {
        const QString path = folder + QLatin1Char('/')
                             + QStringLiteral("%1-%2.png")
                                   .arg(QDateTime::currentSecsSinceEpoch())
                                   .arg(random->generate64(), 16, 16, QLatin1Char('0'));
        // Exclusive creation fails if anything already has this name, a symbolic link included, so
        // an existing file is never overwritten. Mode 0600 leaves access to the owner only.
        const int handle =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (handle < 0)
        {
            // A name already taken only costs another random draw; any other error ends the
            // attempt.
            if (errno == EEXIST)
                continue;
            return QString();
        }
        QFile file;
        // With AutoCloseHandle the QFile closes the descriptor itself once it has opened it. If
        // opening fails, the descriptor still has to be closed by hand.
        if (!file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        {
            ::close(handle);
            QFile::remove(path);
            return QString();
        }
        const bool written = image.save(&file, "PNG");
        file.close();
        if (!written)
        {
            // No partly written image is left in the folder.
            QFile::remove(path);
            return QString();
        }
        return path;
    }
}

// (value + delta) wrapped into 0 .. maximum.
int WrapPatternOffset(int value, int delta, int maximum)
{
    // The remainder of a negative number is negative in C++, hence the added span and second
    // remainder. With value 2, delta -5 and maximum 9, -3 becomes 7.
    const int span = maximum + 1;
    return ((value + delta) % span + span) % span;
}
}

PatternSelectWidget::PatternSelectWidget(QWidget* parent)
    : KLWidget(parent, Qt::Window)
    , m_form(new Ui::PatternSelectWidget)
{
    if (KLTitleBar* bar = TitleBar())
        bar->hide();
    m_form->setupUi(Content());

    PatternViewPrivate* view = m_form->m_pPatternView;
    // The widget's own slot is connected before the signal is passed on, so outside listeners find
    // the offset ranges already fitted to the new pattern.
    connect(view, &PatternViewPrivate::ItemSelected, this, &PatternSelectWidget::ItemSelectedSlot);
    connect(view, &PatternViewPrivate::ItemSelected, this, &PatternSelectWidget::ItemSelected);
    connect(view, &PatternViewPrivate::ItemDoubleClicked, this, &PatternSelectWidget::ItemDoubleClicked);

    // The preview label's mouse events come to eventFilter, which turns them into offset changes.
    m_form->m_pPictureLbl->installEventFilter(this);
    connect(m_form->m_pXOffsetSpn, qOverload<int>(&QSpinBox::valueChanged), this,
            &PatternSelectWidget::OffsetXChanged);
    connect(m_form->m_pYOffsetSpn, qOverload<int>(&QSpinBox::valueChanged), this,
            &PatternSelectWidget::OffsetYChanged);

    const int count = VNApplication::GetPatternCount();
    for (int i = 0; i < count; ++i)
    {
        const QString file = VNApplication::GetPatternFile(i);
        // The display name is the part after the last slash. Without a slash lastIndexOf gives -1,
        // and the whole string is used.
        view->AddItem(file, file.mid(file.lastIndexOf(QLatin1Char('/')) + 1));
    }
    if (VNApplication* app = VNApplication::GetInstance())
        connect(app, &VNApplication::TexturePatternChanged, view, qOverload<int>(&PatternViewPrivate::SelectItem));

    // The window follows the size hint of its content and can't be resized by hand.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

PatternSelectWidget::~PatternSelectWidget()
{
    delete m_form;
}

void PatternSelectWidget::AddItem(const QString& fileName, const QString& name)
{
    m_form->m_pPatternView->AddItem(fileName, name);
}

// The view takes file names, so an image in memory is first written to a temporary file. If that
// fails, the error is logged and no item is added.
void PatternSelectWidget::AddItem(const QImage& image, const QString& name)
{
    const QString file = WritePatternTemporaryPng(image);
    if (file.isEmpty())
    {
        KL_LOG_ERROR("src\\PatternSelectWidget", QStringLiteral("Error add item, the image cannot be written."));
        return;
    }
    m_form->m_pPatternView->AddItem(file, name);
}

void PatternSelectWidget::RemoveItem(const QString& fileName)
{
    m_form->m_pPatternView->RemoveItem(fileName);
}

void PatternSelectWidget::RemoveItem(int index)
{
    m_form->m_pPatternView->RemoveItem(index);
}

void PatternSelectWidget::SelectItem(int index)
{
    m_form->m_pPatternView->SelectItem(index);
}

bool PatternSelectWidget::SelectItem(const QString& fileName)
{
    return m_form->m_pPatternView->SelectItem(fileName);
}

int PatternSelectWidget::CurrentIndex() const
{
    return m_form->m_pPatternView->CurrentIndex();
}

unsigned int PatternSelectWidget::ItemsCount() const
{
    return m_form->m_pPatternView->ItemsCount();
}

bool PatternSelectWidget::GetItemImage(int index, QImage& image) const
{
    return m_form->m_pPatternView->GetItemImage(index, image);
}

void PatternSelectWidget::SetItemSize(const QSize& size)
{
    m_form->m_pPatternView->SetItemSize(size);
}

QPoint PatternSelectWidget::PatternOffset() const
{
    return QPoint(m_form->m_pXOffsetSpn->value(), m_form->m_pYOffsetSpn->value());
}

// The spin boxes clamp values outside their range, and their maxima depend on the selected
// pattern. An offset meant for a pattern should therefore be set after that pattern is selected.
void PatternSelectWidget::SetPatternOffset(const QPoint& offset)
{
    m_form->m_pXOffsetSpn->setValue(offset.x());
    m_form->m_pYOffsetSpn->setValue(offset.y());
}

// Returns the selected pattern moved by the offset, with pixels pushed out on one side coming back
// on the other. The texture brush repeats, so filling an image of the same size is enough: with
// width 8 and offset 3, source column 0 lands in column 3 and column 7 in column 2. The result is
// a null image when nothing usable is selected.
QImage PatternSelectWidget::GetPattern() const
{
    QImage pattern;
    if (!GetItemImage(CurrentIndex(), pattern) || pattern.isNull())
        return QImage();
    // A painter cannot draw into palette images: those give ARGB32.
    const QImage::Format format =
        pattern.format() == QImage::Format_Indexed8 ? QImage::Format_ARGB32 : pattern.format();
    QImage shifted(pattern.size(), format);
    QBrush brush(pattern);
    brush.setTransform(QTransform::fromTranslate(m_form->m_pXOffsetSpn->value(), m_form->m_pYOffsetSpn->value()));
    QPainter painter(&shifted);
    // Source mode copies the pattern's alpha as it is and doesn't blend with the undefined pixels
    // of the new image.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(shifted.rect(), brush);
    painter.end();
    return shifted;
}

void PatternSelectWidget::ItemSelectedSlot(int index)
{
    QSpinBox* x = m_form->m_pXOffsetSpn;
    QSpinBox* y = m_form->m_pYOffsetSpn;
    // A failed read counts as no pattern. The cache is emptied, the preview cleared and the boxes
    // disabled, which also switches off dragging in eventFilter.
    if (!GetItemImage(index, m_pattern))
        m_pattern = QImage();
    if (m_pattern.isNull())
    {
        UpdatePatternPreview();
        x->setEnabled(false);
        y->setEnabled(false);
        return;
    }
    x->setEnabled(true);
    y->setEnabled(true);
    // A shift by the full width looks the same as 0, so width - 1 is the last useful offset.
    // Dragging relies on this maximum to know the span for wrapping.
    x->setMaximum(m_pattern.width() - 1);
    y->setMaximum(m_pattern.height() - 1);
    {
        const QSignalBlocker quietX(x);
        const QSignalBlocker quietY(y);
        x->setValue(x->value() % m_pattern.width());
        y->setValue(y->value() % m_pattern.height());
    }
    UpdatePatternPreview();
}

void PatternSelectWidget::OffsetXChanged(int)
{
    UpdatePatternPreview();
}

void PatternSelectWidget::OffsetYChanged(int)
{
    UpdatePatternPreview();
}

// Works from the cached image, so offset changes don't fetch it from the view again. The
// translated brush tiles the label and shows the pattern as it will repeat.
void PatternSelectWidget::UpdatePatternPreview()
{
    if (m_pattern.isNull())
    {
        m_form->m_pPictureLbl->SetBackgroundBrush(QBrush(Qt::NoBrush));
        return;
    }
    QBrush brush(m_pattern);
    brush.setTransform(QTransform::fromTranslate(m_form->m_pXOffsetSpn->value(), m_form->m_pYOffsetSpn->value()));
    m_form->m_pPictureLbl->SetBackgroundBrush(brush);
}

// Dragging with the left button in the preview moves the pattern. The events are only watched
// here: each one still goes on to the base class.
bool PatternSelectWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The X box is enabled only while a pattern is loaded, so it serves as the test for whether
    // there is something to drag.
    if (watched != m_form->m_pPictureLbl || !m_form->m_pXOffsetSpn->isEnabled())
        return KLWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress)
    {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton)
        {
            m_lastX = press->x();
            m_lastY = press->y();
        }
    }
    else if (event->type() == QEvent::MouseMove)
    {
        const auto* move = static_cast<QMouseEvent*>(event);
        const int dx = move->x() - m_lastX;
        const int dy = move->y() - m_lastY;
        // The last position is updated even when no button is held, so each move adds only its own
        // distance.
        m_lastX = move->x();
        m_lastY = move->y();
        if (QGuiApplication::mouseButtons() == Qt::LeftButton)
        {
            QSpinBox* x = m_form->m_pXOffsetSpn;
            QSpinBox* y = m_form->m_pYOffsetSpn;
            {
                // Both boxes are silenced, so a diagonal move redraws the preview once, through
                // the explicit call below, and not once for each axis.
                const QSignalBlocker quietX(x);
                const QSignalBlocker quietY(y);
                // Wrapping lets a drag go on without end: past the last offset it continues from
                // 0.
                if (dx != 0)
                    x->setValue(WrapPatternOffset(x->value(), dx, x->maximum()));
                if (dy != 0)
                    y->setValue(WrapPatternOffset(y->value(), dy, y->maximum()));
            }
            UpdatePatternPreview();
        }
    }
    return KLWidget::eventFilter(watched, event);
}

void PatternSelectWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
    {
        // Escape only hides the window, so the selection and offset are still there when it is
        // shown again.
        hide();
        return;
    }
    KLWidget::keyPressEvent(event);
}
