/*
 * Asks for the size, resolution, colour mode and content of a new image and manages named
 * templates for them. The template vector and the template list share their indices, and entry 0
 * is the custom one that follows the user's input. Choosing a template fills the fields with their
 * handlers cut off; changing a size, the colour mode or the content falls back to entry 0. When
 * editing ends, CheckField tests the value, and a bad one is replaced from a timer while the
 * controls are detached. Accepting stores the custom entry and the selected index.
 */
#include "KLNewFileDialog.h"

#include "KLMessageBox.h"
#include "KLNewFileTemplate.h"
#include "TemplateInputDialog.h"
#include "VNApplication.h"
#include "ui_NewFile.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{
// Field indices of the correction state; 3 is none.
enum NewFileField
{
    NewFileWidth = 0,
    NewFileHeight = 1,
    NewFileResolution = 2,
    NewFileNoField = 3
};

// A file of the user data folder; empty when there is no such folder, so
// that nothing is read or written at the file system's root.
QString NewFileUserPath(const QString& name)
{
    const QString folder = VNApplication::GetUserDataFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

// Unit 0 is whole pixels: the first alternative takes 1 to 9999 and the second adds 10000, so
// "20000" is refused. The other units allow two or three decimals, as many as the wheel writes.
QString NewFileSizePattern(int unit)
{
    switch (unit)
    {
    case 0:
        return QStringLiteral("^[1-9][0-9]{0,3}$|^[1][0]{0,4}$");
    case 2:
        return QStringLiteral("\\d+.[0-9]{0,2}$");
    default:
        return QStringLiteral("\\d+.[0-9]{0,3}$");
    }
}

// A field's value as the end-of-editing check compares it: an integer, or a
// decimal number; no number counts as 0.
double NewFileFieldValue(const QString& text, bool integer)
{
    if (integer)
    {
        int v = 0;
        return ReadTemplateInteger(text, &v) ? v : 0.0;
    }
    double v = 0.0;
    return ReadTemplateDecimal(text, &v) ? v : 0.0;
}
} // namespace

class KLNewFileDialog::Private
{
public:
    explicit Private(KLNewFileDialog* owner)
        : q(owner)
    {
    }

    // An index other than width or height yields the resolution field, so NewFileNoField must not
    // be passed.
    QLineEdit* Field(int field) const
    {
        return field == NewFileWidth ? form.m_pWidth : field == NewFileHeight ? form.m_pHeight : form.m_pResolution;
    }
    KLCommonComboBox* UnitList(int field) const { return field == NewFileWidth ? form.m_pWMetrics : form.m_pHMetrics; }

    void ConnectEditFinished(int field);
    void DisconnectEditFinished(int field);
    void ConnectSizeTexts();
    void DisconnectSizeTexts();
    void ConnectLists();
    void DisconnectLists();
    void AttachControls();
    void DetachControls();
    // Selects entry 0 without applying it.
    void SelectCustomQuietly();
    void ChangeUnit(int field, int unit);
    void CheckField(int field);
    void ScheduleCorrection(int field);
    void RunCorrection();
    void UpdateMemorySize();
    void Wheel(int field, QWheelEvent* event);

    KLNewFileDialog* const q;
    Ui::NewFile form;
    KLNewFileTemplateList templates;
    // Index of the clipboard entry in templates, -1 when there is none.
    int clipboardIndex = -1;
    // The unit each size text is written in at present. When a unit list reports a change it
    // already shows the new unit, so the old one has to be kept here for the conversion.
    int unit[2] = {0, 0};
    // -1 when no correction is pending. Another value blocks further checks, and mouse presses on
    // the lists, until the message has closed.
    int timerId = -1;
    int correctionField = NewFileNoField;
    // Set by CheckField and used by RunCorrection after the timer, so no second check may
    // overwrite them in between.
    QString lower;
    QString upper;
    QString replacement;
    // The list selections at the time the correction was scheduled. One unit is enough, because
    // both unit lists show the same one.
    int rememberedUnit = 0;
    int rememberedModel = 0;
    int rememberedTemplate = 0;
    int rememberedContent = 0;

    // A handle is true while its connection exists. The connecting methods test it, so calling
    // them twice adds no second connection.
    QMetaObject::Connection editFinished[3];
    QMetaObject::Connection sizeText[2];
    QMetaObject::Connection templateIndex;
    QMetaObject::Connection colorModel;
    QMetaObject::Connection content;
    std::vector<QMetaObject::Connection> controls;
};

