/*
 * Lets a test choose, by one constructor argument, how an adjustment behaves and then see from
 * outside what was done with it. The kind, fixed at construction, decides the id, the name, the
 * flags and the outcome of Apply, which works directly on the image handed to it. Only the Apply
 * overloads for QImage and for KLRGBA32i tiles do any work; the others return false. Sessions are
 * merely counted and share one data block, so Apply depends on no session and no earlier call.
 */
#pragma once
// Adjustments standing in for the real ones in the batch server's tests, one
// behaviour each: invert the colours, lack the batch flag, fail, throw, or
// mark the picture's top-left pixel green under the signature or watermark
// id (the effects that go onto the finished canvas); on tiled pictures as the
// server applies them and on QImage pictures as the batch preview does.

#include "KLImage"
#include "VNAdjustment.h"

#include <QtGui/QIcon>
#include <QtGui/QImage>

#include <stdexcept>

class BatchFixtureAdjustment : public VNAdjustment
{
public:
    // The numeric values go into the ids and names below, so reordering or inserting kinds changes
    // both.
    enum Kind
    {
        Invert,
        NotForBatches,
        Failing,
        Throwing,
        Signature,
        Watermark
    };

    explicit BatchFixtureAdjustment(Kind kind)
        : m_kind(kind)
    {
    }

    static QString UIDOf(Kind kind)
    {
        if (kind == Signature)
            return QStringLiteral("{00000000-0000-0000-0000-000000000015}");
        if (kind == Watermark)
            return QStringLiteral("{00000000-0000-0000-0000-000000000016}");
        // Two decimal digits complete the last group to twelve: Failing, which is 2, ends in
        // 000000000102. The 1 before them keeps these ids apart from those of the image file
        // fixtures, which end in 000000000001 to 000000000003.
        return QStringLiteral("{b7c40000-0000-0000-0000-0000000001%1}").arg(int(kind), 2, 10, QLatin1Char('0'));
    }

