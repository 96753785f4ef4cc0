// Filter > Gaussian blur in the editor's own window with the built filter
// plug-in loaded, on a layer of brush strokes smaller than the canvas near its
// right edge: a radius typed, Ok. The blur does not stop at the strokes'
// rectangle: the layer grows by the blur's reach, only as far as the canvas,
// and holds the blur of the strokes padded with transparency, which the
// document's composition shows. Undo gives back the layer's rectangle and
// pixels exactly, redo the grown layer. On a document with an image style, the
// canvas shows the style while a filter's dialog is open and after it.
#include "MainWindowFixture.h"
#include "MenuSweep.h"

#include "KLDialog.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLFilterProcessingBlur.h"
#include "KLMdiSubWindow.h"
#include "KLStyleProxy.h"
#include "KeloUndoStack.h"
#include "VNAdjustmentManager.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using FiltersImage = KLDocumentInterface::Image;

// A stroke of a round brush from corner to corner, fading out at its sides,
// transparent around it.
FiltersImage FiltersStroke(int width, int height)
{
    FiltersImage image{unsigned(width), unsigned(height)};
    const double length = std::hypot(double(width - 1), double(height - 1));
    for (int y = 0; y < height; ++y)
    {
        QVector<quint32> row(width, 0u);
        for (int x = 0; x < width; ++x)
        {
            const double d = std::abs(double(x) * (height - 1) - double(y) * (width - 1)) / length;
            const int alpha = std::clamp(int(255.0 - (d - 2.0) * 60.0), 0, 255);
            if (alpha > 0)
                row[x] = quint32(alpha) << 24 | 0x00305080u;
        }
        image.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), unsigned(width) * 4);
    }
    return image;
}

QVector<quint32> FiltersWords(const FiltersImage& image)
{
    QVector<quint32> words(image.GetWidth() * image.GetHeight());
    for (int y = 0; y < image.GetHeight(); ++y)
        image.GetRow(quint32(y), 0, reinterpret_cast<KLRGBA32i*>(words.data() + y * image.GetWidth()),
                     size_t(image.GetWidth()) * 4);
    return words;
}

// image lying at at, on a transparent image of rect.
FiltersImage FiltersPlaced(const FiltersImage& image, const QPoint& at, const QRect& rect)
{
    FiltersImage placed{unsigned(rect.width()), unsigned(rect.height())};
    const QVector<quint32> words = FiltersWords(image);
    const QRect part = QRect(at, image.GetSize()) & rect;
    for (int y = part.top(); y <= part.bottom(); ++y)
        placed.SetRow(quint32(y - rect.top()), quint32(part.left() - rect.left()),
                      reinterpret_cast<const KLRGBA32i*>(words.constData() + (y - at.y()) * image.GetWidth() +
                                                         (part.left() - at.x())),
                      unsigned(part.width()) * 4);
    return placed;
}

struct FiltersLayer
{
    QRect rect;
    QVector<quint32> words;
    bool operator==(const FiltersLayer& other) const { return rect == other.rect && words == other.words; }
};

FiltersLayer FiltersLayerOf(KLDocumentInterface* document)
{
    KLDocumentLayerLockerForRead locker(document, 1);
    return {document->GetLayerOffset(1u), FiltersWords(*document->GetLayerImage(1))};
}

// Whether every pixel of the picture the canvas shows, the document's
// composition with its style, is colour.
bool FiltersShows(KLDocumentInterface* document, quint32 colour)
{
    const QVector<quint32> words = FiltersWords(document->GetComposition());
    return !words.isEmpty() &&
           std::all_of(words.cbegin(), words.cend(), [colour](quint32 word) { return word == colour; });
}

char* toString(const FiltersLayer& layer)
{
    return QTest::toString(QStringLiteral("layer at %1,%2 of %3 x %4")
                               .arg(layer.rect.x())
                               .arg(layer.rect.y())
                               .arg(layer.rect.width())
                               .arg(layer.rect.height()));
}
} // namespace