void KLNewFileDialog::Private::ConnectEditFinished(int field)
{
    if (editFinished[field])
        return;
    void (KLNewFileDialog::*const handlers[3])() = {&KLNewFileDialog::OnWidthEditFinished,
                                                 &KLNewFileDialog::OnHeightEditFinished,
                                                 &KLNewFileDialog::OnResolutionEditFinished};
    editFinished[field] = connect(Field(field), &QLineEdit::editingFinished, q, handlers[field]);
}

void KLNewFileDialog::Private::DisconnectEditFinished(int field)
{
    QObject::disconnect(editFinished[field]);
    editFinished[field] = QMetaObject::Connection();
}

void KLNewFileDialog::Private::ConnectSizeTexts()
{
    if (!sizeText[0])
        sizeText[0] = connect(form.m_pWidth, &QLineEdit::textChanged, q, &KLNewFileDialog::OnWidthTextChanged);
    if (!sizeText[1])
        sizeText[1] = connect(form.m_pHeight, &QLineEdit::textChanged, q, &KLNewFileDialog::OnHeightTextChanged);
}

void KLNewFileDialog::Private::DisconnectSizeTexts()
{
    for (QMetaObject::Connection& connection : sizeText)
    {
        QObject::disconnect(connection);
        connection = QMetaObject::Connection();
    }
}

void KLNewFileDialog::Private::ConnectLists()
{
    const auto changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    if (!colorModel)
        colorModel = connect(form.m_pColorMode, changed, q, &KLNewFileDialog::OnColorModelChanged);
    if (!content)
        content = connect(form.m_pContentList, changed, q, &KLNewFileDialog::OnContentChanged);
}

void KLNewFileDialog::Private::DisconnectLists()
{
    for (QMetaObject::Connection* connection : {&colorModel, &content})
    {
        QObject::disconnect(*connection);
        *connection = QMetaObject::Connection();
    }
}

// Wires the buttons, the dialog's result signals and the unit lists as one group. They are cut
// while a correction is pending, so that OK cannot accept a field that still holds a value out of
// range.
void KLNewFileDialog::Private::AttachControls()
{
    if (!controls.empty())
        return;
    const auto changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    controls = {connect(q, &KLDialog::Rejected, q, &KLNewFileDialog::OnRejected),
                connect(q, &KLDialog::Accepted, q, &KLNewFileDialog::OnAccepted),
                connect(form.m_pOk, &QPushButton::clicked, q, &KLDialog::Accept),
                connect(form.m_pCancel, &QPushButton::clicked, q, &KLDialog::Reject),
                connect(form.m_pSaveTemplate, &QPushButton::clicked, q, &KLNewFileDialog::OnSaveTemplate),
                connect(form.m_pDeleteTemplate, &QPushButton::clicked, q, &KLNewFileDialog::OnDeleteTemplate),
                connect(form.m_pWMetrics, changed, q, &KLNewFileDialog::OnWidthMetricsChanged),
                connect(form.m_pHMetrics, changed, q, &KLNewFileDialog::OnHeightMetricsChanged)};
}

void KLNewFileDialog::Private::DetachControls()
{
    for (const QMetaObject::Connection& connection : controls)
        QObject::disconnect(connection);
    controls.clear();
}

void KLNewFileDialog::Private::SelectCustomQuietly()
{
    // With the handler connected, index 0 would load the custom entry and overwrite the text being
    // typed.
    QObject::disconnect(templateIndex);
    form.m_pTemplatesList->setCurrentIndex(0);
    templateIndex = connect(form.m_pTemplatesList, QOverload<int>::of(&QComboBox::currentIndexChanged), q,
                            &KLNewFileDialog::OnTemplateIndexChanged);
}

