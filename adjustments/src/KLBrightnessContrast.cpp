#include "KLBrightnessContrast.h"

#include "KLAdjustmentConstants.h"
#include "KLAdjustmentJob.h"
#include "KLAdjustmentToneTable.h"
#include "KLBrightnessContrastWidget.h"
#include "KLToneTransformations.h"
#include "VNMenuManager.h"
#include "private/KLAdjustmentDataStream.h"

#include <QtCore/QSignalMapper>
#include <QtGui/QIcon>
#include <QtWidgets/QAction>

namespace
{
constexpr int BrightnessContrastMenuPosition = 7;
constexpr int BrightnessContrastFlags = Adjustment::FlagDialog | Adjustment::FlagAdjustmentLayer | Adjustment::FlagStyle;
using BrightnessContrastParams = KLBrightnessContrastWidget::Params;

// The transformation computes in doubles per pixel; its table gives the same
// bytes for a lookup per channel.
using BrightnessContrastTable = KLAdjustmentToneTable<KLBrightnessContrastTransformation>;

template <class T>
VNAdjustmentJob* MakeBrightnessContrastJob(const BrightnessContrastParams& params, T* image, const QRect& rect)
{
    using Job = KLAdjustmentJobOf<T, BrightnessContrastTable>;
    using Data = typename KLAdjustmentJobImplementation<T, BrightnessContrastTable>::Data;
    return new Job(Data{image, rect,
                        BrightnessContrastTable(KLBrightnessContrastTransformation(params.brightness, params.contrast))});
}
} // namespace

KLBrightnessContrast::KLBrightnessContrast()
    : KLImageAdjustment(tr("Brightness Contrast"), Adjustment::BrightnessContrastID)
    , m_mapper(new QSignalMapper(this))
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KLBrightnessContrast::OnValueChangedFromUser);
}

KLBrightnessContrast::~KLBrightnessContrast()
{
    delete m_mapper;
    delete m_action;
}

QIcon KLBrightnessContrast::GetIcon()
{
    return QIcon();
}

int KLBrightnessContrast::GetFlags()
{
    return BrightnessContrastFlags;
}

namespace
{
BrightnessContrastParams BrightnessContrastRecord(const QMap<int, QVariant>& values)
{
    return KLAdjustmentDataStream::ReadRecord<BrightnessContrastParams>(
        values.value(Adjustment::SessionRecordRole).toByteArray());
}
} // namespace

VNAdjustmentWidget* KLBrightnessContrast::CreateSessionWidget(const QString& session)
{
    auto* widget = new KLBrightnessContrastWidget(session == Adjustment::BaseSessionID, nullptr, Qt::WindowFlags());
    widget->SetValue(BrightnessContrastRecord(GetSessionValues(session)));
    connect(widget, &KLBrightnessContrastWidget::ValueChanged, m_mapper,
            static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
    m_mapper->setMapping(widget, session);
    SetSessionWidget(session, widget);
    return widget;
}

void KLBrightnessContrast::InitSessionData(const QString& session)
{
    SetSessionValue(session, QVariant(Adjustment::SessionMark), Adjustment::SessionMarkRole);
    SetSessionValue(session, QVariant(KLAdjustmentDataStream::WriteRecord(BrightnessContrastParams())),
                    Adjustment::SessionRecordRole);
}

void KLBrightnessContrast::CreateActions()
{
    m_action = VNMenuManager::CreateAction(VNMenuManager::AdjustMenu, BrightnessContrastMenuPosition);
    if (!m_action)
        return;
    m_action->setText(QStringLiteral("%1  ").arg(GetAdjustmentName()));
    m_action->setShortcut(QKeySequence(int(Qt::CTRL | Qt::ALT | Qt::Key_Minus)));
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_action, &QAction::triggered, this, &KLImageAdjustment::OnActivateAdjustment);
    m_action->setEnabled(false);
    UpdateActions();
}

void KLBrightnessContrast::UpdateActions()
{
    if (m_action)
        m_action->setEnabled(CanActivate());
}

QAction* KLBrightnessContrast::GetAction() const
{
    return m_action;
}

void KLBrightnessContrast::OnValueChangedFromUser(QString sessionID)
{
    auto* widget = qobject_cast<KLBrightnessContrastWidget*>(GetSessionWidget(sessionID));
    if (!widget)
        return;
    SetSessionValueFromWidget(sessionID, QVariant(KLAdjustmentDataStream::WriteRecord(widget->GetValue())),
                              Adjustment::SessionRecordRole);
}

void KLBrightnessContrast::OnSessionDataChanged(QString sessionUID, int role)
{
    if (role != Adjustment::SessionRecordRole)
        return;
    auto* widget = qobject_cast<KLBrightnessContrastWidget*>(GetSessionWidget(sessionUID));
    if (widget)
        widget->SetValue(BrightnessContrastRecord(GetSessionValues(sessionUID)));
}

VNAdjustmentJob* KLBrightnessContrast::CreateQImageJob(const QString& session, QImage* image, const QRect& rect,
                                                       const QSize&)
{
    return MakeBrightnessContrastJob(BrightnessContrastRecord(GetSessionValues(session)), image, rect);
}

VNAdjustmentJob* KLBrightnessContrast::CreateImageJob(const QString& session, Image* image, const QRect& rect,
                                                      const QSize&)
{
    return MakeBrightnessContrastJob(BrightnessContrastRecord(GetSessionValues(session)), image, rect);
}