class tst_MainWindowFilters : public QObject
{
    Q_OBJECT
private slots:
    void gaussianBlurGrowsTheLayer()
    {
        VNAdjustmentManager::InitInstance();
        auto release = qScopeGuard([] { VNAdjustmentManager::ReleaseInstance(); });
        MainWindowFixture::PluginWindow window(QStringLiteral(VARNEX_PLUGIN_FILTER));
        QCOMPARE(window.PluginInfo(), QStringLiteral("Plugin OK."));

        const QSize canvasSize(200, 150);
        const QRect canvas(QPoint(0, 0), canvasSize);
        const QRect strokesRect(140, 60, 48, 36);
        const FiltersImage strokes = FiltersStroke(strokesRect.width(), strokesRect.height());
        KLDocumentInterface* document = window->Documents().Create();
        document->SetSize(canvasSize);
        QVERIFY(document->AddLayer(QStringLiteral("Strokes"), strokes, strokesRect.topLeft(), 0, 1.0, 1));
        VNDocumentView* view = window->Show(document);
        QVERIFY(view);
        const FiltersLayer original = FiltersLayerOf(document);
        QCOMPARE(original.rect, strokesRect);

        const QList<QAction*> entries =
            MainWindowFixture::EntriesNamed(window->Bar()->actions(), QStringLiteral("Gaussian blur"));
        QCOMPARE(entries.size(), 1);
        QTRY_VERIFY(entries.first()->isEnabled());
        entries.first()->trigger();
        KLDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = view->findChild<KLDialog*>()) && dialog->isVisible());
        auto* spin = dialog->findChild<QSpinBox*>(QStringLiteral("m_pRadiusSpin"));
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("12"));
        QCOMPARE(spin->value(), 12);
        QTest::mouseClick(
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"))->button(QDialogButtonBox::Ok),
            Qt::LeftButton);
        KeloUndoStack* history = view->GetHistory();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Gaussian blur"));

        // The blur of radius 12 reaches 36 pixels; on the right the canvas
        // ends first.
        const QRect grown = strokesRect.adjusted(-36, -36, 36, 36) & canvas;
        QCOMPARE(grown, QRect(QPoint(104, 24), QPoint(199, 131)));
        QReadWriteLock guard;
        bool stop = false;
        KLGaussianBlurProcessing::BlurData data;
        data.source = FiltersPlaced(strokes, strokesRect.topLeft(), grown);
        data.radius = 12.0;
        const FiltersImage blur = KLGaussianBlurProcessing(guard, stop).run(data);
        const FiltersLayer blurred{grown, FiltersWords(blur)};
        QCOMPARE(FiltersLayerOf(document), blurred);
        QCOMPARE(FiltersWords(document->ComposeImage()), FiltersWords(FiltersPlaced(blur, grown.topLeft(), canvas)));

        history->undo();
        QCOMPARE(FiltersLayerOf(document), original);
        QCOMPARE(FiltersWords(document->ComposeImage()),
                 FiltersWords(FiltersPlaced(strokes, strokesRect.topLeft(), canvas)));
        history->redo();
        QCOMPARE(FiltersLayerOf(document), blurred);
    }

    // A white document under the image style of one Invert effect shows
    // black: so it does while the dialog's preview is shown, and after Ok.
    void previewShowsTheImageStyle_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("selection");
        QTest::newRow("Filter > Gaussian blur") << QStringLiteral("Gaussian blur") << false;
        QTest::newRow("Select > Refine selection") << QStringLiteral("Refine selection") << true;
    }
    void previewShowsTheImageStyle()
    {
        QFETCH(QString, entry);
        QFETCH(bool, selection);
        VNAdjustmentManager::InitInstance();
        auto release = qScopeGuard([] { VNAdjustmentManager::ReleaseInstance(); });
        MainWindowFixture::PluginWindow window(QStringLiteral(VARNEX_PLUGIN_FILTER));
        QCOMPARE(window.PluginInfo(), QStringLiteral("Plugin OK."));
        // The main window unloads it with the filters.
        VNApplication::LoadPlugin(QStringLiteral(VARNEX_PLUGIN_ADJUSTMENTS));
        QCOMPARE(VNApplication::GetErrorInfo(QStringLiteral(VARNEX_PLUGIN_ADJUSTMENTS)), QStringLiteral("Plugin OK."));

        KLDocumentInterface* document = window->MakeDocument(QSize(60, 40), QStringLiteral("white.png"), 0xFFFFFFFFu);
        if (selection)
        {
            FiltersImage selected(20, 10);
            selected.Fill(KLRGBA32i(0xFF000000u));
            document->SetSelectionMask(selected, QPoint(5, 5));
            // The document finds what the mask selects when an edit ends.
            document->BeginEditSelection();
            document->EndEditSelection();
            QVERIFY(document->HasSelection());
        }
        VNDocumentView* view = window->Show(document);
        QVERIFY(view);
        // The style's one effect, Invert, switched on in the layers panel.
        QVERIFY(document->GetStyleProxy()->AddEffect(QStringLiteral("{00000000-0000-0000-0000-000000000014}"),
                                                     QByteArray(), true));
        auto* styleOn = window->Top()->findChild<QCheckBox*>(QStringLiteral("m_pStyleEnable"));
        QVERIFY(styleOn);
        QTRY_VERIFY(styleOn->isVisible());
        if (!styleOn->isChecked())
            styleOn->click();
        QTRY_VERIFY(document->GetStyleState());
        QTRY_VERIFY(FiltersShows(document, 0xFF000000u));

        const QList<QAction*> entries = MainWindowFixture::EntriesNamed(window->Bar()->actions(), entry);
        QCOMPARE(entries.size(), 1);
        QTRY_VERIFY(entries.first()->isEnabled());
        entries.first()->trigger();
        KLOperationWidget* operation = nullptr;
        QTRY_VERIFY((operation = MenuSweep::OpenOperation(window->Top())));
        // The preview of a changed setting, composed with the style.
        QSignalSpy ready(operation, &KLOperationWidget::ImageReady);
        QVERIFY(MenuSweep::StepControl(operation));
        QTRY_VERIFY(!ready.isEmpty());
        QTRY_VERIFY(!document->IsInBlending() && !document->IsStylizing());
        QVERIFY(document->GetLockState());
        QVERIFY(document->GetStyleState());
        QVERIFY(FiltersShows(document, 0xFF000000u));

        operation->window()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(!document->GetLockState());
        QTRY_VERIFY(document->GetStyleState());
        QTRY_VERIFY(!document->IsInBlending() && !document->IsStylizing());
        QVERIFY(FiltersShows(document, 0xFF000000u));
    }
};

VARNEX_TEST_MAIN(tst_MainWindowFilters)
#include "tst_mainwindowfilters.moc"
