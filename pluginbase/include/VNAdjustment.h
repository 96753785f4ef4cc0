#pragma once
// An adjustment or a filter. Documents, layer styles, adjustment layers and
// batches drive it through sessions: one use of the adjustment with its own
// parameters, attached source image and mask, settings widget, jobs and
// triggers, named by a session id.
//
// It answers with the meta-object of VNPlugin: reach it from a VNPlugin with
// dynamic_cast.

#include "pluginbase_export.h"
#include "VNForwardTypes.h"
#include "VNPlugin.h"

#include <QtCore/QByteArray>

QT_BEGIN_NAMESPACE
class QIcon;
class QImage;
class QPoint;
class QRect;
class QSize;
QT_END_NAMESPACE

class VNAdjustmentWidget;
class VNTrigger;

class PLUGINBASE_EXPORT VNAdjustment : public VNPlugin
{
public:
    VNAdjustment();

    virtual QIcon GetIcon() = 0;
    // Display name in menus, style lists and batch messages.
    virtual QString GetAdjustmentName() = 0;
    // The id stored in documents, styles and batch files.
    virtual QString GetAdjustmentUID() = 0;
    // Capability flags: 1 interactive dialog session, 2 usable as an adjustment
    // layer, 4 usable in styles and batches, 8 a further filter capability.
    virtual int GetFlags() = 0;

    // A session with a new id and default parameters; returns the id.
    virtual QString CreateSession() = 0;
    // Announces the release, frees the session and unregisters its id; false
    // for an unknown id.
    virtual bool ReleaseSession(const QString& session) = 0;
    // The widget made for the session, or null.
    virtual VNAdjustmentWidget* GetSessionWidget(const QString& session) = 0;
    // Makes the session's settings widget; null for an adjustment without one.
    virtual VNAdjustmentWidget* CreateSessionWidget(const QString& session) = 0;

    // The session's source picture, kept alive by the caller until DetachImage (and DetachMask); a tiled
    // one is a KLSharedImage, replaced only under its write lock. A null mask means none; reveal is the mask type.
    virtual void AttachImage(const QString& session, KLSharedImage<QImage>* image) = 0;
    virtual void AttachImage(const QString& session, KLImage<KLCMYKA, 128, 64>* image,
                             const KLImage<KLRGBA32i, 128, 128>* mask, const QPoint& maskOffset, bool reveal) = 0;
    virtual void AttachImage(const QString& session, KLImage<KLRGBA32i, 128, 128>* image,
                             const KLImage<KLRGBA32i, 128, 128>* mask, const QPoint& maskOffset, bool reveal) = 0;
    // Replaces the mask attached with the image.
    virtual void AttachMask(const QString& session, const KLImage<KLRGBA32i, 128, 128>* mask,
                            const QPoint& maskOffset, bool reveal) = 0;
    virtual void DetachImage(const QString& session) = 0;
    // Called before DetachImage when a mask was attached.
    virtual void DetachMask(const QString& session) = 0;
    virtual void AttachedImageChanged(const QString& session, const QRect& changed) = 0;
    virtual void AttachedMaskPositionChanged(const QString& session, const QPoint& maskOffset) = 0;
    virtual void AttachedMaskTypeChanged(const QString& session, bool reveal) = 0;
    virtual void AttachedMaskChanged(const QString& session, const QRect& changed) = 0;

    // The session's parameters, and loading them back; true when they were taken.
    virtual QByteArray GetSessionData(const QString& session) = 0;
    virtual bool SetSessionData(const QString& session, const QByteArray& data) = 0;
    // The area that must be read to produce the given area.
    virtual QRect GetProcessingRectangle(const QString& session, const QRect& rect) = 0;

    // Processes the picture inside rect synchronously on the calling thread.
    // referenceSize is the size of the full picture the image stands for (a
    // preview passes the full size; (-1, -1) when there is none). Only the
    // QImage and the KLRGBA32i forms do work; the others answer false.
    virtual bool Apply(const QString& session, KLImage<KLHSLA, 128, 64>* image, const QRect& rect,
                       const QSize& referenceSize) = 0;
    virtual bool Apply(const QString& session, KLImage<KLRGBA64i, 128, 64>* image, const QRect& rect,
                       const QSize& referenceSize) = 0;
    virtual bool Apply(const QString& session, KLImage<KLRGBA64f, 128, 64>* image, const QRect& rect,
                       const QSize& referenceSize) = 0;
    virtual bool Apply(const QString& session, QImage* image, const QRect& rect, const QSize& referenceSize) = 0;
    virtual bool Apply(const QString& session, KLImage<KLCMYKA, 128, 64>* image, const QRect& rect,
                       const QSize& referenceSize) = 0;
    virtual bool Apply(const QString& session, KLImage<KLRGBA32i, 128, 128>* image, const QRect& rect,
                       const QSize& referenceSize) = 0;

    // Reserved: every implementation answers an empty text or false.
    virtual QString GetSessionText(const QString& session, QImage* image) = 0;
    virtual QString GetSessionText(const QString& session, KLImage<KLCMYKA, 128, 64>* image) = 0;
    virtual QString GetSessionText(const QString& session, KLImage<KLRGBA32i, 128, 128>* image) = 0;
    virtual bool ProcessImage(const QString& session, QImage* image, const QRect& rect) = 0;
    virtual bool ProcessImage(const QString& session, KLImage<KLCMYKA, 128, 64>* image, const QRect& rect) = 0;
    virtual bool ProcessImage(const QString& session, KLImage<KLRGBA32i, 128, 128>* image, const QRect& rect) = 0;
    virtual bool CheckSession(const QString& session, const QByteArray& data) = 0;

    // Triggers fired before the session's data change, after they changed and
    // when the session is released. A trigger already present is not added
    // again; the triggers are not owned.
    virtual void AddAboutChangeTrigger(const QString& session, VNTrigger* trigger) = 0;
    virtual void RemoveAboutChangeTrigger(const QString& session, VNTrigger* trigger) = 0;
    virtual void AddChangeTrigger(const QString& session, VNTrigger* trigger) = 0;
    virtual void RemoveChangeTrigger(const QString& session, VNTrigger* trigger) = 0;
    virtual void AddReleaseTrigger(const QString& session, VNTrigger* trigger) = 0;
    virtual void RemoveReleaseTrigger(const QString& session, VNTrigger* trigger) = 0;

    // A background job of the session that does what Apply does when it is
    // run, kept by the adjustment until ReleaseJob; null when the adjustment
    // works without jobs.
    virtual VNAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect,
                                       const QSize& referenceSize) = 0;
    virtual VNAdjustmentJob* CreateJob(const QString& session, KLImage<KLRGBA32i, 128, 128>* image,
                                       const QRect& rect, const QSize& referenceSize) = 0;
    // Deletes a job made by CreateJob; false for an unknown job.
    virtual bool ReleaseJob(VNAdjustmentJob* job) = 0;

protected:
    ~VNAdjustment() override;
};