// Converts one size text from its recorded unit to newUnit, then moves the other list to that
// unit, which runs this method for the other side. The recursion ends there, because setting a
// list to the index it already has emits nothing.
void KLNewFileDialog::Private::ChangeUnit(int field, int newUnit)
{
    QLineEdit* edit = Field(field);
    const QValidator* old = edit->validator();
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(NewFileSizePattern(newUnit)), edit));
    delete old;
    QString text = ConvertUnitValue(edit->text(), q->GetResolution(), unit[field], newUnit);
    if (newUnit == 0)
    {
        double v = 0.0;
        if (!ReadTemplateDecimal(text, &v))
            v = 0.0;
        // Pixels are whole: 283.46 becomes trunc(283.96) = 283, and 0.2 becomes 0, which the clamp
        // raises to 1. Unreadable text counts as 0 and so gives 1 as well.
        text = QString::number(std::clamp(std::trunc(v + 0.5), 1.0, 10000.0), 'f', 0);
    }
    // The converted text is the same size in another unit, so it must not count as editing and
    // switch the selection to entry 0.
    QObject::disconnect(sizeText[field]);
    edit->setText(text);
    sizeText[field] = QMetaObject::Connection();
    ConnectSizeTexts();
    unit[field] = newUnit;
    // Both lists always show one unit; the twin converts its own side.
    UnitList(1 - field)->setCurrentIndex(newUnit);
    if (!templates.empty())
    {
        KLNewFileTemplate& custom = *templates.front();
        (field == NewFileWidth ? custom.widthUnit : custom.heightUnit) = newUnit;
        (field == NewFileWidth ? custom.width : custom.height) = text;
    }
}

// Runs when the editing of a field ends. The limits of a size depend on the resolution and those
// of the resolution on both sizes, so they are computed anew each time. A value outside them
// schedules a correction, but entry 0 receives the corrected value at once.
void KLNewFileDialog::Private::CheckField(int field)
{
    if (timerId != -1)
        return;
    const QString text = Field(field)->text();
    bool integer = true;
    if (field == NewFileResolution)
    {
        const int widthUnit = form.m_pWMetrics->currentIndex();
        lower = MinimumResolutionText(form.m_pWidth->text(), form.m_pHeight->text(), widthUnit);
        upper = MaximumResolutionText(form.m_pWidth->text(), form.m_pHeight->text(), widthUnit);
    }
    else
    {
        const int sideUnit = UnitList(field)->currentIndex();
        lower = MinimumValueText(sideUnit, q->GetResolution());
        upper = MaximumValueText(sideUnit, q->GetResolution());
        integer = sideUnit == 0;
    }
    replacement = text;
    const double value = NewFileFieldValue(text, integer);
    const double low = NewFileFieldValue(lower, integer);
    const double high = NewFileFieldValue(upper, integer);
    // If the bounds are 1 and 10000, 12000 lies 11999 from the lower and 2000 from the upper one
    // and becomes 10000. An emptied field counts as 0 and becomes 1.
    if (value < low || value > high)
    {
        // A tie goes to the upper bound.
        replacement = std::abs(low - value) < std::abs(high - value) ? lower : upper;
        ScheduleCorrection(field);
    }
    if (templates.empty())
        return;
    KLNewFileTemplate& custom = *templates.front();
    if (field == NewFileWidth)
        custom.width = replacement;
    else if (field == NewFileHeight)
        custom.height = replacement;
    else
        custom.resolution = int(NewFileFieldValue(replacement, true));
}

// The timer lets the event that ended the editing run to its end before the field changes and the
// message opens. Detaching the controls first keeps that same event, a click on OK for instance,
// from taking effect.
void KLNewFileDialog::Private::ScheduleCorrection(int field)
{
    if (timerId == -1)
    {
        DetachControls();
        timerId = q->startTimer(1);
    }
    correctionField = field;
    rememberedUnit = form.m_pHMetrics->currentIndex();
    rememberedModel = form.m_pColorMode->currentIndex();
    rememberedTemplate = form.m_pTemplatesList->currentIndex();
    rememberedContent = form.m_pContentList->currentIndex();
}

void KLNewFileDialog::Private::RunCorrection()
{
    form.m_pWMetrics->setCurrentIndex(rememberedUnit);
    form.m_pHMetrics->setCurrentIndex(rememberedUnit);
    form.m_pColorMode->setCurrentIndex(rememberedModel);
    form.m_pTemplatesList->setCurrentIndex(rememberedTemplate);
    form.m_pContentList->setCurrentIndex(rememberedContent);

    const int field = correctionField;
    QLineEdit* edit = Field(field);
    const bool connected = bool(editFinished[field]);
    DisconnectEditFinished(field);
    edit->setText(replacement);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    if (connected)
        ConnectEditFinished(field);

    const bool integer = field == NewFileResolution || UnitList(field)->currentIndex() == 0;
    const QString message = integer ? tr("An integer beetwen %1 and %2 is required.\nClosest value inserted.")
                                    : tr("A number beetwen %1 and %2 is required.\nClosest value inserted.");
    KLMessageBox::Critical(q, tr("New File"), message.arg(lower, upper), KLMessageBox::Ok, KLMessageBox::Ok);

    // Cleared only after the message has closed: earlier, a focus change during the message could
    // start a new check and overwrite the texts in use.
    correctionField = NewFileNoField;
    timerId = -1;
    AttachControls();
}

