/*
 * Keeps one blur record per session and turns it into a job, on a tiled image or a QImage. The
 * record is stored as a serialised byte array under SessionRecordRole, and every reader decodes it
 * from there. An edit in a settings widget travels through the signal mapper, which supplies the
 * session's ID, to OnParamChangedFromUser and into the session; a change of the session's data
 * travels back through OnSessionDataChanged into the widget. The job factories read the stored
 * record, not the widget.
 */
#include "KLGaussianBlurFilter.h"

#include "KLFilterConstants.h"
#include "KLGaussianBlurJob.h"
#include "KLGaussianBlurWidget.h"
#include "VNMenuManager.h"
#include "KLOperationDataStream.h"
#include "private/KLFilterBounds.h"

#include <QtCore/QSignalMapper>
#include <QtWidgets/QAction>

#include <cmath>

namespace
{
constexpr int GaussianBlurMenuKey = 3;
constexpr int GaussianBlurFlags = Filter::FlagDialog | Filter::FlagStyle | Filter::FlagBlur;
// These two limits hold for the QImage path; CreateImageJob passes its radius on without them.
constexpr double GaussianQImageMinimum = 0.1;
constexpr double GaussianQImageMaximum = 999.0;
using GaussianBlurParams = KLGaussianBlurProcessing::Params;

template <class Image>
VNAdjustmentJob* MakeGaussianBlurJob(Image& image, const QRect& rect, double radius)
{
    using Job = KLGaussianBlurJob<Image>;
    // The job data takes the image's address, so the image has to outlive the job.
    return new KLImageFilterJob<Job, typename Job::Data>(typename Job::Data{&image, rect, radius}, nullptr);
}
} // namespace

KLGaussianBlurFilter::KLGaussianBlurFilter()
    : KLFilter(tr("Gaussian blur"), Filter::GaussianBlurID)
    , m_mapper(new QSignalMapper(this))
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KLGaussianBlurFilter::OnParamChangedFromUser);
}

KLGaussianBlurFilter::~KLGaussianBlurFilter()
{
    // Deleting a child QObject takes it off its parent's list, so the base destructor does not
    // delete the mapper again.
    delete m_mapper;
    delete m_action;
}

int KLGaussianBlurFilter::GetFlags()
{
    return GaussianBlurFlags;
}

namespace
{
// A record that cannot be read is logged and gives the defaults.
GaussianBlurParams GaussianBlurRecord(const QVariant& value)
{
    return KLOperationDataStream::ReadRecord<GaussianBlurParams>(value.toByteArray());
}
} // namespace

VNAdjustmentWidget* KLGaussianBlurFilter::CreateSessionWidget(const QString& session)
{
    auto* widget = new KLGaussianBlurWidget(session == Filter::BaseSessionID, nullptr, Qt::WindowFlags());
    // The stored record is loaded before the connection below is made, so this first SetValue is
    // not taken for a user's edit.
    widget->SetValue(GaussianBlurRecord(GetSessionValue(session, Filter::SessionRecordRole)));
    // The cast picks the overload of map without arguments, which finds the session by the
    // signal's sender; the widget itself must therefore be the sender.
    connect(widget, &KLGaussianBlurWidget::ValueChanged, m_mapper,
            static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
    m_mapper->setMapping(widget, session);
    SetSessionWidget(session, widget);
    return widget;
}

void KLGaussianBlurFilter::InitSessionData(const QString& session)
{
    SetSessionValue(session, QVariant(KLOperationDataStream::WriteRecord(GaussianBlurParams())),
                    Filter::SessionRecordRole);
}

void KLGaussianBlurFilter::CreateMenuAction()
{
    m_action = VNMenuManager::CreateAction(VNMenuManager::FilterMenu, GaussianBlurMenuKey);
    // Without an action the filter still works through its sessions, and UpdateActionState checks
    // for null.
    if (!m_action)
        return;
    m_action->setText(GetAdjustmentName());
    m_action->setShortcut(QKeySequence(int(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_G)));
    connect(m_action, &QAction::triggered, this, &KLFilter::OnActivateFilter);
    m_action->setEnabled(false);
}

void KLGaussianBlurFilter::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanActivate());
}

QAction* KLGaussianBlurFilter::GetAction() const
{
    return m_action;
}

void KLGaussianBlurFilter::OnParamChangedFromUser(QString sessionID)
{
    // The cast gives null when the session has no widget or one of another class; the edit is then
    // dropped.
    auto* widget = qobject_cast<KLGaussianBlurWidget*>(GetSessionWidget(sessionID));
    if (!widget)
        return;
    SetSessionValueQuietly(sessionID, QVariant(KLOperationDataStream::WriteRecord(widget->GetValue())),
                           Filter::SessionRecordRole);
}

void KLGaussianBlurFilter::OnSessionDataChanged(QString sessionUID, int role)
{
    if (role != Filter::SessionRecordRole)
        return;
    auto* widget = qobject_cast<KLGaussianBlurWidget*>(GetSessionWidget(sessionUID));
    if (widget)
        widget->SetValue(GaussianBlurRecord(GetSessionValue(sessionUID, role)));
}

VNAdjustmentJob* KLGaussianBlurFilter::CreateImageJob(const QString& session, Image& image, const QRect& rect,
                                                      const QSize&)
{
    const double radius = KLFilterBounds::Sigma(GaussianBlurRecord(GetSessionValue(session, Filter::SessionRecordRole)).radius);
    return MakeGaussianBlurJob(image, rect, radius);
}

VNAdjustmentJob* KLGaussianBlurFilter::CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                                       const QSize& fullSize)
{
    const double stored = KLFilterBounds::Sigma(GaussianBlurRecord(GetSessionValue(session, Filter::SessionRecordRole)).radius);
    double scale = 1.0;
    // The scale stays 1 when the full size is empty, which also avoids dividing by zero, or equals
    // the image's. Otherwise the widths alone set it.
    if (fullSize.width() >= 1 && fullSize.height() >= 1 && fullSize != image.size())
        scale = double(image.width()) / double(fullSize.width());
    // Rounded and limited in double: the product need not fit an int.
    const double rounded = std::floor(stored * scale + 0.5);
    // A stored radius of 10 on an image 1000 wide, from a full width of 4000, gives 2.5 and rounds
    // to 3. A stored 1 gives 0.25, rounds to 0 and is raised to 0.1.
    const double radius = qBound(GaussianQImageMinimum, rounded, GaussianQImageMaximum);
    return MakeGaussianBlurJob(image, rect, radius);
}
