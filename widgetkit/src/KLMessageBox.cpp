/*
 * Builds a modal message box from an icon, a text area and a row of buttons, and returns the kind
 * of the button clicked. The static helpers all go through ShowMessage, which fills a box on the
 * stack and runs it. Each kind is a single bit that fixes both its caption and its column, so the
 * buttons stand in the same order however they were added. A click travels through the signal
 * mapper, which turns the button into its kind and hands that to Done. The text area is measured
 * again on every SetText, and the dialog's fixed-size layout follows it.
 */
#include "KLMessageBox.h"

#include "KLMessageBoxPrivate.h"
#include "KLTitleBar.h"

#include <QtCore/QScopedPointer>
#include <QtCore/QSignalMapper>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QTextDocument>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QToolButton>

#include <cmath>

namespace
{
constexpr int kIconSize = 48;
constexpr int kFirstKindBit = 10; // Ok
constexpr int kLastKindBit = 27;  // RestoreDefaults

// Indexed by the Icon value, so the order must match the enumeration; SharedIcon keeps one cached
// image for each entry.
const char* const kIconPaths[] = {"theme:criticalicon.png", "theme:warningicon.png", "theme:infoicon.png",
                                  "theme:questionicon.png"};

// Texts of the kinds Ok .. RestoreDefaults, in bit order.
const char* const kButtonTexts[] = {
    QT_TRANSLATE_NOOP("KLMessageBox", "OK"),         QT_TRANSLATE_NOOP("KLMessageBox", "Save"),
    QT_TRANSLATE_NOOP("KLMessageBox", "Save all"),   QT_TRANSLATE_NOOP("KLMessageBox", "Open"),
    QT_TRANSLATE_NOOP("KLMessageBox", "Yes"),        QT_TRANSLATE_NOOP("KLMessageBox", "Yes to all"),
    QT_TRANSLATE_NOOP("KLMessageBox", "No"),         QT_TRANSLATE_NOOP("KLMessageBox", "No to all"),
    QT_TRANSLATE_NOOP("KLMessageBox", "Abort"),      QT_TRANSLATE_NOOP("KLMessageBox", "Retry"),
    QT_TRANSLATE_NOOP("KLMessageBox", "Ignore"),     QT_TRANSLATE_NOOP("KLMessageBox", "Close"),
    QT_TRANSLATE_NOOP("KLMessageBox", "Cancel"),     QT_TRANSLATE_NOOP("KLMessageBox", "Discard"),
    QT_TRANSLATE_NOOP("KLMessageBox", "Help"),       QT_TRANSLATE_NOOP("KLMessageBox", "Apply"),
    QT_TRANSLATE_NOOP("KLMessageBox", "Reset"),      QT_TRANSLATE_NOOP("KLMessageBox", "Restore defaults"),
};

// The bit of a single-bit kind within Ok .. RestoreDefaults, else -1.
int KindBit(int kind)
{
    // Zero and combinations of bits match nothing: 1 << 14 gives 14, but (1 << 14) | (1 << 16)
    // gives -1.
    for (int bit = kFirstKindBit; bit <= kLastKindBit; ++bit)
        if (kind == (1 << bit))
            return bit;
    return -1;
}

// Message texts often carry file names; only web links leave the box, and the
// text never navigates itself.
void OpenWebLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}
} // namespace

// Column 0 belongs to the stretching spacer and column 1 to NoButton, so bit 10 lands in column 2,
// bit 14 in column 6 and bit 27 in column 19. A result of -1 means the kind has no place in the
// row.
int KLMessageBoxPrivate::ColumnOf(int kind)
{
    if (kind == KLMessageBox::NoButton)
        return 1;
    const int bit = KindBit(kind);
    return bit < 0 ? -1 : bit - kFirstKindBit + 2;
}

QString KLMessageBoxPrivate::TextOf(int kind)
{
    const int bit = KindBit(kind);
    return bit < 0 ? QString() : KLMessageBox::tr(kButtonTexts[bit - kFirstKindBit]);
}