// Four bytes per pixel: 1920 x 1080 gives 8294400 bytes, shown as 7.9 MB. The cast makes the
// product 64 bits wide from the start, as 30000 x 30000 x 4 = 3.6 billion does not fit an int. For
// zero, and from 3 GB up, only the label is shown.
void KLNewFileDialog::Private::UpdateMemorySize()
{
    const qint64 bytes = qint64(q->GetWidthInPixels()) * q->GetHeightInPixels() * 4;
    QString size;
    if (bytes <= 0)
        size.clear();
    else if (bytes < 1024)
        size = QStringLiteral("%1 B").arg(bytes);
    else if (bytes < 1048576)
        size = QStringLiteral("%1 KB").arg(QString::number(bytes / 1024.0, 'f', 1));
    else if (bytes < 1073741824)
        size = QStringLiteral("%1 MB").arg(QString::number(bytes / 1048576.0, 'f', 1));
    else if (bytes / 1073741824.0 < 3.0)
        size = QStringLiteral("%1 GB").arg(QString::number(bytes / 1073741824.0, 'f', 1));
    form.m_pMemorySize->setText(tr("Memory Size: ") + size);
}

// One event is one step, however far the wheel turned, since only the sign of the delta counts.
// The step is 1, or 10 with Shift, for pixels and resolution, and a tenth of that for the other
// units. The limits are applied at once, so turning the wheel does not itself call for a
// correction.
void KLNewFileDialog::Private::Wheel(int field, QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (delta == 0)
        return;
    const int direction = delta > 0 ? 1 : -1;
    const int factor = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    QLineEdit* edit = Field(field);
    if (field == NewFileResolution)
    {
        const int widthUnit = form.m_pWMetrics->currentIndex();
        const int low = MinimumResolutionText(form.m_pWidth->text(), form.m_pHeight->text(), widthUnit).toInt();
        const int high = MaximumResolutionText(form.m_pWidth->text(), form.m_pHeight->text(), widthUnit).toInt();
        edit->setText(QString::number(std::clamp(q->GetResolution() + direction * factor, low, high)));
        return;
    }
    const int sideUnit = UnitList(field)->currentIndex();
    const double low = NewFileFieldValue(MinimumValueText(sideUnit, q->GetResolution()), sideUnit == 0);
    const double high = NewFileFieldValue(MaximumValueText(sideUnit, q->GetResolution()), sideUnit == 0);
    if (sideUnit == 0)
    {
        const double v = NewFileFieldValue(edit->text(), true) + direction * factor;
        edit->setText(QString::number(std::clamp(v, low, high), 'f', 0));
        return;
    }
    const double v = NewFileFieldValue(edit->text(), false) + direction * 0.1 * factor;
    // With unit 2, "5.25" and an upward turn with Shift give 5.25 + 0.1 * 10 = 6.25, provided that
    // the limits allow it.
    edit->setText(QString::number(std::clamp(v, low, high), 'f', sideUnit == 2 ? 2 : 3));
}

