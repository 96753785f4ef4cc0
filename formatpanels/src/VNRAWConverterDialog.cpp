/*
 * Develops a raw picture with adjustable settings and shows a preview of it. A changed control
 * leads to OnDataChanged, which copies the controls into the processor and runs it on a worker
 * thread; OnProcessingFinished then takes the result and UpdateView puts it into the preview
 * document. One development runs at a time, and changes made meanwhile are gathered into one
 * further run. Fields, sliders and preset lists follow each other, so handlers are disconnected or
 * blocked while code sets them. The processor is only referenced and must outlive the dialog.
 */
#include "VNRAWConverterDialog.h"

#include "HistogramWidget.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"
#include "RectangleItem.h"
#include "VNDocumentView.h"
#include "VNGreyCardPainter.h"
#include "VNRAWConverterDialogPrivate.h"
#include "VNRAWProcessor.h"
#include "ui_RAWConvertor.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QSignalBlocker>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGridLayout>

#include <cmath>
#include <limits>

namespace
{
const char* const RawDialogLogSource = "src\\VNRAWConverterDialog";
const double RawDialogEpsilon = std::numeric_limits<double>::epsilon();

// The slider position of a field's value: value times factor, truncated
// after adding the epsilon. The slider mirrors its field, so its own
// handler does not run: a position truncated below the field would
// otherwise pull the field down with it.
void RawDialogSetSlider(QSlider* slider, double value, double factor)
{
    // With factor 1000 a field value of 1.2345 gives position 1234, which an unblocked slider
    // would send back to the field as 1.234.
    const QSignalBlocker blocker(slider);
    slider->setValue(int(value * factor + RawDialogEpsilon));
}
} // namespace

