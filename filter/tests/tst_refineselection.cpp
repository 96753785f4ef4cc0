// The refine selection filter on a document in a real view: an empty
// selection gets the information box and no dialog, a locked document
// nothing; accepting records one selection step, with the warnings of a
// selection that is too faint or empty; Cancel after previews puts the mask
// and its offset back; undo and redo of the accepted step; a step that cannot
// be pushed, and a damaged stored record; the view mode picked in the dialog
// as the view's picture of the unselected area, the outline again once the
// dialog closes.
#include "FilterDialogStage.h"
#include "KLOperationDataStream.h"
#include "KLViewport.h"
#include "KeloUndoStack.h"
#include "VNRefineSelection.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <memory>
#include <stdexcept>

using namespace FilterTest;

namespace
{
// A selection mask of size with the alpha everywhere.
Image RefineTestMask(const QSize& size, int alpha)
{
    Image mask{unsigned(size.width()), unsigned(size.height())};
    mask.Fill(KLRGBA32i(quint32(alpha) << 24));
    return mask;
}

void RefineTestSelect(KLDocumentInterface* document, const Image& mask, const QPoint& offset)
{
    document->SetSelectionMask(mask, offset);
    document->EndEditSelection();
}

bool RefineTestIsOpen(KLFilter& filter)
{
    return filter.GetDialog() && filter.GetDialog()->isVisible();
}

QByteArray RefineTestRecord(double feather, int shift)
{
    VNRefineSelectionProcessing::Params params;
    params.feather = feather;
    params.shiftEdge = shift;
    return KLOperationDataStream::WriteRecord(params);
}

// The colour the view shows at a document point, as its viewport last
// rendered it; invalid while there is no picture of the view's size.
QColor RefineTestShown(VNDocumentView* view, const QPoint& point)
{
    auto* viewport = view->findChild<KLViewport*>();
    const QImage screen = viewport ? viewport->Screen().toImage() : QImage();
    if (screen.size() != view->viewport()->size())
        return QColor();
    const QPoint at(qRound(point.x() * view->GetScale()) - view->GetXViewportPosition(),
                    qRound(point.y() * view->GetScale()) - view->GetYViewportPosition());
    return screen.valid(at) ? screen.pixelColor(at) : QColor();
}

// The dialog stage with the refine filter and a document of 120 x 90 in a
// view.
struct RefineTestScene
{
    DocumentFixture documents;
    DialogStage stage;
    std::unique_ptr<VNRefineSelection> filter = DialogFilter<VNRefineSelection>();
    KLDocumentInterface* document = stage.Open(documents, QSize(120, 90));
};

QRegularExpression RefineTestLogLine(const QString& tail)
{
    return QRegularExpression(QRegularExpression::escape(tail) + QStringLiteral("$"));
}
} // namespace

class tst_RefineSelection : public QObject
{
    Q_OBJECT
private slots:
    void init() { KLOperationWidgetTiming::SetProgressTimeout(100); }
    void cleanup() { KLOperationWidgetTiming::SetProgressTimeout(-1); }