// Loads the templates, fills the lists and only then connects the handlers, so that none of them
// runs on a half-filled form. The direct call to OnTemplateIndexChanged afterwards puts the
// selected entry into the fields.
KLNewFileDialog::KLNewFileDialog(QWidget* parent)
    : KLDialog(parent)
    , d(new Private(this))
{
    d->form.setupUi(Content());
    setWindowTitle(tr("New File"));
    d->form.m_pWidth->setText(QStringLiteral("1"));
    d->form.m_pHeight->setText(QStringLiteral("1"));
    d->form.m_pResolution->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[1-9][0-9]{0,2}$|^[1][0]{0,3}$")), d->form.m_pResolution));
    d->form.m_pResolution->setText(QStringLiteral("72"));

    const QString settingsPath = NewFileUserPath(QStringLiteral("newfiledialog.ini"));
    // The custom entry has to be loaded first, because the rest of the class takes
    // templates.front() for it.
    const int savedIndex = LoadCustomTemplate(d->templates, settingsPath);
    d->clipboardIndex = AddClipboardTemplate(d->templates);
    LoadTemplates(d->templates, VNApplication::GetResourcePath() + QStringLiteral("/templates.ini"),
                  KLNewFileTemplate::Plain);
    LoadTemplates(d->templates, NewFileUserPath(QStringLiteral("templates_user.ini")), KLNewFileTemplate::User);
    d->form.m_pTemplatesList->clear();
    for (const auto& entry : d->templates)
        d->form.m_pTemplatesList->addItem(entry->name);
    // A clipboard entry is preferred to the saved index, which was counted without it.
    const int selected = d->clipboardIndex >= 0 ? d->clipboardIndex : savedIndex;
    if (selected >= 0 && selected < int(d->templates.size()))
    {
        d->form.m_pTemplatesList->setCurrentIndex(selected);
        d->unit[NewFileWidth] = d->templates[size_t(selected)]->widthUnit;
        d->unit[NewFileHeight] = d->templates[size_t(selected)]->heightUnit;
    }
    else
    {
        d->form.m_pTemplatesList->setCurrentIndex(0);
    }

    // A template's content value is an index into these four entries, so their order must stay.
    // GetBackgroundColor returns the colour stored with the chosen one.
    const QColor contentColors[4] = {VNApplication::GetBackground(), VNApplication::GetForeground(),
                                     QColor(255, 255, 255, 255), QColor(0, 0, 0, 0)};
    const QString contentNames[4] = {tr("Background"), tr("Foreground"), tr("White paper"), tr("Transparent")};
    for (int i = 0; i < 4; ++i)
        d->form.m_pContentList->addItem(contentNames[i], contentColors[i]);

    d->ConnectSizeTexts();
    for (int field = NewFileWidth; field <= NewFileResolution; ++field)
        d->ConnectEditFinished(field);
    connect(d->form.m_pResolution, &QLineEdit::textChanged, this, &KLNewFileDialog::OnResolutionTextChanged);
    d->templateIndex = connect(d->form.m_pTemplatesList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                               &KLNewFileDialog::OnTemplateIndexChanged);
    d->ConnectLists();
    d->AttachControls();

    OnTemplateIndexChanged(d->form.m_pTemplatesList->currentIndex());

    for (QObject* watched : std::initializer_list<QObject*>{
             d->form.m_pWidth, d->form.m_pHeight, d->form.m_pResolution, d->form.m_pWMetrics, d->form.m_pHMetrics,
             d->form.m_pColorMode, d->form.m_pContentList, d->form.m_pTemplatesList})
        watched->installEventFilter(this);
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Cuts the signals first, then stops a pending timer and saves the user templates, after Cancel as
// well.
KLNewFileDialog::~KLNewFileDialog()
{
    // Hiding and destroying the fields still emits their signals (a focused
    // field ends its editing): none may reach this half-destroyed dialog.
    for (QObject* child : findChildren<QObject*>())
    {
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
    disconnect(this, nullptr, this, nullptr);
    if (d->timerId != -1)
        killTimer(d->timerId);
    SaveUserTemplates(d->templates, NewFileUserPath(QStringLiteral("templates_user.ini")));
    delete d;
}

void KLNewFileDialog::SetName(const QString& name)
{
    d->form.m_pName->setText(name);
}

QString KLNewFileDialog::GetName() const
{
    return d->form.m_pName->text();
}

int KLNewFileDialog::GetWidthInPixels() const
{
    return ConvertUnitValue(d->form.m_pWidth->text(), GetResolution(), d->form.m_pWMetrics->currentIndex(), 0).toInt();
}

int KLNewFileDialog::GetHeightInPixels() const
{
    return ConvertUnitValue(d->form.m_pHeight->text(), GetResolution(), d->form.m_pHMetrics->currentIndex(), 0)
        .toInt();
}

// Text that is no integer, such as an emptied field, gives 0.
int KLNewFileDialog::GetResolution() const
{
    return d->form.m_pResolution->text().toInt();
}

QColor KLNewFileDialog::GetBackgroundColor() const
{
    return d->form.m_pContentList->currentData(Qt::UserRole).value<QColor>();
}

// Swallows mouse presses on the lists while a correction is pending, so that none can be opened
// and changed beneath it. For the three fields it handles the wheel and starts the checks that Qt
// does not report.
bool KLNewFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QObject* lists[] = {d->form.m_pWMetrics, d->form.m_pHMetrics, d->form.m_pColorMode, d->form.m_pContentList,
                              d->form.m_pTemplatesList};
    if (std::find(std::begin(lists), std::end(lists), watched) != std::end(lists))
    {
        if (d->timerId != -1 && event->type() == QEvent::MouseButtonPress)
        {
            event->ignore();
            return true;
        }
        return false;
    }
    for (int field = NewFileWidth; field <= NewFileResolution; ++field)
    {
        QLineEdit* edit = d->Field(field);
        if (watched != edit)
            continue;
        if (event->type() == QEvent::Wheel)
            d->Wheel(field, static_cast<QWheelEvent*>(event));
        // Qt ends no editing on text its validator holds intermediate (an
        // emptied field, "0" in cm): the check runs for it all the same.
        bool ends = event->type() == QEvent::FocusOut;
        if (event->type() == QEvent::KeyPress)
        {
            const int key = static_cast<QKeyEvent*>(event)->key();
            ends = key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        // Acceptable text is left to Qt's own editingFinished, or it would be checked twice. A
        // false handle means that checks are switched off, as after OnRejected.
        if (ends && d->editFinished[field] && !edit->hasAcceptableInput())
            d->CheckField(field);
    }
    return KLDialog::eventFilter(watched, event);
}

void KLNewFileDialog::timerEvent(QTimerEvent* event)
{
    if (d->timerId == -1 || event->timerId() != d->timerId)
    {
        KLDialog::timerEvent(event);
        return;
    }
    // Once per scheduling: the correction stays pending until its message
    // has closed, and the timer must not fire again meanwhile.
    killTimer(d->timerId);
    d->RunCorrection();
}

void KLNewFileDialog::OnWidthMetricsChanged(int unit)
{
    d->ChangeUnit(NewFileWidth, unit);
}

void KLNewFileDialog::OnHeightMetricsChanged(int unit)
{
    d->ChangeUnit(NewFileHeight, unit);
}

// Typing a size moves the selection to entry 0. That entry already holds a copy of the template
// selected before, so the other values remain as shown.
void KLNewFileDialog::OnWidthTextChanged(const QString&)
{
    d->UpdateMemorySize();
    if (d->form.m_pTemplatesList->currentIndex() != 0)
    {
        d->SelectCustomQuietly();
        // Done by hand, since SelectCustomQuietly bypasses OnTemplateIndexChanged, which otherwise
        // sets the button.
        d->form.m_pDeleteTemplate->setEnabled(false);
    }
}

void KLNewFileDialog::OnHeightTextChanged(const QString& text)
{
    OnWidthTextChanged(text);
}

// The resolution can change the pixel count of sizes given in other units. Unlike a size, it
// leaves the chosen template selected.
void KLNewFileDialog::OnResolutionTextChanged(const QString&)
{
    d->UpdateMemorySize();
}

void KLNewFileDialog::OnWidthEditFinished()
{
    d->CheckField(NewFileWidth);
}

void KLNewFileDialog::OnHeightEditFinished()
{
    d->CheckField(NewFileHeight);
}

void KLNewFileDialog::OnResolutionEditFinished()
{
    d->CheckField(NewFileResolution);
}

// Puts a template into the fields and copies it to entry 0. The handlers are cut meanwhile: a unit
// list would otherwise convert the text just set, and a changed size would switch the selection to
// entry 0.
void KLNewFileDialog::OnTemplateIndexChanged(int index)
{
    if (index < 0 || index >= int(d->templates.size()))
    {
        d->form.m_pDeleteTemplate->setEnabled(false);
        return;
    }
    d->DetachControls();
    for (int field = NewFileWidth; field <= NewFileResolution; ++field)
        d->DisconnectEditFinished(field);
    d->DisconnectLists();
    d->DisconnectSizeTexts();

    // A copy, since for index 0 the source is the very entry rewritten below.
    const KLNewFileTemplate entry = *d->templates[size_t(index)];
    d->form.m_pWidth->setText(entry.width);
    d->form.m_pHeight->setText(entry.height);
    d->form.m_pResolution->setText(QString::number(entry.resolution));
    d->form.m_pWMetrics->setCurrentIndex(entry.widthUnit);
    d->form.m_pHMetrics->setCurrentIndex(entry.heightUnit);
    d->form.m_pColorMode->setCurrentIndex(entry.colorModel);
    d->form.m_pContentList->setCurrentIndex(entry.content);
    // ChangeUnit did not run for these lists, so the units are recorded here.
    d->unit[NewFileWidth] = entry.widthUnit;
    d->unit[NewFileHeight] = entry.heightUnit;

    for (int field = NewFileWidth; field <= NewFileResolution; ++field)
        d->ConnectEditFinished(field);
    d->ConnectLists();
    d->ConnectSizeTexts();
    d->AttachControls();

    d->form.m_pDeleteTemplate->setEnabled(entry.kind == KLNewFileTemplate::User);
    KLNewFileTemplate& custom = *d->templates.front();
    custom = entry;
    custom.kind = KLNewFileTemplate::Plain;
    custom.name = tr("Custom");
    d->UpdateMemorySize();
}

// Entry 0 takes the new mode before it is selected, because selecting it runs
// OnTemplateIndexChanged, which loads the fields from that entry.
void KLNewFileDialog::OnColorModelChanged(int index)
{
    if (!d->templates.empty())
        d->templates.front()->colorModel = index;
    if (d->form.m_pTemplatesList->currentIndex() != 0)
        d->form.m_pTemplatesList->setCurrentIndex(0);
}

void KLNewFileDialog::OnContentChanged(int index)
{
    if (!d->templates.empty())
        d->templates.front()->content = index;
    if (d->form.m_pTemplatesList->currentIndex() != 0)
        d->form.m_pTemplatesList->setCurrentIndex(0);
}

// Without this, a field that loses the focus while the dialog closes would still be checked and
// could schedule a correction message.
void KLNewFileDialog::OnRejected()
{
    for (int field = NewFileWidth; field <= NewFileResolution; ++field)
        d->DisconnectEditFinished(field);
}

void KLNewFileDialog::OnAccepted()
{
    const QString path = NewFileUserPath(QStringLiteral("newfiledialog.ini"));
    if (!d->templates.empty())
        SaveCustomTemplate(*d->templates.front(), path);
    // With the clipboard entry at 1, a selected index 4 is saved as 3. The clipboard entry itself
    // is saved as 0, the custom entry, which holds a copy of its values.
    int index = d->form.m_pTemplatesList->currentIndex();
    // Counted without the clipboard entry, which a later start may not have.
    if (d->clipboardIndex >= 0 && index >= d->clipboardIndex && index != 0)
        index -= 1;
    SaveTemplateIndex(index, path);
}

// Saves entry 0 under a name the user gives; for 800 by 600 the proposal is "800 x 600". Cancel or
// an empty name changes nothing, and a name in use is refused.
void KLNewFileDialog::OnSaveTemplate()
{
    if (d->templates.empty())
        return;
    const KLNewFileTemplate& custom = *d->templates.front();
    TemplateInputDialog input(this);
    input.setWindowTitle(tr("Input template name"));
    input.setFixedSize(input.sizeHint());
    input.SetTemplateName(QStringLiteral("%1 x %2").arg(custom.width, custom.height));
    if (input.Exec() != 1 || input.GetTemplateName().isEmpty())
        return;
    const QString name = input.GetTemplateName();
    if (IsTemplateNameUsed(d->templates, name))
    {
        KLMessageBox::Critical(this, tr("Wrong template name"), tr("Template name already in use"),
                               KLMessageBox::Close, KLMessageBox::Close);
        return;
    }
    auto entry = std::make_unique<KLNewFileTemplate>(custom);
    entry->name = name;
    entry->kind = KLNewFileTemplate::User;
    // Vector and list grow together, so that their indices stay equal.
    d->templates.push_back(std::move(entry));
    d->form.m_pTemplatesList->addItem(name);
    SaveUserTemplates(d->templates, NewFileUserPath(QStringLiteral("templates_user.ini")));
}

void KLNewFileDialog::OnDeleteTemplate()
{
    const int index = d->form.m_pTemplatesList->currentIndex();
    // Selected first, so that the entry is no longer the current one when it is removed. Its
    // values stay in the fields, because entry 0 is a copy of it.
    d->form.m_pTemplatesList->setCurrentIndex(0);
    // -1 means that nothing was selected, and entry 0 must stay, since the class relies on it.
    if (index < 1 || index >= int(d->templates.size()))
        return;
    d->templates.erase(d->templates.begin() + index);
    d->form.m_pTemplatesList->removeItem(index);
    SaveUserTemplates(d->templates, NewFileUserPath(QStringLiteral("templates_user.ini")));
}