    QString GetName() override { return GetAdjustmentName(); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return UIDOf(m_kind); }
    QIcon GetIcon() override { return QIcon(); }
    QString GetAdjustmentName() override { return QStringLiteral("Fixture %1").arg(int(m_kind)); }
    QString GetAdjustmentUID() override { return UIDOf(m_kind); }
    // 5 is 4 + 1, so the kind not meant for batches differs from the others in lacking bit 4
    // alone.
    int GetFlags() override { return m_kind == NotForBatches ? 1 : 5; }
    QString CreateSession() override
    {
        // Every session gets the same id, so sessions can be told apart only by their number, not
        // by name.
        ++m_sessions;
        return QStringLiteral("session");
    }
    bool ReleaseSession(const QString&) override
    {
        // The id is not looked at: a release without a matching creation takes the count below
        // zero, which a test can notice too.
        --m_sessions;
        return true;
    }
    VNAdjustmentWidget* GetSessionWidget(const QString&) override { return nullptr; }
    VNAdjustmentWidget* CreateSessionWidget(const QString&) override { return nullptr; }
    // Attaching keeps no pointer, since Apply receives its image as an argument; the fixture
    // therefore never depends on how long an attached image lives.
    void AttachImage(const QString&, KLSharedImage<QImage>*) override {}
    void AttachImage(const QString&, KLImage<KLCMYKA, 128, 64>*, const KLImage<KLRGBA32i, 128, 128>*, const QPoint&,
                     bool) override
    {
    }
    void AttachImage(const QString&, KLImage<KLRGBA32i, 128, 128>*, const KLImage<KLRGBA32i, 128, 128>*,
                     const QPoint&, bool) override
    {
    }
    void AttachMask(const QString&, const KLImage<KLRGBA32i, 128, 128>*, const QPoint&, bool) override {}
    void DetachImage(const QString&) override {}
    void DetachMask(const QString&) override {}
    void AttachedImageChanged(const QString&, const QRect&) override {}
    void AttachedMaskPositionChanged(const QString&, const QPoint&) override {}
    void AttachedMaskTypeChanged(const QString&, bool) override {}
    void AttachedMaskChanged(const QString&, const QRect&) override {}
    QByteArray GetSessionData(const QString&) override { return m_data; }
    bool SetSessionData(const QString&, const QByteArray& data) override
    {
        // One block serves all sessions: the last data set is what GetSessionData returns,
        // whichever id is asked for.
        m_data = data;
        return true;
    }
    // Inverting a pixel needs no neighbours, so the area to process is not widened.
    QRect GetProcessingRectangle(const QString&, const QRect& rect) override { return rect; }
    bool Apply(const QString&, KLImage<KLHSLA, 128, 64>*, const QRect&, const QSize&) override { return false; }
    bool Apply(const QString&, KLImage<KLRGBA64i, 128, 64>*, const QRect&, const QSize&) override { return false; }
    bool Apply(const QString&, KLImage<KLRGBA64f, 128, 64>*, const QRect&, const QSize&) override { return false; }
    // The same behaviours on a QImage, as the batch preview applies them.
    bool Apply(const QString&, QImage* image, const QRect&, const QSize&) override
    {
        switch (m_kind)
        {
        case Failing:
            return false;
        case Throwing:
            throw std::runtime_error("fixture adjustment failure");
        case Signature:
        case Watermark:
            if (!image->isNull())
                image->setPixel(0, 0, 0xFF00FF00u);
            return true;
        // Invert and NotForBatches both end here, so the latter would visibly change a picture if
        // it were applied in spite of its flags. The whole image is inverted, whatever the
        // rectangle, and alpha stays.
        default:
            image->invertPixels(QImage::InvertRgb);
            return true;
        }
    }
    bool Apply(const QString&, KLImage<KLCMYKA, 128, 64>*, const QRect&, const QSize&) override { return false; }
    bool Apply(const QString&, KLImage<KLRGBA32i, 128, 128>* image, const QRect& rect, const QSize&) override
    {
        switch (m_kind)
        {
        case Failing:
            return false;
        case Throwing:
            throw std::runtime_error("fixture adjustment failure");
        case Signature:
        case Watermark:
            // An empty image has no pixel to mark but still counts as success. The mark ignores
            // the rectangle, so it lands at 0, 0 even when another area is asked for.
            if (!image->IsEmpty())
                image->SetColor(0, 0, KLRGBA32i(0xFF00FF00u));
            return true;
        default:
            // QRect's bottom and right are inclusive, hence <=. The far edges are also cut to the
            // image: a 128 x 128 rectangle at 0, 0 on a 5 x 4 picture covers x 0 to 4 and y 0 to
            // 3. The near edges are used as given, so the rectangle must not start below 0.
            for (int y = rect.top(); y <= rect.bottom() && y < image->GetHeight(); ++y)
            {
                for (int x = rect.left(); x <= rect.right() && x < image->GetWidth(); ++x)
                {
                    KLRGBA32i pixel = image->GetColor(x, y);
                    // Flips the three colour bytes and leaves alpha: 0xFF0A0000 becomes
                    // 0xFFF5FFFF. A second pass over the same pixel would restore it, so an area
                    // applied twice shows up as unchanged.
                    pixel.argb ^= 0x00FFFFFFu;
                    image->SetColor(x, y, pixel);
                }
            }
            return true;
        }
    }
    QString GetSessionText(const QString&, QImage*) override { return QString(); }
    QString GetSessionText(const QString&, KLImage<KLCMYKA, 128, 64>*) override { return QString(); }
    QString GetSessionText(const QString&, KLImage<KLRGBA32i, 128, 128>*) override { return QString(); }
    bool ProcessImage(const QString&, QImage*, const QRect&) override { return false; }
    bool ProcessImage(const QString&, KLImage<KLCMYKA, 128, 64>*, const QRect&) override { return false; }
    bool ProcessImage(const QString&, KLImage<KLRGBA32i, 128, 128>*, const QRect&) override { return false; }
    bool CheckSession(const QString&, const QByteArray&) override { return true; }
    void AddAboutChangeTrigger(const QString&, VNTrigger*) override {}
    void RemoveAboutChangeTrigger(const QString&, VNTrigger*) override {}
    void AddChangeTrigger(const QString&, VNTrigger*) override {}
    void RemoveChangeTrigger(const QString&, VNTrigger*) override {}
    void AddReleaseTrigger(const QString&, VNTrigger*) override {}
    void RemoveReleaseTrigger(const QString&, VNTrigger*) override {}
    VNAdjustmentJob* CreateJob(const QString&, QImage*, const QRect&, const QSize&) override { return nullptr; }
    VNAdjustmentJob* CreateJob(const QString&, KLImage<KLRGBA32i, 128, 128>*, const QRect&, const QSize&) override
    {
        return nullptr;
    }
    bool ReleaseJob(VNAdjustmentJob*) override { return false; }

    // Sessions made and not yet released.
    int OpenSessions() const { return m_sessions; }

private:
    Kind m_kind;
    QByteArray m_data;
    // A plain int without a lock: sessions must not be made, released or counted from several
    // threads at once.
    int m_sessions = 0;
};