    void refused_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("box");
        QTest::newRow("empty selection") << false
                                         << QStringLiteral("Cannot apply Refine selection to an empty selection.");
        QTest::newRow("locked") << true << QString();
    }

    // No dialog; an empty selection is told, a locked document is quiet.
    void refused()
    {
        QFETCH(bool, locked);
        QFETCH(QString, box);
        RefineTestScene scene;
        KLDocumentInterface* document = scene.document;
        if (locked)
        {
            RefineTestSelect(document, RefineTestMask(QSize(40, 30), 255), QPoint(10, 10));
            document->Lock();
        }
        QCOMPARE(scene.filter->CanActivate(), false);
        ModalCloser closer;
        scene.filter->OnActivateFilter();
        QVERIFY(!RefineTestIsOpen(*scene.filter));
        if (box.isEmpty())
            QVERIFY(closer.shown.isEmpty());
        else
            QTRY_VERIFY(!closer.shown.isEmpty() && closer.shown.first().contains(box));
        if (locked)
            document->Unlock();
    }

    void accept_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("empty");
        QTest::newRow("0/0") << 255 << 0 << QString() << false;
        QTest::newRow("all alphas <= 127") << 120 << 0 << QStringLiteral("No pixels are more than 50% selected.")
                                           << false;
        QTest::newRow("nothing selected") << 255 << -100 << QStringLiteral("Warning. No pixels selected.") << true;
    }

    // Ok: one selection step, then the warning of the result; undo puts the
    // previous mask back, redo the refined one.
    void accept()
    {
        QFETCH(int, alpha);
        QFETCH(int, shift);
        QFETCH(QString, warning);
        QFETCH(bool, empty);
        RefineTestScene scene;
        KLDocumentInterface* document = scene.document;
        const Image before = RefineTestMask(QSize(40, 30), alpha);
        RefineTestSelect(document, before, QPoint(10, 10));
        const QVector<quint32> beforePixels = Pixels(document->GetSelectionMask());
        const QPoint beforeOffset = document->GetSelectionMaskOffset();
        QVERIFY(scene.filter->CanActivate());
        scene.filter->OnActivateFilter();
        QVERIFY(RefineTestIsOpen(*scene.filter));
        auto* widget = qobject_cast<VNRefineSelectionWidget*>(scene.filter->GetSessionWidget(Filter::BaseSessionID));
        QVERIFY(widget);
        if (shift != 0)
        {
            widget->findChild<QSpinBox*>(QStringLiteral("m_pShiftEdge"))->setValue(shift);
            QTRY_COMPARE(document->HasSelection(), !empty);
        }

        KeloUndoStack* history = scene.stage.ViewOf(document)->GetHistory();
        ModalCloser closer;
        emit widget->Ok();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Refine selection"));
        if (warning.isEmpty())
        {
            QVERIFY(closer.shown.isEmpty());
            QCOMPARE(Pixels(document->GetSelectionMask()), beforePixels);
        }
        else
        {
            QTRY_COMPARE(closer.shown.size(), 1);
            QVERIFY2(closer.shown.first().contains(warning), qPrintable(closer.shown.first()));
        }
        QCOMPARE(document->HasSelection(), !empty);
        if (empty)
        {
            QVERIFY(document->GetSelectionMask().IsEmpty());
            QCOMPARE(document->GetSelectionMaskOffset(), QPoint(0, 0));
        }
        const QVector<quint32> refined = Pixels(document->GetSelectionMask());
        history->undo();
        QCOMPARE(Pixels(document->GetSelectionMask()), beforePixels);
        QCOMPARE(document->GetSelectionMaskOffset(), beforeOffset);
        history->redo();
        QCOMPARE(Pixels(document->GetSelectionMask()), refined);
    }

    void commitThrows_data()
    {
        QTest::addColumn<bool>("unknown");
        QTest::newRow("std::runtime_error") << false;
        QTest::newRow("int") << true;
    }

    // The step cannot be pushed: the refined selection stays without an undo
    // entry and the error box says so; anything but a std::exception is
    // logged, told as the end of the application and passed on.
    void commitThrows()
    {
        QFETCH(bool, unknown);
        RefineTestScene scene;
        KLDocumentInterface* document = scene.document;
        RefineTestSelect(document, RefineTestMask(QSize(40, 30), 255), QPoint(10, 10));
        const QVector<quint32> beforePixels = Pixels(document->GetSelectionMask());
        scene.filter->OnActivateFilter();
        auto* widget = qobject_cast<VNRefineSelectionWidget*>(scene.filter->GetSessionWidget(Filter::BaseSessionID));
        QVERIFY(widget);
        widget->findChild<QSpinBox*>(QStringLiteral("m_pRadiusSpn"))->setValue(6);
        QTRY_VERIFY(Pixels(document->GetSelectionMask()) != beforePixels);
        const QVector<quint32> refined = Pixels(document->GetSelectionMask());

        KeloUndoStack* history = scene.stage.ViewOf(document)->GetHistory();
        std::unique_ptr<QObject> failing = FailingPushes(history, unknown);
        QTest::ignoreMessage(QtDebugMsg, unknown ? RefineTestLogLine(QStringLiteral("file=\"src/VNRefineSelection\""))
                                                 : RefineTestLogLine(QStringLiteral(
                                                       "file=\"src/VNRefineSelection\". Exception content:\"no room\"")));
        ModalCloser closer;
        if (unknown)
            QVERIFY_EXCEPTION_THROWN(emit widget->Ok(), int);
        else
            emit widget->Ok();
        failing.reset();
        QCOMPARE(closer.shown.size(), 1);
        QVERIFY2(closer.shown.first().contains(QStringLiteral("Cannot select pixels. Unexpected error occurred.")),
                 qPrintable(closer.shown.first()));
        QCOMPARE(closer.shown.first().contains(QStringLiteral("Application will stop!")), unknown);
        QCOMPARE(history->count(), 0);
        QCOMPARE(Pixels(document->GetSelectionMask()), refined);
        QTRY_VERIFY(!document->GetLockState());
    }

    void damagedRecord_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = RefineTestRecord(2.5, 3);
        QTest::newRow("cut") << good.left(good.size() - 3);
        QTest::newRow("foreign") << GaussianRecord(2.0).append(QByteArray(20, '\1'));
    }

    // A damaged record stored from outside reaches a session's widget as the
    // defaults, with its log line.
    void damagedRecord()
    {
        QFETCH(QByteArray, bytes);
        Fixture fixture;
        VNRefineSelection filter;
        const QString session = filter.CreateSession();
        QVERIFY(filter.SetSessionData(session, Block({{0, QVariant(RefineTestRecord(2.5, 3))}})));
        auto* widget = qobject_cast<VNRefineSelectionWidget*>(filter.CreateSessionWidget(session));
        QVERIFY(widget);
        QCOMPARE(KLOperationDataStream::WriteRecord(widget->GetValue()), RefineTestRecord(2.5, 3));
        QTest::ignoreMessage(QtDebugMsg, RefineTestLogLine(QStringLiteral("Read refine selection data error.")));
        QVERIFY(filter.SetSessionData(session, Block({{0, QVariant(bytes)}})));
        QCOMPARE(KLOperationDataStream::WriteRecord(widget->GetValue()), RefineTestRecord(0.0, 0));
        QVERIFY(filter.ReleaseSession(session));
    }

    void viewMode_data()
    {
        QTest::addColumn<QString>("button");
        // Invalid: the document as the view showed it before.
        QTest::addColumn<QColor>("shown");
        QTest::newRow("standard") << QStringLiteral("m_pStandardMode") << QColor();
        QTest::newRow("black shield") << QStringLiteral("m_pBlackMode") << QColor(Qt::black);
        QTest::newRow("white shield") << QStringLiteral("m_pWhiteMode") << QColor(Qt::white);
        QTest::newRow("custom shield") << QStringLiteral("m_pCustomMode") << QColor(255, 0, 0);
    }

    // The mode picked in the dialog is how the view shows the unselected
    // area: the outline, or a shield of black, white or the custom colour
    // (made opaque here). The record stays as it was, and closing the dialog
    // gives the view its outline back.
    void viewMode()
    {
        QFETCH(QString, button);
        QFETCH(QColor, shown);
        RefineTestScene scene;
        KLDocumentInterface* document = scene.document;
        RefineTestSelect(document, RefineTestMask(QSize(40, 30), 255), QPoint(10, 10));
        VNDocumentView* view = scene.stage.ViewOf(document);
        // The selection is drawn over the picture, as the application has it.
        view->EnableSelectionAnts(true);
        const QPoint unselected(100, 70);
        // The view shows the document, not only the canvas behind it before
        // the first composition arrives: (2, 2) is an opaque pixel of it.
        QTRY_COMPARE(RefineTestShown(view, QPoint(2, 2)), QColor::fromRgba(FilterTest::PatternWord(2, 2)));
        const QColor before = RefineTestShown(view, unselected);
        const QColor expected = shown.isValid() ? shown : before;

        scene.filter->OnActivateFilter();
        QVERIFY(RefineTestIsOpen(*scene.filter));
        auto* widget = qobject_cast<VNRefineSelectionWidget*>(scene.filter->GetSessionWidget(Filter::BaseSessionID));
        QVERIFY(widget);
        widget->findChild<QSpinBox*>(QStringLiteral("m_pOpacity"))->setValue(100);
        const QByteArray record = KLOperationDataStream::WriteRecord(widget->GetValue());
        const QByteArray stored = scene.filter->GetSessionData(Filter::BaseSessionID);
        widget->findChild<QPushButton*>(button)->click();
        QTRY_COMPARE(RefineTestShown(view, unselected), expected);
        QCOMPARE(KLOperationDataStream::WriteRecord(widget->GetValue()), record);
        QCOMPARE(scene.filter->GetSessionData(Filter::BaseSessionID), stored);

        emit widget->Cancel();
        QTRY_VERIFY(!document->GetLockState());
        QTRY_COMPARE(RefineTestShown(view, unselected), before);
    }

    // Cancel after previews: the mask and its offset as they were, nothing
    // recorded.
    void cancelAfterPreviews()
    {
        RefineTestScene scene;
        KLDocumentInterface* document = scene.document;
        RefineTestSelect(document, RefineTestMask(QSize(40, 30), 255), QPoint(10, 10));
        const QVector<quint32> beforePixels = Pixels(document->GetSelectionMask());
        const QPoint beforeOffset = document->GetSelectionMaskOffset();
        scene.filter->OnActivateFilter();
        auto* widget = qobject_cast<VNRefineSelectionWidget*>(scene.filter->GetSessionWidget(Filter::BaseSessionID));
        QVERIFY(widget);
        widget->findChild<QSpinBox*>(QStringLiteral("m_pRadiusSpn"))->setValue(6);
        QTRY_VERIFY(Pixels(document->GetSelectionMask()) != beforePixels);
        emit widget->Cancel();
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(Pixels(document->GetSelectionMask()), beforePixels);
        QCOMPARE(document->GetSelectionMaskOffset(), beforeOffset);
        QCOMPARE(scene.stage.ViewOf(document)->GetHistory()->count(), 0);
    }
};

VARNEX_TEST_MAIN(tst_RefineSelection)
#include "tst_refineselection.moc"