VNRAWConverterDialog::VNRAWConverterDialog(VNRAWProcessor& processor, QWidget* parent)
    : KLDialog(parent)
    , d(new VNRAWConverterDialogPrivate(processor))
{
    d->form = new Ui::RAWConvertor;
    d->outline = new RectangleItem();

    const int black = processor.GetBlackLevel();
    // A level outside 0 to 65535 is only logged; the dialog opens all the same.
    if (black < 0 || black > 65535)
        KL_LOG_ERROR(RawDialogLogSource, QStringLiteral("Camera black level is out of range."));
    d->scale = processor.GetScale();
    if (!processor.GetAsShotWhiteBalance(d->asShot[0], d->asShot[1], d->asShot[2]))
    {
        KL_LOG_ERROR(RawDialogLogSource, QStringLiteral("Multipliers contains out of range value."));
        d->asShot[0] = d->asShot[1] = d->asShot[2] = 1.0;
    }
    d->watcher = new QFutureWatcher<void>(this);

    Ui::RAWConvertor& ui = *d->form;
    ui.setupUi(Content());

    const int presets = processor.GetWhiteBalancePresetCount();
    // The presets go between the form's first entry and its last two, and each keeps its processor
    // number as item data. Five presets fill entries 1 to 5, followed by the entry for equal
    // multipliers and the custom one.
    for (int i = 0; i < presets; ++i)
        ui.m_pCustomWBPreset->insertItem(i + 1, QIcon(), processor.GetWhiteBalancePresetName(i), i);

    // The processing indicator in the preview's top-left corner.
    QGridLayout* indicatorGrid = new QGridLayout(ui.m_pDocumentView);
    d->indicator = new QLabel(ui.m_pDocumentView);
    d->indicator->setPixmap(QPixmap(QStringLiteral("theme:warningicon.png")));
    d->indicator->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    d->indicator->setMaximumSize(32, 32);
    d->indicator->setScaledContents(true);
    indicatorGrid->addWidget(d->indicator, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    d->indicator->hide();

    ui.m_pSplitter->setStretchFactor(0, 1);
    ui.m_pSplitter->setStretchFactor(1, 0);

    d->width = processor.GetWidth();
    d->height = processor.GetHeight();
    // The corners of a QRect are inclusive, hence the minus 1. Until the user draws a card, the
    // whole picture serves as the card.
    d->greyCard = QRect(QPoint(0, 0), QPoint(d->width - 1, d->height - 1));

    d->outline->setRect(QRectF(d->greyCard));
    d->outline->setFlag(QGraphicsItem::ItemIsMovable, false);
    d->outline->setFlag(QGraphicsItem::ItemIsSelectable, false);
    d->outline->setAnimated(40, 6, new VNGreyCardPainter(d->outline));
    d->outline->hide();

    // The fields start with the as-shot multipliers while the list shows its last entry, the
    // custom one. No handler is connected yet, so setting these controls starts no development.
    SetWBFromPreset(0);
    ui.m_pCustomWBPreset->setCurrentIndex(ui.m_pCustomWBPreset->count() - 1);

    ui.m_pGammaG->setValue(2.222);
    ui.m_pGammaS->setValue(4.5);
    // Slider positions are the field values times 1000 for the power and times 10 for the slope,
    // the same factors the handlers use.
    ui.m_pGammaGSlider->setValue(2222);
    ui.m_pGammaSSlider->setValue(45);
    ui.m_pGammaPreset->setCurrentIndex(GammaBT709);

    connect(ui.m_pOpen, &QPushButton::clicked, this, &KLDialog::Accept);
    connect(ui.m_pCancel, &QPushButton::clicked, this, &KLDialog::Reject);
    connect(ui.m_pReset, &QPushButton::clicked, this, &VNRAWConverterDialog::OnReset);
    connect(ui.m_pBrightness, qOverload<int>(&QSpinBox::valueChanged), this, &VNRAWConverterDialog::OnBrightness);
    connect(ui.m_pAsShot, &QRadioButton::toggled, this, &VNRAWConverterDialog::OnWhiteBalanceAsShot);
    connect(ui.m_pAuto, &QRadioButton::toggled, this, &VNRAWConverterDialog::OnWhiteBalanceAuto);
    connect(ui.m_pGreyCard, &QRadioButton::toggled, this, &VNRAWConverterDialog::OnWhiteBalanceGreyCard);
    connect(ui.m_pCustomBalance, &QRadioButton::toggled, this, &VNRAWConverterDialog::OnCustomBalance);
    connect(ui.m_pGammaPreset, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VNRAWConverterDialog::OnGammaPreset);
    connect(ui.m_pGammaG, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VNRAWConverterDialog::OnGammaG);
    connect(ui.m_pGammaS, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VNRAWConverterDialog::OnGammaS);
    connect(ui.m_pGammaGSlider, &QSlider::valueChanged, this, &VNRAWConverterDialog::OnGammaGSlider);
    connect(ui.m_pGammaSSlider, &QSlider::valueChanged, this, &VNRAWConverterDialog::OnGammaSSlider);
    connect(ui.m_pWaveletNoise, qOverload<int>(&QSpinBox::valueChanged), this, &VNRAWConverterDialog::OnWavelet);
    connect(ui.m_pAberations, &QGroupBox::toggled, this, &VNRAWConverterDialog::OnAberrations);
    connect(ui.m_pAberrationRM, qOverload<int>(&QSpinBox::valueChanged), this,
            &VNRAWConverterDialog::OnAberrationRM);
    connect(ui.m_pAberrationBM, qOverload<int>(&QSpinBox::valueChanged), this,
            &VNRAWConverterDialog::OnAberrationBM);
    connect(d->watcher, &QFutureWatcher<void>::finished, this, &VNRAWConverterDialog::OnProcessingFinished);

    d->document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    connect(d->document, &KLDocumentInterface::CompositionChanged, this, &VNRAWConverterDialog::OnCompositionChanged);
    // UpdateView takes a layer picture without width or height as the sign that it is filling the
    // preview for the first time.
    d->document->AddBackgroundLayer(KLDocumentInterface::Image());
    ui.m_pDocumentView->SetDocument(d->document);
    ui.m_pHistogram->SetDocument(d->document);

    resize(sizeHint());
    // Shows the picture the processor already holds if its status is 0; the constructor starts no
    // development of its own.
    UpdateView();
    ui.m_pDocumentView->scene()->addItem(d->outline);
    UpdateGreyCardInfo();
}

VNRAWConverterDialog::~VNRAWConverterDialog()
{
    // The worker uses the processor and must be done before anything is taken apart.
    WaitForFinished();
    delete d->watcher;
    // The outline lies in the view's scene, which would delete its items itself. Deleted first, it
    // leaves the scene and is not deleted twice.
    delete d->outline;
    // The view and the histogram let go of the preview before it goes.
    d->form->m_pDocumentView->SetDocument(nullptr);
    d->form->m_pHistogram->SetDocument(nullptr);
    KLDocumentFactory::Instance()->Release(d->document);
    delete d->form;
    delete d;
}

// Blocks until a running development ends, and does nothing when none is running. After a wait the
// dialog is finished with the processor for good.
void VNRAWConverterDialog::WaitForFinished()
{
    if (!(d->jobFlags & VNRAWConverterDialogPrivate::Busy))
        return;
    // The end of the development waited for is not handled, now or later:
    // the caller may already run its own development on the processor.
    disconnect(d->watcher, &QFutureWatcher<void>::finished, this, &VNRAWConverterDialog::OnProcessingFinished);
    d->watcher->waitForFinished();
    // Drops a pending request but stays busy, so that later changes of the controls only mark
    // themselves as pending and never start another run.
    d->jobFlags = VNRAWConverterDialogPrivate::Busy;
}

bool VNRAWConverterDialog::event(QEvent* event)
{
    // A drag interrupted by a window change shows the stored card again. The drag flag stays set,
    // so a further move or the release still continues the gesture.
    if (event->type() == QEvent::WindowDeactivate && d->dragging)
        ShowOutline(d->greyCard);
    return KLDialog::event(event);
}

bool VNRAWConverterDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed only in grey card mode. Left-button events are consumed, so the
    // scene does not act on them itself; other buttons pass through.
    if (d->watchedScene && watched == d->watchedScene)
    {
        switch (event->type())
        {
        case QEvent::GraphicsSceneMousePress:
        {
            const QGraphicsSceneMouseEvent* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
            {
                ScenePress(mouse->scenePos());
                return true;
            }
            break;
        }
        case QEvent::GraphicsSceneMouseRelease:
        {
            const QGraphicsSceneMouseEvent* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
            {
                SceneRelease(mouse->scenePos());
                return true;
            }
            break;
        }
        case QEvent::GraphicsSceneMouseMove:
        {
            const QGraphicsSceneMouseEvent* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
            // A move is not caused by a button, so the held buttons are tested instead of
            // button().
            if (mouse->buttons() & Qt::LeftButton)
            {
                SceneMove(mouse->scenePos());
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return KLDialog::eventFilter(watched, event);
}

void VNRAWConverterDialog::showEvent(QShowEvent* event)
{
    KLDialog::showEvent(event);
    // Fitted after the base class has handled the event, and again each time the dialog is shown.
    d->form->m_pDocumentView->FitSizeToViewPort();
}

// Each control that really changes asks for a development. The first request starts one with the
// values reset so far, the rest merge into a single further run that sees them all. The card needs
// no request of its own, as the as-shot mode is selected before it changes.
void VNRAWConverterDialog::OnReset()
{
    Ui::RAWConvertor& ui = *d->form;
    ui.m_pWaveletNoise->setValue(0);
    ui.m_pAsShot->setChecked(true);
    d->greyCard = QRect(QPoint(0, 0), QPoint(d->width - 1, d->height - 1));
    UpdateGreyCardInfo();
    d->outline->setRect(QRectF(d->greyCard));
    ui.m_pAberrationRM->setValue(0);
    ui.m_pAberrationBM->setValue(0);
    ui.m_pAberations->setChecked(false);
    ui.m_pGammaPreset->setCurrentIndex(GammaBT709);
    ui.m_pBrightness->setValue(0);
}

void VNRAWConverterDialog::OnBrightness(int)
{
    OnDataChanged();
}

// Switching between radio buttons signals both the one going off and the one going on. Acting only
// on the latter gives one request per switch.
void VNRAWConverterDialog::OnWhiteBalanceAsShot(bool on)
{
    if (on)
        OnDataChanged();
}

void VNRAWConverterDialog::OnWhiteBalanceAuto(bool on)
{
    if (on)
        OnDataChanged();
}

// Mouse handling in the preview exists only while this mode is on. The scene is remembered so that
// the filter is taken off the same object it was put on.
void VNRAWConverterDialog::OnWhiteBalanceGreyCard(bool on)
{
    QGraphicsScene* scene = d->form->m_pDocumentView->scene();
    if (on)
    {
        OnDataChanged();
        d->outline->show();
        d->outline->startAnimate();
        scene->installEventFilter(this);
        d->watchedScene = scene;
    }
    else
    {
        d->outline->hide();
        d->outline->stopAnimate();
        if (d->watchedScene)
            d->watchedScene->removeEventFilter(this);
        d->watchedScene = nullptr;
    }
    UpdateGreyCardInfo();
}

// Connects the preset list and the multiplier controls only while custom balance is selected. In
// the other modes OnProcessingFinished writes to these same controls, which must not count as an
// edit.
void VNRAWConverterDialog::OnCustomBalance(bool on)
{
    KLCommonComboBox* presets = d->form->m_pCustomWBPreset;
    if (!on)
    {
        disconnect(presets, qOverload<int>(&QComboBox::currentIndexChanged), this, &VNRAWConverterDialog::OnWBPreset);
        DisableMultipliers();
        return;
    }
    OnDataChanged();
    connect(presets, qOverload<int>(&QComboBox::currentIndexChanged), this, &VNRAWConverterDialog::OnWBPreset,
            Qt::UniqueConnection);
    DisableMultipliers();
    SetWBFromPreset(presets->currentIndex());
    EnableMultipliers();
    // The request above used the fields as they were. An entry other than the last may just have
    // changed them, so a second request is needed; it becomes the pending run.
    if (presets->currentIndex() != presets->count() - 1)
        OnDataChanged();
}

// The multiplier handlers are off while the preset fills the fields, as they would otherwise
// switch the list to its custom entry. That last entry changes no field and so needs no
// development.
void VNRAWConverterDialog::OnWBPreset(int index)
{
    DisableMultipliers();
    SetWBFromPreset(index);
    EnableMultipliers();
    if (index != d->form->m_pCustomWBPreset->count() - 1)
        OnDataChanged();
}

// Common path of the three multiplier fields. An edited value no longer matches a preset, so the
// list moves to its last entry, then the slider follows and a development is requested.
void VNRAWConverterDialog::OnMultiplierEdited(double value, QSlider* slider)
{
    KLCommonComboBox* presets = d->form->m_pCustomWBPreset;
    if (presets->currentIndex() != presets->count() - 1)
    {
        // Disconnected for the moment so that moving the list does not run OnWBPreset in the
        // middle of an edit.
        disconnect(presets, qOverload<int>(&QComboBox::currentIndexChanged), this, &VNRAWConverterDialog::OnWBPreset);
        presets->setCurrentIndex(presets->count() - 1);
        connect(presets, qOverload<int>(&QComboBox::currentIndexChanged), this, &VNRAWConverterDialog::OnWBPreset,
                Qt::UniqueConnection);
    }
    RawDialogSetSlider(slider, value, 1000.0);
    OnDataChanged();
}

void VNRAWConverterDialog::OnRedWB(double value)
{
    OnMultiplierEdited(value, d->form->m_pRedWBSlider);
}

void VNRAWConverterDialog::OnGreenWB(double value)
{
    OnMultiplierEdited(value, d->form->m_pGreenWBSlider);
}

void VNRAWConverterDialog::OnBlueWB(double value)
{
    OnMultiplierEdited(value, d->form->m_pBlueWBSlider);
}

// Sets only the field; position 1500 becomes 1.5. The field's own signal then leads through
// OnRedWB to the request, so a position that leaves the field unchanged starts nothing.
void VNRAWConverterDialog::OnRedWBSlider(int value)
{
    d->form->m_pRedWB->setValue(value / 1000.0);
}

void VNRAWConverterDialog::OnGreenWBSlider(int value)
{
    d->form->m_pGreenWB->setValue(value / 1000.0);
}

void VNRAWConverterDialog::OnBlueWBSlider(int value)
{
    d->form->m_pBlueWB->setValue(value / 1000.0);
}

// Filling in the two fields one by one must not look like an edit, which would select the custom
// entry and request a run for a half-set pair. One request follows once both are set.
void VNRAWConverterDialog::OnGammaPreset(int index)
{
    Ui::RAWConvertor& ui = *d->form;
    disconnect(ui.m_pGammaG, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VNRAWConverterDialog::OnGammaG);
    disconnect(ui.m_pGammaS, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VNRAWConverterDialog::OnGammaS);
    SetGammaFromPreset(GammaPreset(index));
    connect(ui.m_pGammaG, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VNRAWConverterDialog::OnGammaG);
    connect(ui.m_pGammaS, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VNRAWConverterDialog::OnGammaS);
    if (index != GammaCustom)
        OnDataChanged();
}

// Does for the gamma fields what OnMultiplierEdited does for the multipliers. The factor is 1000
// for the power and 10 for the slope, matching the divisors in the slider handlers.
void VNRAWConverterDialog::OnGammaEdited(double value, QSlider* slider, double factor)
{
    KLCommonComboBox* presets = d->form->m_pGammaPreset;
    if (presets->currentIndex() != GammaCustom)
    {
        disconnect(presets, qOverload<int>(&QComboBox::currentIndexChanged), this,
                   &VNRAWConverterDialog::OnGammaPreset);
        presets->setCurrentIndex(GammaCustom);
        connect(presets, qOverload<int>(&QComboBox::currentIndexChanged), this, &VNRAWConverterDialog::OnGammaPreset);
    }
    RawDialogSetSlider(slider, value, factor);
    OnDataChanged();
}

void VNRAWConverterDialog::OnGammaG(double value)
{
    OnGammaEdited(value, d->form->m_pGammaGSlider, 1000.0);
}

void VNRAWConverterDialog::OnGammaS(double value)
{
    OnGammaEdited(value, d->form->m_pGammaSSlider, 10.0);
}

void VNRAWConverterDialog::OnGammaGSlider(int value)
{
    d->form->m_pGammaG->setValue(value / 1000.0);
}

void VNRAWConverterDialog::OnGammaSSlider(int value)
{
    d->form->m_pGammaS->setValue(value / 10.0);
}

void VNRAWConverterDialog::OnWavelet(int)
{
    OnDataChanged();
}

void VNRAWConverterDialog::OnAberrations(bool)
{
    OnDataChanged();
}

void VNRAWConverterDialog::OnAberrationRM(int)
{
    OnDataChanged();
}

void VNRAWConverterDialog::OnAberrationBM(int)
{
    OnDataChanged();
}

void VNRAWConverterDialog::OnProcessingFinished()
{
    Ui::RAWConvertor& ui = *d->form;
    const int status = d->processor.GetStatus();
    // This status closes the dialog. The busy flag is left set, so no further development starts.
    if (status == 64)
    {
        Reject();
        return;
    }
    const QRadioButton* modeButtons[3] = {ui.m_pAsShot, ui.m_pAuto, ui.m_pGreyCard};
    // The applied multipliers are shown only if the mode that was developed is still selected. If
    // the user has moved to custom balance meanwhile, the fields hold input that must not be
    // overwritten. The range test keeps the array index within 0 to 2.
    if (status == 0 && d->developedMode >= 0 && d->developedMode <= 2 && modeButtons[d->developedMode]->isChecked())
    {
        double red = 0.0, green = 0.0, blue = 0.0;
        if (d->processor.GetAppliedWhiteBalance(red, green, blue))
        {
            ui.m_pRedWB->setValue(red);
            ui.m_pGreenWB->setValue(green);
            ui.m_pBlueWB->setValue(blue);
            // The slider is set from the field, not from the raw result, because the field may
            // round or limit the value.
            RawDialogSetSlider(ui.m_pRedWBSlider, ui.m_pRedWB->value(), 1000.0);
            RawDialogSetSlider(ui.m_pGreenWBSlider, ui.m_pGreenWB->value(), 1000.0);
            RawDialogSetSlider(ui.m_pBlueWBSlider, ui.m_pBlueWB->value(), 1000.0);
            ui.m_pCustomWBPreset->setCurrentIndex(ui.m_pCustomWBPreset->count() - 1);
        }
    }
    // Read before the flags are cleared, and cleared before OnDataChanged, which would otherwise
    // find the dialog busy and only mark the request again. A result already out of date is not
    // shown, and the indicator stays on.
    const bool pending = d->jobFlags & VNRAWConverterDialogPrivate::Pending;
    d->jobFlags = 0;
    if (pending)
    {
        OnDataChanged();
        return;
    }
    d->indicator->hide();
    // After a failed run the previous picture stays in the preview.
    if (status == 0)
        UpdateView();
}

void VNRAWConverterDialog::OnCompositionChanged(QRect)
{
    d->form->m_pHistogram->RebuildHistogramm();
}

// Starts a development, or notes that one more is needed. Ten changes during one run lead to a
// single further run, which reads the controls as they are by then.
void VNRAWConverterDialog::OnDataChanged()
{
    if (d->jobFlags & VNRAWConverterDialogPrivate::Busy)
    {
        d->jobFlags |= VNRAWConverterDialogPrivate::Pending;
        return;
    }
    // The settings are written only while no worker is running, since the worker uses the same
    // processor object.
    SetupProcessor();
    d->indicator->show();
    d->processor.Reset();
    d->watcher->setFuture(QtConcurrent::run(&d->processor, &VNRAWProcessor::Process));
    // The finished signal arrives through the event loop, so this flag is set before
    // OnProcessingFinished can clear it, however short the run.
    d->jobFlags = VNRAWConverterDialogPrivate::Busy;
}

void VNRAWConverterDialog::SetupProcessor()
{
    Ui::RAWConvertor& ui = *d->form;
    VNRAWProcessor& processor = d->processor;
    processor.SetCustomWhiteBalance(ui.m_pRedWB->value(), ui.m_pGreenWB->value(), ui.m_pBlueWB->value());
    const int s = d->scale;
    const QRect& card = d->greyCard;
    // Converts the card from preview to full-size pixels with inclusive corners. At scale 2 a card
    // from 10 to 14, five pixels wide, becomes 20 to 29, ten pixels wide.
    processor.SetGreyCardRect(QRect(QPoint(card.left() * s, card.top() * s),
                                    QPoint(card.left() * s + card.width() * s - 1,
                                           card.top() * s + card.height() * s - 1)));
    // The numbers 0 to 2 are also the positions in OnProcessingFinished's button array; 3 is
    // custom balance.
    const int mode = ui.m_pAsShot->isChecked() ? 0 : ui.m_pAuto->isChecked() ? 1 : ui.m_pGreyCard->isChecked() ? 2 : 3;
    processor.SetWhiteBalanceMode(mode);
    const int brightness = ui.m_pBrightness->value();
    // The two halves have different slopes that meet at 1.0: 50 gives 3.0 and 100 gives 5.0, while
    // -50 gives 0.50005 and -100 gives 0.0001, so the factor stays above zero down to there.
    processor.SetBrightness(brightness >= 0 ? 1.0 + 4.0 * brightness / 100.0 : 1.0 + 0.9999 * brightness / 100.0);
    processor.SetGammaPower(ui.m_pGammaG->value());
    processor.SetGammaSlope(ui.m_pGammaS->value());
    // Remembered because the selected mode can change before the run ends.
    d->developedMode = mode;
    const int wavelet = ui.m_pWaveletNoise->value();
    processor.SetNoiseReductionEnabled(wavelet != 0);
    // A setting of 0 switches the reduction off; 1 gives a threshold of 109 and 100 gives 1000.
    processor.SetNoiseThreshold(100.0 + 9.0 * wavelet);
    const bool aberrations = ui.m_pAberations->isChecked();
    processor.SetAberrationsEnabled(aberrations);
    // A setting of 100 gives 1.001 and -50 gives 0.9995. With the group switched off the factor is
    // 1.0, although the fields keep their numbers.
    processor.SetAberrationRed(aberrations ? 1.0 + 0.001 * ui.m_pAberrationRM->value() / 100.0 : 1.0);
    processor.SetAberrationBlue(aberrations ? 1.0 + 0.001 * ui.m_pAberrationBM->value() / 100.0 : 1.0);
}

// Puts the processor's picture into layer 1 and recomposes the preview. A status other than 0
// leaves the preview as it is. The layer lock covers only the swap and is released before the
// document is resized or recomposed.
void VNRAWConverterDialog::UpdateView()
{
    VNRAWProcessor& processor = d->processor;
    if (processor.GetStatus() != 0)
        return;
    bool first = false;
    QSize size;
    {
        // The swap of layer 1's picture; the tiles are shared, not copied.
        KLDocumentLayerLockerForWrite locker(d->document, 1);
        KLDocumentInterface::Image* image = d->document->GetLayerImage(1);
        if (!image)
            return;
        first = image->GetWidth() == 0 || image->GetHeight() == 0;
        *image = processor.GetImage();
        size = image->GetSize();
    }
    // The labels hold a placeholder that disappears when it is replaced, so the picture data is
    // filled in once, together with the document size.
    if (first)
    {
        d->document->SetSize(size);
        Ui::RAWConvertor& ui = *d->form;
        const QString value = QStringLiteral("[value]");
        ui.m_pVendor->setText(ui.m_pVendor->text().replace(value, processor.GetVendor()));
        ui.m_pModel->setText(ui.m_pModel->text().replace(value, processor.GetModel()));
        ui.m_pAperture->setText(ui.m_pAperture->text().replace(value, NumberToString(processor.GetAperture(), 3)));
        const double shutter = processor.GetShutter();
        QString shutterText = ui.m_pShutter->text();
        // Exposures of a second or longer show as seconds; none at all as "?".
        const QString reciprocal = QStringLiteral("1 / ") + value;
        // A shutter time of 0.004 reads "1 / 250" and one of 2.5 reads "2.5". For the latter the
        // whole "1 / [value]" is replaced; the second replacement serves a label without the
        // fraction.
        if (!std::isfinite(shutter) || shutter <= 0.0)
            shutterText.replace(reciprocal, QStringLiteral("?")).replace(value, QStringLiteral("?"));
        else if (shutter >= 1.0)
            shutterText.replace(reciprocal, NumberToString(shutter, 1)).replace(value, NumberToString(shutter, 1));
        else
            shutterText.replace(value, NumberToString(1.0 / shutter, 0));
        ui.m_pShutter->setText(shutterText);
        ui.m_pFocalLength->setText(
            ui.m_pFocalLength->text().replace(value, NumberToString(processor.GetFocalLength(), 3)));
        ui.m_pISO->setText(ui.m_pISO->text().replace(value, NumberToString(processor.GetISO(), 3)));
        ui.m_pImageWidth->setText(ui.m_pImageWidth->text().replace(value, QString::number(processor.GetRawWidth())));
        ui.m_pImageHeight->setText(
            ui.m_pImageHeight->text().replace(value, QString::number(processor.GetRawHeight())));
    }
    d->document->Recompose(QRect());
}

// Shows the card in full-size pixels. Both corners belong to the card, hence the plus 1: from 10
// to 14 at scale 2 gives position 20 and size 10.
void VNRAWConverterDialog::UpdateGreyCardInfo()
{
    Ui::RAWConvertor& ui = *d->form;
    const int s = d->scale;
    const QRect& card = d->greyCard;
    ui.m_pGreyCardX->setValue(card.left() * s);
    ui.m_pGreyCardY->setValue(card.top() * s);
    ui.m_pGreyCardW->setValue((card.right() - card.left() + 1) * s);
    ui.m_pGreyCardH->setValue((card.bottom() - card.top() + 1) * s);
}

// Entry 0 is as shot, the last but one sets all multipliers to 1, and those between are the
// processor's presets. The last entry, or a preset that cannot be read, leaves the fields alone.
// The sliders are aligned in every case. The multiplier handlers must be disconnected during the
// call.
void VNRAWConverterDialog::SetWBFromPreset(int index)
{
    Ui::RAWConvertor& ui = *d->form;
    const int count = ui.m_pCustomWBPreset->count();
    if (index == 0)
    {
        ui.m_pRedWB->setValue(d->asShot[0]);
        ui.m_pGreenWB->setValue(d->asShot[1]);
        ui.m_pBlueWB->setValue(d->asShot[2]);
    }
    else if (index >= 1 && index <= count - 3)
    {
        // The item data is the processor's number, one less than the entry, because entry 0 is not
        // a preset.
        const int id = ui.m_pCustomWBPreset->itemData(index, Qt::UserRole).toInt();
        double red = 0.0, green = 0.0, blue = 0.0;
        if (d->processor.GetWhiteBalancePreset(id, red, green, blue))
        {
            ui.m_pRedWB->setValue(red);
            ui.m_pGreenWB->setValue(green);
            ui.m_pBlueWB->setValue(blue);
        }
        else
            KL_LOG_ERROR(RawDialogLogSource, QStringLiteral("Read preset data error."));
    }
    else if (index == count - 2)
    {
        ui.m_pRedWB->setValue(1.0);
        ui.m_pGreenWB->setValue(1.0);
        ui.m_pBlueWB->setValue(1.0);
    }
    RawDialogSetSlider(ui.m_pRedWBSlider, ui.m_pRedWB->value(), 1000.0);
    RawDialogSetSlider(ui.m_pGreenWBSlider, ui.m_pGreenWB->value(), 1000.0);
    RawDialogSetSlider(ui.m_pBlueWBSlider, ui.m_pBlueWB->value(), 1000.0);
}

// Other entries, such as the custom one, keep the fields and only align the sliders. The caller
// disconnects the field handlers first.
void VNRAWConverterDialog::SetGammaFromPreset(GammaPreset preset)
{
    // Gamma power and slope of the entries 0 to 4.
    static const double presetValues[5][2] = {{1.0, 1.0}, {2.2, 0.0}, {1.8, 0.0}, {2.4, 12.9}, {2.222, 4.5}};
    Ui::RAWConvertor& ui = *d->form;
    if (preset >= GammaDefault && preset <= GammaBT709)
    {
        ui.m_pGammaG->setValue(presetValues[preset][0]);
        ui.m_pGammaS->setValue(presetValues[preset][1]);
    }
    RawDialogSetSlider(ui.m_pGammaGSlider, ui.m_pGammaG->value(), 1000.0);
    RawDialogSetSlider(ui.m_pGammaSSlider, ui.m_pGammaS->value(), 10.0);
}

// Unique connections make a repeated call harmless; without them one edit would run its handler
// several times.
void VNRAWConverterDialog::EnableMultipliers()
{
    Ui::RAWConvertor& ui = *d->form;
    const auto unique = Qt::UniqueConnection;
    connect(ui.m_pRedWB, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VNRAWConverterDialog::OnRedWB, unique);
    connect(ui.m_pGreenWB, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VNRAWConverterDialog::OnGreenWB,
            unique);
    connect(ui.m_pBlueWB, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VNRAWConverterDialog::OnBlueWB,
            unique);
    connect(ui.m_pRedWBSlider, &QSlider::valueChanged, this, &VNRAWConverterDialog::OnRedWBSlider, unique);
    connect(ui.m_pGreenWBSlider, &QSlider::valueChanged, this, &VNRAWConverterDialog::OnGreenWBSlider, unique);
    connect(ui.m_pBlueWBSlider, &QSlider::valueChanged, this, &VNRAWConverterDialog::OnBlueWBSlider, unique);
}

// Can be called when nothing is connected, as OnCustomBalance does on its way in.
void VNRAWConverterDialog::DisableMultipliers()
{
    Ui::RAWConvertor& ui = *d->form;
    disconnect(ui.m_pRedWB, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VNRAWConverterDialog::OnRedWB);
    disconnect(ui.m_pGreenWB, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
               &VNRAWConverterDialog::OnGreenWB);
    disconnect(ui.m_pBlueWB, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VNRAWConverterDialog::OnBlueWB);
    disconnect(ui.m_pRedWBSlider, &QSlider::valueChanged, this, &VNRAWConverterDialog::OnRedWBSlider);
    disconnect(ui.m_pGreenWBSlider, &QSlider::valueChanged, this, &VNRAWConverterDialog::OnGreenWBSlider);
    disconnect(ui.m_pBlueWBSlider, &QSlider::valueChanged, this, &VNRAWConverterDialog::OnBlueWBSlider);
}

// Limits the dragged rectangle to the picture. At width 100, a drag from x 90 to 120 gives 90 to
// 99; one wholly outside gives an empty rectangle.
QRect VNRAWConverterDialog::GestureRectangle(const QPointF& position) const
{
    return CreateRectangle(d->pressPoint, position) & QRect(0, 0, d->width, d->height);
}

void VNRAWConverterDialog::ShowOutline(const QRect& rect)
{
    d->outline->setRect(QRectF(rect));
    d->outline->startAnimate();
    d->outline->show();
}

void VNRAWConverterDialog::HideOutline()
{
    d->outline->stopAnimate();
    d->outline->hide();
}

// The press point must be stored first, since GestureRectangle reads it. A press covers one pixel
// and is empty only outside the picture. The drag starts there too, so it can be drawn into the
// picture from outside.
void VNRAWConverterDialog::ScenePress(const QPointF& position)
{
    d->pressPoint = position;
    d->dragging = 1;
    if (GestureRectangle(position).isEmpty())
        HideOutline();
}

// Only the outline follows the mouse; the stored card stays unchanged until the release, so it can
// still be restored.
void VNRAWConverterDialog::SceneMove(const QPointF& position)
{
    if (!d->dragging)
        return;
    const QRect candidate = GestureRectangle(position);
    if (candidate.isEmpty())
        HideOutline();
    else
        ShowOutline(candidate);
}

// Ends the gesture. A rectangle outside the picture brings back the old card, while a plain click
// inside gives a card of one pixel.
void VNRAWConverterDialog::SceneRelease(const QPointF& position)
{
    if (!d->dragging)
        return;
    d->dragging = 0;
    const QRect candidate = GestureRectangle(position);
    if (candidate.isEmpty())
    {
        ShowOutline(d->greyCard);
        return;
    }
    ShowOutline(candidate);
    // Redrawing the same card costs no new development.
    if (candidate != d->greyCard)
    {
        d->greyCard = candidate;
        UpdateGreyCardInfo();
        OnDataChanged();
    }
}

// Rounds half away from zero to the given decimals and drops trailing zeros. With three decimals
// 2.8 gives s 2800, i 2 and f 800; f divides by 100 but not by 1000, so k is 2 and one decimal is
// left: "2.8".
QString VNRAWConverterDialog::NumberToString(double value, int decimals)
{
    const double m = std::pow(10.0, decimals);
    // Plus 0.0 turns a rounded negative zero into zero.
    const double s = std::trunc(value > 0 ? value * m + 0.5 : value * m - 0.5) + 0.0;
    const double i = std::trunc(value > 0 ? value + RawDialogEpsilon : value - RawDialogEpsilon);
    const double f = std::fabs(s - i * m);
    int k = decimals;
    // Looks for the largest power of ten that divides the decimals. For 5.9996 f is 1000, as
    // rounding has carried into the integer part, and the result is still "6".
    while (k > 0 && std::fmod(f, std::pow(10.0, k)) != 0.0)
        --k;
    return QString::number(s / m, 'f', decimals - k);
}

// Accepts the corners in any order and rounds each to the nearest pixel, halves upwards. Points
// (10.2, 5.6) and (3.5, 8.4) give the corners (4, 6) and (10, 8), both included, so 7 by 3 pixels.
// Equal points give one pixel, not an empty rectangle.
QRect VNRAWConverterDialog::CreateRectangle(const QPointF& first, const QPointF& second)
{
    const auto nearest = [](double v) { return int(std::floor(v + 0.5)); };
    const int x1 = nearest(first.x()), x2 = nearest(second.x());
    const int y1 = nearest(first.y()), y2 = nearest(second.y());
    return QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2), qMax(y1, y2)));
}
