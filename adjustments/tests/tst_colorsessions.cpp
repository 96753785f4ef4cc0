// Sessions of the colour adjustments with settings widgets (tint, photo
// filter, colorize, black and white, threshold, colour enhancer, colour
// temperature): a new session's stored values, a user change stored once in
// role 1 and not pushed back, a record stored from outside shown silently,
// a damaged record shown as the defaults, and the threshold's attached
// pictures counted by its widget.
#include "AdjustmentsTestSupport.h"
#include "ColorAdjustmentsTestSupport.h"
#include "HistogramWidget.h"
#include "KLAdjustmentConstants.h"
#include "KLSharedImage.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace AdjustmentsTest;

namespace
{
// The record the session's widget shows now, in its stored form.
QByteArray SessionsShown(const QString& name, QWidget* widget)
{
    using namespace ColorAdjustmentsTest;
    // The seven widgets are told apart by qobject_cast, which gives null for any other class,
    // because each GetValue returns its own Params type. A widget that matches none logs the name
    // and gives an empty array, so the caller's comparison fails instead of crashing.
    if (auto* tint = qobject_cast<KLTintWidget*>(widget))
        return Bytes(tint->GetValue());
    if (auto* filter = qobject_cast<KLPhotoFilterWidget*>(widget))
        return Bytes(filter->GetValue());
    if (auto* colorize = qobject_cast<KLColorizeWidget*>(widget))
        return Bytes(colorize->GetValue());
    if (auto* grey = qobject_cast<KLBlackAndWhiteWidget*>(widget))
        return Bytes(grey->GetValue());
    if (auto* threshold = qobject_cast<KLThresholdWidget*>(widget))
        return Bytes(threshold->GetValue());
    if (auto* enhancer = qobject_cast<KLColorEnhancerWidget*>(widget))
        return Bytes(enhancer->GetValue());
    if (auto* temperature = qobject_cast<KLTemperatureWidget*>(widget))
        return Bytes(temperature->GetValue());
    qWarning("No widget of %s.", qPrintable(name));
    return QByteArray();
}

// Sets the widget's record silently, as a control the user moved would.
void SessionsSetSilently(QWidget* widget, const QByteArray& record)
{
    using namespace KLAdjustmentDataStream;
    // ReadRecord needs the Params type that belongs to the widget, so the cast chooses both. A
    // widget of another class is left as it is. The callers emit or invoke the change themselves
    // and expect one store, so SetValue must not signal.
    if (auto* tint = qobject_cast<KLTintWidget*>(widget))
        tint->SetValue(ReadRecord<KLTintWidget::Params>(record));
    else if (auto* filter = qobject_cast<KLPhotoFilterWidget*>(widget))
        filter->SetValue(ReadRecord<KLPhotoFilterWidget::Params>(record));
    else if (auto* colorize = qobject_cast<KLColorizeWidget*>(widget))
        colorize->SetValue(ReadRecord<KLColorizeWidget::Params>(record));
    else if (auto* grey = qobject_cast<KLBlackAndWhiteWidget*>(widget))
        grey->SetValue(ReadRecord<KLBlackAndWhiteWidget::Params>(record));
    else if (auto* threshold = qobject_cast<KLThresholdWidget*>(widget))
        threshold->SetValue(ReadRecord<KLThresholdWidget::Params>(record));
    else if (auto* enhancer = qobject_cast<KLColorEnhancerWidget*>(widget))
        enhancer->SetValue(ReadRecord<KLColorEnhancerWidget::Params>(record));
    else if (auto* temperature = qobject_cast<KLTemperatureWidget*>(widget))
        temperature->SetValue(ReadRecord<KLTemperatureWidget::Params>(record));
}

// Builds the complete session data for a record: role 0 holds the integer 1 and role 1 the record.
// Comparing whole blocks also catches a changed role 0 or an extra role.
QByteArray SessionsBlock(const QByteArray& record)
{
    return Block({{0, QVariant(1)}, {1, QVariant(record)}});
}
} // namespace