// Loads and scales an icon on first use and then returns the cached image. The index is not
// checked here, so callers must pass 0 to 3. An image that fails to load stays null and is tried
// again on the next call.
const QImage& KLMessageBoxPrivate::SharedIcon(int icon)
{
    static QImage images[4];
    QImage& image = images[icon];
    if (image.isNull())
    {
        const QImage loaded(QLatin1String(kIconPaths[icon]));
        if (!loaded.isNull())
            image = loaded.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

// Fixes the text area's size from the plain text: as wide as the longest line plus 20 pixels, or a
// third of the screen if that line is wider than a third, and at most a third of the screen high.
// On a 1920x1080 area the limits are 640 and 360; lines of 300 and 900 pixels then give a width of
// 640.
void KLMessageBoxPrivate::SizeText()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const int w3 = area.width() / 3;
    const int h3 = area.height() / 3;

    const QFontMetrics metrics(text->font());
    const QStringList parts = text->toPlainText().split(QLatin1Char('\n'));
    QVector<int> widths;
    int widest = 0;
    for (const QString& part : parts)
    {
        widths.append(metrics.horizontalAdvance(part));
        widest = qMax(widest, widths.last());
    }
    const int w = widest <= w3 ? widest + 20 : w3;
    text->setMinimumWidth(w);

    int textHeight = metrics.height();
    // Empty text gives a width of exactly 20, and a missing screen can give 0; the test keeps the
    // division below away from zero and leaves the height at one line.
    if (w - 20 > 0)
    {
        // Counting starts at one, which leaves a spare line. With 620 usable pixels, lines of 300
        // and 900 add 1 and 2, making 4; at a font height of 16 that is 65 pixels.
        int lines = 1;
        for (int partWidth : widths)
            lines += int(std::ceil(double(partWidth) / double(w - 20)));
        textHeight = lines * metrics.height() + 1;
    }
    const int height = qMin(textHeight, h3);
    text->setMinimumHeight(height);
    text->setMaximumHeight(height);
    // A scroll bar shown while the box is still being laid out would take
    // width from the text, wrap it and then stay; so the area has one only
    // when the text, wrapped at the narrowest width the area gets, is taller
    // than the area (cut at a third of the screen, or blank lines the count
    // above leaves out), and the rest can still be read.
    text->ensurePolished();
    const int frame = 2 * text->frameWidth();
    // The wrap is tried on a copy so that the displayed document keeps its own width. The clone
    // has no parent, so the scoped pointer must delete it.
    const QScopedPointer<QTextDocument> wrapped(text->document()->clone());
    wrapped->setTextWidth(w - frame);
    const bool cut = wrapped->size().height() > height - frame;
    text->setVerticalScrollBarPolicy(cut ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

KLMessageBox::KLMessageBox(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , d(new KLMessageBoxPrivate(this))
{
    // Fills the icon cache up front, so a later SetIcon normally finds its image ready.
    for (int icon = CriticalIcon; icon <= QuestionIcon; ++icon)
        KLMessageBoxPrivate::SharedIcon(icon);

    auto* grid = new QGridLayout(Content());
    grid->setContentsMargins(13, 20, 13, 10);
    grid->setSpacing(6);

    d->buttonLayout = new QGridLayout;
    grid->addLayout(d->buttonLayout, 100, 0, 1, -1);
    // The expanding spacer in column 0 pushes the buttons to the right.
    d->buttonLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);

    d->mapper = new QSignalMapper(this);
    connect(d->mapper, &QSignalMapper::mappedInt, this, &KLDialog::Done);

    d->text = new QTextBrowser(Content());
    d->text->setObjectName(QStringLiteral("KLMESSBOXTEXTLABEL"));
    d->text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    d->text->setOpenExternalLinks(false);
    // With link handling off, the browser still emits anchorClicked, which leaves OpenWebLink to
    // decide what is opened.
    d->text->setOpenLinks(false);
    connect(d->text, &QTextBrowser::anchorClicked, this, &OpenWebLink);
    d->text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    // Lines wrap at the area's width; there is nothing to scroll sideways.
    d->text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->addWidget(d->text, 0, 1, Qt::AlignCenter);

    d->icon = new QLabel(Content());
    d->icon->setObjectName(QStringLiteral("KLMESSBOXICONLABEL"));
    d->icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    d->icon->setMinimumSize(kIconSize, kIconSize);
    d->icon->setMaximumSize(kIconSize, kIconSize);
    d->icon->hide();
    grid->addWidget(d->icon, 0, 0);

    // Ties the dialog to its layout's size hint, so the box follows when SizeText changes the text
    // area or buttons are added.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    IgnoreResize(true);
    CloseButton()->hide();
}

KLMessageBox::~KLMessageBox()
{
    delete d;
}

KLMessageBox::StandardButton KLMessageBox::ShowMessage(Icon icon, QWidget* parent, const QString& title,
                                                       const QString& text, QFlags<StandardButton> buttons,
                                                       StandardButton defaultButton)
{
    KLMessageBox box(parent);
    box.SetIcon(icon);
    box.setWindowTitle(title);
    box.SetText(text);
    box.AddButtons(buttons);
    // Has to come after AddButtons, because the default is looked up among the buttons already in
    // the row.
    box.SetDefaultButton(defaultButton);
    return StandardButton(box.Exec());
}

KLMessageBox::StandardButton KLMessageBox::Critical(QWidget* parent, const QString& title, const QString& text,
                                                    QFlags<StandardButton> buttons, StandardButton defaultButton)
{
    return ShowMessage(CriticalIcon, parent, title, text, buttons, defaultButton);
}

KLMessageBox::StandardButton KLMessageBox::Information(QWidget* parent, const QString& title, const QString& text,
                                                       QFlags<StandardButton> buttons, StandardButton defaultButton)
{
    return ShowMessage(InformationIcon, parent, title, text, buttons, defaultButton);
}

KLMessageBox::StandardButton KLMessageBox::Question(QWidget* parent, const QString& title, const QString& text,
                                                    QFlags<StandardButton> buttons, StandardButton defaultButton)
{
    return ShowMessage(QuestionIcon, parent, title, text, buttons, defaultButton);
}

KLMessageBox::StandardButton KLMessageBox::Warning(QWidget* parent, const QString& title, const QString& text,
                                                   QFlags<StandardButton> buttons, StandardButton defaultButton)
{
    return ShowMessage(WarningIcon, parent, title, text, buttons, defaultButton);
}

QPushButton* KLMessageBox::AddButton(const QString& text, StandardButton kind)
{
    auto* button = new QPushButton(text, Content());
    AddButton(button, kind);
    return button;
}

QPushButton* KLMessageBox::AddButton(StandardButton kind)
{
    return AddButton(KLMessageBoxPrivate::TextOf(kind), kind);
}

// Takes over the button and ties its click to the kind. A column holds one button, so adding a
// second of the same kind, NoButton included, replaces and deletes the first. A kind without a
// column is still mapped but gets no place in the row.
void KLMessageBox::AddButton(QPushButton* button, StandardButton kind)
{
    if (!button)
        return;
    const int column = KLMessageBoxPrivate::ColumnOf(kind);
    if (column >= 0)
    {
        QLayoutItem* item = d->buttonLayout->itemAtPosition(0, column);
        if (auto* old = item ? qobject_cast<QPushButton*>(item->widget()) : nullptr)
        {
            d->mapper->removeMappings(old);
            d->buttonLayout->removeWidget(old);
            // Forgets the default before the old button goes, since SetDefaultButton would
            // otherwise call into a deleted object.
            if (d->defaultButton == old)
                d->defaultButton = nullptr;
            old->deleteLater();
        }
    }
    button->setParent(Content());
    button->setMinimumSize(160, 32);
    if (column >= 0)
        d->buttonLayout->addWidget(button, 0, column);
    // This number is what the mapper passes to Done on a click, and ShowMessage casts the result
    // of Exec back to a kind.
    d->mapper->setMapping(button, int(kind));
    connect(button, &QPushButton::clicked, d->mapper, QOverload<>::of(&QSignalMapper::map));
}

void KLMessageBox::AddButtons(QFlags<StandardButton> buttons)
{
    for (int bit = kFirstKindBit; bit <= kLastKindBit; ++bit)
    {
        const auto kind = StandardButton(1 << bit);
        if (buttons.testFlag(kind))
            AddButton(kind);
    }
}

// The earlier default is cleared first, so a kind that is not in the row leaves the box without a
// default button.
void KLMessageBox::SetDefaultButton(StandardButton kind)
{
    if (d->defaultButton)
        d->defaultButton->setDefault(false);
    d->defaultButton = nullptr;
    const int column = KLMessageBoxPrivate::ColumnOf(kind);
    QLayoutItem* item = column >= 0 ? d->buttonLayout->itemAtPosition(0, column) : nullptr;
    if (auto* button = item ? qobject_cast<QPushButton*>(item->widget()) : nullptr)
    {
        button->setDefault(true);
        d->defaultButton = button;
    }
}

void KLMessageBox::SetDefaultButton(QPushButton* button)
{
    if (d->defaultButton)
        d->defaultButton->setDefault(false);
    d->defaultButton = nullptr;
    // Only a button already in this row is accepted; any other pointer just clears the default.
    if (button && d->buttonLayout->indexOf(button) >= 0)
    {
        button->setDefault(true);
        d->defaultButton = button;
    }
}

void KLMessageBox::SetIcon(Icon icon)
{
    // Guards the unchecked array index in SharedIcon.
    if (icon < CriticalIcon || icon > QuestionIcon)
        return;
    SetIcon(QPixmap::fromImage(KLMessageBoxPrivate::SharedIcon(icon)));
}

void KLMessageBox::SetIcon(const QPixmap& pixmap)
{
    d->icon->setPixmap(pixmap);
    // A null pixmap, such as one from an icon that failed to load, hides the label.
    d->icon->setVisible(!pixmap.isNull());
}

void KLMessageBox::SetText(const QString& text)
{
    // The text may be plain or rich, as Qt detects. It must be set before SizeText, which measures
    // the plain text of the document, so markup tags add no width.
    d->text->setText(text);
    d->SizeText();
}