class tst_ColorSessions : public QObject
{
    Q_OBJECT
private slots:
    // The name selects the adjustment in Make, and the values must be streamed in column order.
    // Each record has to differ from its defaults, or the check after storing from outside would
    // pass with a widget that had not moved.
    void rows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("defaults");
        QTest::addColumn<QByteArray>("record");
        using namespace ColorAdjustmentsTest;
        QTest::newRow("tint") << "tint" << Adjustment::TintID << Bytes(KLTintWidget::Params())
                              << Tint(2, 40, QColor(10, 20, 30), QColor(200, 210, 220));
        QTest::newRow("photo filter") << "photo filter" << Adjustment::PhotoFilterID
                                      << Bytes(KLPhotoFilterWidget::Params()) << PhotoFilter(QColor(0, 0, 255), 30);
        QTest::newRow("colorize") << "colorize" << Adjustment::ColorizeID << Bytes(KLColorizeWidget::Params())
                                  << Colorize(QColor(0, 255, 0), 60);
        // The fractions 0.5, 0.25 and 0.125 are powers of two, so a float holds them exactly and
        // no rounding enters the byte comparison.
        QTest::newRow("black and white") << "black and white" << Adjustment::BlackAndWhiteID
                                         << Bytes(KLBlackAndWhiteWidget::Params()) << BlackAndWhite(5, 0.5f, 0.25f, 0.125f);
        QTest::newRow("threshold") << "threshold" << Adjustment::ThresholdID << Bytes(KLThresholdWidget::Params())
                                   << Threshold(77);
        QTest::newRow("enhancer") << "enhancer" << Adjustment::ColorEnhancerID
                                  << Bytes(KLColorEnhancerWidget::Params()) << Enhancer(40, 20);
        QTest::newRow("temperature") << "temperature" << Adjustment::TemperatureID
                                     << Bytes(KLTemperatureWidget::Params()) << Temperature(4000, 10, 30);
    }

    // Runs one session from defaults to record and back to defaults, so both the outside store and
    // the user change have to move the widget to a value it did not show before.
    void rows()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QByteArray, defaults);
        QFETCH(QByteArray, record);
        // Declared before the adjustment, so it is destroyed after it.
        Fixture fixture;
        const std::unique_ptr<KLImageAdjustment> adjustment = ColorAdjustmentsTest::Make(name);
        QCOMPARE(adjustment->GetAdjustmentUID(), id);
        // The test registers nothing itself, so the manager must already know this very object
        // under its id once Make returns.
        QCOMPARE(VNAdjustmentManager::GetInstance()->GetAdjustment(id), adjustment.get());
        const QString session = adjustment->CreateSession();
        QCOMPARE(adjustment->GetSessionData(session), SessionsBlock(defaults));

        QWidget* widget = adjustment->CreateSessionWidget(session);
        QVERIFY(widget);
        QCOMPARE(SessionsShown(name, widget), defaults);

        // From outside: shown, silently.
        QSignalSpy valueChanged(widget, SIGNAL(ValueChanged()));
        QVERIFY(adjustment->SetSessionData(session, SessionsBlock(record)));
        QCOMPARE(SessionsShown(name, widget), record);
        // ValueChanged is what stores a user change, so a signal here would send the outside
        // record back into the session as if the user had made it.
        QCOMPARE(valueChanged.count(), 0);

        // From the user: stored once in role 1.
        QSignalSpy changed(adjustment.get(), &KLImageAdjustment::SessionDataChanged);
        SessionsSetSilently(widget, defaults);
        // The static type is QWidget, which has no ValueChanged, so the signal is emitted by name.
        // On the same thread the call is direct, and the result is false if the widget has no such
        // signal.
        QVERIFY(QMetaObject::invokeMethod(widget, "ValueChanged"));
        QCOMPARE(changed.count(), 1);
        // Argument 1 of the first emission is the role that changed.
        QCOMPARE(changed.at(0).at(1).toInt(), 1);
        QCOMPARE(adjustment->GetSessionData(session), SessionsBlock(defaults));
        QCOMPARE(SessionsShown(name, widget), defaults);

        // A damaged record shows the defaults.
        QVERIFY(adjustment->SetSessionData(session, SessionsBlock(QByteArray("VNNothing 1.00000"))));
        // The store itself still succeeds with an unreadable record; it is the widget that falls
        // back to the defaults.
        QCOMPARE(SessionsShown(name, widget), defaults);
        QVERIFY(adjustment->ReleaseSession(session));
    }

    // The temperature's own slot stores the widget's record as a user change.
    void temperatureSlot()
    {
        Fixture fixture;
        KLTemperature adjustment;
        const QString session = adjustment.CreateSession();
        // This second session never gets a widget, for the last check below.
        const QString bare = adjustment.CreateSession();
        QWidget* widget = adjustment.CreateSessionWidget(session);
        const QByteArray record = ColorAdjustmentsTest::Temperature(9000, -20, 70);
        SessionsSetSilently(widget, record);
        QSignalSpy changed(&adjustment, &KLImageAdjustment::SessionDataChanged);
        // SetValue was silent, so the session receives the new record only when this slot reads it
        // from the widget.
        QVERIFY(QMetaObject::invokeMethod(&adjustment, "OnValueChangedFromUser", Q_ARG(QString, session)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(adjustment.GetSessionData(session), SessionsBlock(record));
        // Without a widget nothing happens.
        QVERIFY(QMetaObject::invokeMethod(&adjustment, "OnValueChangedFromUser", Q_ARG(QString, bare)));
        // The invocation succeeds because the slot exists, but the count stays at the 1 from the
        // first session.
        QCOMPARE(changed.count(), 1);
    }

    // The threshold's widget counts the attached picture: one attached before
    // the widget is made, a second replacing it, detached to nothing.
    void thresholdAttached()
    {
        Fixture fixture;
        KLThreshold adjustment;
        const QString session = adjustment.CreateSession();
        // The image sizes give distinct pixel counts, 10 x 4 = 40, 3 x 5 = 15 and later 6 x 6 =
        // 36, so each count shows which picture was read.
        KLSharedImage<Image> tiled(Filled(10, 4, 0xFF102030u));
        KLSharedImage<QImage> picture(QImage(3, 5, QImage::Format_ARGB32));
        // A QImage built from a size has uninitialised pixels, so it is filled before being
        // attached.
        picture.fill(Qt::red);
        adjustment.AttachImage(session, &tiled, nullptr, QPoint(), false);
        VNAdjustmentWidget* widget = adjustment.CreateSessionWidget(session);
        // Found by object name, so renaming the child in the widget makes this null.
        auto* histogram = widget->findChild<HistogramWidget*>(QStringLiteral("m_pHistogramm"));
        QVERIFY(histogram);
        widget->show();
        // The count may arrive after the call returns, so QTRY_COMPARE runs the event loop until
        // it matches or times out.
        QTRY_COMPARE(histogram->GetPixelsCount(), 40);
        adjustment.AttachImage(session, &picture);
        QTRY_COMPARE(histogram->GetPixelsCount(), 15);
        {
            // The assignment replaces only the QImage part, so the attached object keeps its
            // address. The inner scope ends the write lock before the adjustment is told of the
            // change and the picture is read again.
            KLSharedImageLockerForWrite<QImage> locker(&picture);
            static_cast<QImage&>(picture) = QImage(6, 6, QImage::Format_ARGB32);
            picture.fill(Qt::blue);
        }
        // The rectangle covers the whole new picture; the count must go from 15 to 36 without
        // attaching again.
        adjustment.AttachedImageChanged(session, QRect(0, 0, 6, 6));
        QTRY_COMPARE(histogram->GetPixelsCount(), 36);
        adjustment.DetachImage(session);
        QTRY_COMPARE(histogram->GetPixelsCount(), 0);
        // Detached twice, or released with nothing attached: nothing happens.
        adjustment.DetachImage(session);
        // Attached again so that the release below ends a session that still holds a picture. The
        // images are destroyed before the adjustment, so the session must let go of them first.
        adjustment.AttachImage(session, &tiled, nullptr, QPoint(), false);
        QVERIFY(adjustment.ReleaseSession(session));
    }
};

// The moc include that follows supplies the meta-object code for the Q_OBJECT class defined in
// this .cpp; without it the program does not link.
VARNEX_TEST_MAIN(tst_ColorSessions)
#include "tst_colorsessions.moc"
